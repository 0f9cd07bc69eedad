#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/services/Value.h"

namespace engine {

class Time;

/// The QA trace: one JSON object per line, in the order things happened, each with the frame,
/// the scaled time `t`, the real time `rt` and the event name `ev` first. Off unless a file is
/// opened, capture is switched on (tests read captured lines) or a sink is set.
class Trace {
 public:
  /// An event's fields: an object of engine::Value, written in the order given.
  using Fields = Value;

  Trace() = default;
  ~Trace();
  Trace(const Trace&) = delete;
  Trace& operator=(const Trace&) = delete;

  /// Writes to `file` (truncated). Returns false with a reason in `error`.
  bool Open(const std::filesystem::path& file, std::string* error);
  void SetCapture(bool on) { capture_ = on; }
  /// Hands every line, as it is written, to `sink` as well (a page collects them); empty: none.
  void SetSink(std::function<void(std::string_view line)> sink) { sink_ = std::move(sink); }
  /// Calls `listener` with each event's name and fields as it is written (an input script
  /// waiting for an event). Listeners stay for the trace's life; one switches the trace on.
  using Listener = std::function<void(std::string_view ev, const Fields& fields)>;
  void AddListener(Listener listener) { listeners_.push_back(std::move(listener)); }
  void BindClock(const Time* time) { time_ = time; }

  bool enabled() const { return file_ != nullptr || capture_ || sink_ || !listeners_.empty(); }
  /// Appends one event; `fields` must be an object (or null for none). A field named like one
  /// of the first four takes its place.
  void Write(std::string_view ev, const Fields& fields = {});
  void Flush();

  /// The lines written while capture is on (tests parse them: test::CapturedEvents).
  const std::vector<std::string>& captured() const { return captured_; }
  void ClearCaptured() { captured_.clear(); }

 private:
  const Time* time_ = nullptr;
  std::FILE* file_ = nullptr;
  bool capture_ = false;
  std::function<void(std::string_view)> sink_;
  std::vector<Listener> listeners_;
  std::vector<std::string> captured_;
};

}  // namespace engine
