#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/CommandLine.h"

namespace engine {
class Engine;
class PrefStore;
}  // namespace engine

namespace app {

/// What a target adds to a run beyond the desktop's wiring (the browser's storage, trace
/// collection and vibration). Every hook is optional.
struct SessionHooks {
  /// Takes the preference store the run made and returns the one the engine uses (for example
  /// the same store, made durable after every write).
  std::function<std::unique_ptr<engine::PrefStore>(std::unique_ptr<engine::PrefStore>)> wrapPrefs;
  /// Called once the engine and its trace exist, before anything is logged or loaded.
  std::function<void(engine::Engine&)> engineMade;
  /// Called after every frame has been presented.
  std::function<void(engine::Engine&)> afterFrame;
};

/// One run of the game, set up from its options and then stepped a frame at a time: by the
/// desktop loop in Run, or by the browser once per animation frame.
class Session {
 public:
  explicit Session(Options options, SessionHooks hooks = {});
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  /// Makes the services, the platform and the engine and loads the first scene. Returns 0 when
  /// the run is ready for its first frame, otherwise the exit code (the reason is in error()
  /// and on stderr): 1 when the platform cannot start, 2 for bad options, scripts or content.
  int Start();
  /// One frame: device events, the engine's step, due screenshots, presenting. Returns false
  /// once the run is over (the player quit, a limit was reached); Frame is then not called
  /// again.
  bool Frame();
  /// Ends the run and returns the process exit code (0 for a normal end).
  int Finish();

  /// The last fatal reason, one line; empty while all is well.
  const std::string& error() const;
  /// The running engine; null before Start has made it.
  engine::Engine* engine();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

/// Runs the game with these options until the player quits or the run's limit is reached.
/// Returns the process exit code: 0 for a normal end, 1 when the platform cannot start (no
/// display for a window), 2 for bad options, input scripts or content.
int Run(const Options& options);

}  // namespace app
