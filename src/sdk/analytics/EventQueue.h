#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace sdk::analytics {

/// The analytics events not yet accepted by the collector, kept in one file so that they
/// survive a kill and a launch without a connection.
///
/// The file is a header line `{"next":N,"dropped":D}` and one JSON object per event, each with
/// its sequence number `seq` first; a new event is appended and flushed to the disk before
/// Push returns, and events the collector accepted are removed by rewriting the file atomically
/// (temp file, fsync, rename). A torn last line (a kill in the middle of an append) is dropped
/// on loading with one warning. Sequence numbers rise by one per event for the life of the
/// file, across launches, so a collector drops a batch it has seen by its numbers.
class EventQueue {
 public:
  struct Event {
    uint64_t seq = 0;
    std::string json;  ///< the whole line, `seq` included
  };
  using Warn = std::function<void(const std::string&)>;

  /// The oldest events are dropped (and counted) beyond this many.
  static constexpr size_t kMaxEvents = 2000;

  /// Loads `file` (a missing file starts empty); an empty path keeps the queue in memory only.
  void Open(std::filesystem::path file, Warn warn);
  /// Gives the event (a JSON object's members after `seq`, e.g. `"kind":"design","id":"X"`)
  /// the next sequence number and stores it; returns that number.
  uint64_t Push(const std::string& members);
  /// Up to `n` oldest events, oldest first.
  std::vector<Event> Front(size_t n) const;
  /// Removes every event numbered `seq` or lower, and the count of dropped events with them.
  void Accept(uint64_t seq);

  size_t size() const { return events_.size(); }
  bool empty() const { return events_.empty(); }
  /// Events dropped to stay under kMaxEvents since the collector last accepted a batch.
  uint64_t dropped() const { return dropped_; }
  uint64_t nextSeq() const { return next_; }

 private:
  void Rewrite();
  void Report(const std::string& problem);

  std::filesystem::path file_;
  Warn warn_;
  std::deque<Event> events_;
  uint64_t next_ = 1;
  uint64_t dropped_ = 0;
  std::string lastProblem_;
};

}  // namespace sdk::analytics
