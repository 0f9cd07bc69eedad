/*
 * Passes clips from Request through a queue to Run, which loads them on the maker's thread; mutex_
 * guards queue_ and stopping_, and wake_ signals a change to either.
 */
#include "engine/audio/ClipMaker.h"

#include "engine/audio/AudioClip.h"

namespace engine {

ClipMaker::ClipMaker(Ready ready) : ready_(std::move(ready)), thread_([this] { Run(); }) {}

ClipMaker::~ClipMaker() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    queue_.clear();
  }
  wake_.notify_one();
  thread_.join();
}

void ClipMaker::Request(std::shared_ptr<const AudioClip> clip) {
  if (!clip || clip->loaded()) return;
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(clip));
  }
  wake_.notify_one();
}

void ClipMaker::Run() {
  for (;;) {
    std::shared_ptr<const AudioClip> clip;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      clip = std::move(queue_.front());
      queue_.pop_front();
    }
    // Runs with the lock released, so Request does not block while samples are made.
    clip->Load();
    if (ready_) ready_(clip);
  }
}

}  // namespace engine
