/*
 * Builds one JSON object per event, stamped from the bound clock (zeros without one), and shows it
 * to the listeners. It is turned into text only when a file, a sink or capture wants the line.
 */
#include "engine/services/Trace.h"

#include <cerrno>
#include <cstring>

#include "engine/time/Time.h"

namespace engine {

Trace::~Trace() {
  if (file_) std::fclose(file_);
}

bool Trace::Open(const std::filesystem::path& file, std::string* error) {
  std::FILE* f = std::fopen(file.c_str(), "w");
  if (!f) {
    if (error) *error = "cannot write trace file '" + file.string() + "': " + std::strerror(errno);
    return false;
  }
  // The previous file is closed only once the new one has opened, so a failed Open leaves it in
  // use.
  if (file_) std::fclose(file_);
  file_ = f;
  return true;
}

void Trace::Write(std::string_view ev, const Fields& fields) {
  if (!enabled()) return;
  Value line = {{"frame", time_ ? time_->frameCount() : 0},
                {"t", time_ ? time_->time() : 0.0},
                {"rt", time_ ? time_->realtimeSinceStartup() : 0.0},
                {"ev", ev}};
  for (const auto& [key, value] : fields.members()) line.Set(key, value);
  for (const Listener& listen : listeners_) listen(ev, line);
  if (!file_ && !capture_ && !sink_) return;
  std::string text = line.Dump();
  if (file_) {
    std::fwrite(text.data(), 1, text.size(), file_);
    std::fputc('\n', file_);
  }
  if (sink_) sink_(text);
  // Moved from last, after the file and the sink have read it.
  if (capture_) captured_.push_back(std::move(text));
}

void Trace::Flush() {
  if (file_) std::fflush(file_);
}

}  // namespace engine
