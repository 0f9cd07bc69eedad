#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

const char* LogLevelName(LogLevel level);

/// The engine's log. Lines go to every sink (stderr, the log file, the trace). Cheap enough for
/// a line per frame: sinks buffer and the file is flushed at the end of each frame.
class Log {
 public:
  using Sink = std::function<void(LogLevel, std::string_view)>;

  void Info(std::string_view line) { Write(LogLevel::Info, line); }
  void Warning(std::string_view line) { Write(LogLevel::Warning, line); }
  void Error(std::string_view line) { Write(LogLevel::Error, line); }
  void Write(LogLevel level, std::string_view line);

  void AddSink(Sink sink) { sinks_.push_back(std::move(sink)); }
  void ClearSinks() { sinks_.clear(); }

  /// Lines written so far at warning level or above (tests look at it).
  int problemCount() const { return problems_; }

 private:
  std::vector<Sink> sinks_;
  int problems_ = 0;
};

}  // namespace engine
