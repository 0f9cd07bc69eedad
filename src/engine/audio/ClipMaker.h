#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace engine {

class AudioClip;

/// Makes clips' samples on a thread of its own, one after another in the order asked, so the
/// frame that starts a sound never waits for its synthesis. `ready` runs on that thread after
/// each clip is made. A clip asked for twice is made once (Load does nothing the second time).
/// Destroying the maker finishes the clip in hand, drops the others and joins the thread.
class ClipMaker {
 public:
  using Ready = std::function<void(const std::shared_ptr<const AudioClip>& clip)>;

  explicit ClipMaker(Ready ready);
  ~ClipMaker();
  ClipMaker(const ClipMaker&) = delete;
  ClipMaker& operator=(const ClipMaker&) = delete;

  /// Queues `clip` unless it is made already.
  void Request(std::shared_ptr<const AudioClip> clip);

 private:
  void Run();

  Ready ready_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::shared_ptr<const AudioClip>> queue_;
  bool stopping_ = false;
  std::thread thread_;  // last: starts once everything above exists
};

}  // namespace engine
