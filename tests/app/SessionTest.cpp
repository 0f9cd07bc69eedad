// The session in process: what the desktop loop and the page both step.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include "app/App.h"
#include "engine/runtime/Engine.h"
#include "support/TraceEvents.h"

namespace {

namespace fs = std::filesystem;

// A disk that stops taking writes in the middle of play (here the file-size limit, which fails
// writes as a full disk does) is told in the log and the trace, once for its reason, and the
// game plays on with the values in memory.
TEST(Session, APreferenceWriteThatFailsInPlayIsOneWarningInTheLogAndTheTrace) {
  const fs::path dir =
      fs::temp_directory_path() / ("greasepaint_session_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  const auto child = [&dir] {
    app::Options o;
    o.headless = true;
    o.dataDir = dir.string();
    app::SessionHooks hooks;
    hooks.engineMade = [](engine::Engine& e) { e.trace().SetCapture(true); };
    app::Session session(o, hooks);
    if (session.Start() != 0) std::exit(10);
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit none{0, 0};
    ::setrlimit(RLIMIT_FSIZE, &none);
    for (int i = 0; i < 120 && session.Frame(); ++i) {
    }
    engine::Engine& e = *session.engine();
    const auto logs = test::CapturedEvents(e.trace(), "log");
    const auto failures = std::count_if(logs.begin(), logs.end(), [](const auto& l) {
      return l["msg"].template get<std::string>().find("prefs: could not save") !=
             std::string::npos;
    });
    const bool kept = e.prefs().GetInt("Sound") == 2;  // the first start's switches, in memory
    std::exit(failures == 1 && kept ? 0 : 11 + static_cast<int>(std::min<long>(failures, 5)));
  };
  EXPECT_EXIT(child(), testing::ExitedWithCode(0), "");
  fs::remove_all(dir);
}

}  // namespace
