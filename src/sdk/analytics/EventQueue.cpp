/*
 * Keeps waiting events in a deque and mirrors them in a line-based file: callers read the memory
 * copy, and the file serves the next launch. Open fills the deque from the file; Push appends one
 * line, or has Rewrite replace the whole file when the oldest event must go; Accept also rewrites.
 * When a write fails, the problem is reported and the event stays in the deque.
 */
#include "sdk/analytics/EventQueue.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

namespace sdk::analytics {

namespace fs = std::filesystem;

namespace {

std::string Header(uint64_t next, uint64_t dropped) {
  return "{\"next\":" + std::to_string(next) + ",\"dropped\":" + std::to_string(dropped) + "}\n";
}

/// Writes all of `text` to `fd` and flushes it to the disk; 0 or the errno.
int WriteDurably(int fd, const std::string& text) {
  size_t at = 0;
  while (at < text.size()) {
    const ssize_t n = ::write(fd, text.data() + at, text.size() - at);
    if (n < 0 && errno == EINTR) continue;
    // write may take only part of the text, hence the loop; a result of 0 is turned into EIO so
    // that it cannot spin forever.
    if (n <= 0) return n < 0 ? errno : EIO;
    at += static_cast<size_t>(n);
  }
  return ::fsync(fd) == 0 ? 0 : errno;
}

}  // namespace

void EventQueue::Open(fs::path file, Warn warn) {
  file_ = std::move(file);
  warn_ = std::move(warn);
  events_.clear();
  next_ = 1;
  dropped_ = 0;
  if (file_.empty()) return;
  std::ifstream in(file_);
  std::string line;
  bool first = true;
  bool torn = false;
  while (std::getline(in, line)) {
    // With exceptions off, bad text gives a discarded value, which fails is_object below.
    const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
    if (first) {
      first = false;
      if (j.is_object() && j.contains("next")) {
        next_ = std::max<uint64_t>(next_, j.value("next", uint64_t{1}));
        dropped_ = j.value("dropped", uint64_t{0});
        continue;
      }
    }
    if (!j.is_object() || !j.contains("seq") || !j["seq"].is_number_unsigned() ||
        (!events_.empty() && j["seq"].get<uint64_t>() <= events_.back().seq)) {
      torn = true;  // a line cut by a kill, or not ours
      continue;
    }
    const uint64_t seq = j["seq"].get<uint64_t>();
    events_.push_back({seq, line});
    // The header's number may be older than the lines appended after it: a header of 41 followed
    // by events 41 to 43 gives 44.
    next_ = std::max(next_, seq + 1);
  }
  if (torn) {
    Report("dropped an unreadable line of the queue (an interrupted write)");
    // Without this the next append would join onto a half-written last line and be unreadable too.
    Rewrite();
  }
  while (events_.size() > kMaxEvents) {
    events_.pop_front();
    ++dropped_;
  }
}

uint64_t EventQueue::Push(const std::string& members) {
  const uint64_t seq = next_++;
  events_.push_back({seq, "{\"seq\":" + std::to_string(seq) + "," + members + "}"});
  if (events_.size() > kMaxEvents) {
    events_.pop_front();
    ++dropped_;
    Rewrite();  // the file drops the oldest too, and keeps the count
    // Rewrite has already covered the new event, so appending it as well would store it twice.
    return seq;
  }
  if (file_.empty()) return seq;
  std::error_code ec;
  fs::create_directories(file_.parent_path(), ec);
  // Asked before open, because O_CREAT makes the file.
  const bool fresh = !fs::exists(file_, ec);
  const int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) {
    Report(std::string("cannot open it (") + std::strerror(errno) + ")");
    return seq;
  }
  const std::string text =
      (fresh ? Header(seq, dropped_) : std::string()) + events_.back().json + "\n";
  if (const int error = WriteDurably(fd, text); error != 0) {
    Report(std::string("cannot write it (") + std::strerror(error) + ")");
  } else {
    lastProblem_.clear();
  }
  ::close(fd);
  return seq;
}

std::vector<EventQueue::Event> EventQueue::Front(size_t n) const {
  return {events_.begin(),
          events_.begin() + static_cast<std::ptrdiff_t>(std::min(n, events_.size()))};
}

void EventQueue::Accept(uint64_t seq) {
  while (!events_.empty() && events_.front().seq <= seq) events_.pop_front();
  dropped_ = 0;
  Rewrite();
}

void EventQueue::Rewrite() {
  if (file_.empty()) return;
  // next_ is saved even when no event is left, otherwise numbering would restart at 1 after a
  // fully accepted queue.
  std::string text = Header(next_, dropped_);
  for (const Event& e : events_) text += e.json + "\n";
  std::error_code ec;
  fs::create_directories(file_.parent_path(), ec);
  // The temp file sits beside the target, as rename is atomic only within one filesystem.
  const fs::path temp = file_.string() + ".tmp";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    Report(std::string("cannot rewrite it (") + std::strerror(errno) + ")");
    return;
  }
  const int error = WriteDurably(fd, text);
  ::close(fd);
  if (error != 0 || ::rename(temp.c_str(), file_.c_str()) != 0) {
    Report(std::string("cannot rewrite it (") + std::strerror(error != 0 ? error : errno) + ")");
    fs::remove(temp, ec);
    return;
  }
  // Flushing the directory makes the rename itself last through a power loss.
  if (const int dir = ::open(file_.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  lastProblem_.clear();
}

void EventQueue::Report(const std::string& problem) {
  if (problem == lastProblem_ || !warn_) return;  // once per reason, not once per event
  lastProblem_ = problem;
  warn_("analytics: the event queue '" + file_.string() + "': " + problem +
        "; events are kept in memory for this run");
}

}  // namespace sdk::analytics
