/*
 * Parses the command line and hands the options to the app; a parse error returns 2 without
 * running it.
 */
#include <cstdio>

#include "app/App.h"
#include "app/CommandLine.h"

int main(int argc, char** argv) {
  app::Options options;
  std::string error;
  if (!app::ParseCommandLine(argc, argv, options, error)) {
    std::fprintf(stderr, "greasepaint: error: %s\n", error.c_str());
    return 2;
  }
  return app::Run(options);
}
