/*
 * Hands each log line to the registered sinks in the order they were added, and counts those above
 * info level.
 */
#include "engine/services/Log.h"

namespace engine {

const char* LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "info";
}

void Log::Write(LogLevel level, std::string_view line) {
  if (level != LogLevel::Info) ++problems_;
  for (const Sink& sink : sinks_) sink(level, line);
}

}  // namespace engine
