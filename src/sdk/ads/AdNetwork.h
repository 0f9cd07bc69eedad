#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/services/Value.h"
#include "sdk/ads/AdTypes.h"

namespace engine {
class Engine;
}

namespace sdk::ads {

class AdObject;

namespace detail {
/// The network's state shared with every ad object (they hold it weakly, so an object that
/// outlives its engine stays safe and silent).
struct NetworkCore {
  engine::Engine* engine = nullptr;
  Profile profile = Profile::Fill;
  bool initialized = false;
  bool appPauseOnBackground = false;
  int fullScreenOnScreen = 0;
  /// The format of the full-screen advertisement shown last (its stand-in's title).
  std::string fullScreenFormat;
  /// The words the stand-ins drew in the latest frame (see AdStandIns::Draw).
  std::vector<std::string> standInWords;
  /// Where the banners were drawn in the latest frame, screen pixels (x0, y0, x1, y1), y up.
  std::vector<glm::vec4> bannerRects;
  uint64_t nextSeq = 1;
  uint64_t initTicket = 0;  // the latest Initialize call; earlier pending completions drop out
  struct Pending {
    double due;
    uint64_t seq;
    std::function<void()> deliver;
  };
  std::vector<Pending> pending;
  /// Objects that may be on screen (banners), for the stand-in drawing.
  std::vector<std::weak_ptr<AdObject>> drawables;

  double Now() const;
  void Schedule(double delay, std::function<void()> deliver);
  /// Delivers every event due by now that was queued before this poll began; events queued by
  /// the handlers wait for the next poll.
  void Poll();
  void Trace(const char* format, const char* event, const engine::Value& extra = {});
  /// Appends the stand-ins of what is on screen to the engine's UI draw list (after the
  /// interface has built it): a "Test Ad" card per shown banner and, while a full-screen
  /// advertisement shows, a "Test Ad" card over the whole screen (AdStandIns).
  void Draw();
};
}  // namespace detail

/// The simulated ad network of one engine (AdNetwork::Of(engine)). Every event of every ad
/// object is delivered on the main thread, from the engine's frame phase InputFeed (between
/// frames, before the frame's input), never from another thread. Each event is written to the
/// trace as `ad_sdk` with `format` and `event`.
class AdNetwork {
 public:
  AdNetwork();
  /// The engine's network; the first call installs its poll in the engine's frame.
  static AdNetwork& Of(engine::Engine& engine);

  void SetProfile(Profile profile) { core_->profile = profile; }
  Profile profile() const { return core_->profile; }

  /// Starts the initialisation; `done` runs at the first poll after the call. A call while one
  /// is pending starts it over: only the latest call's `done` runs, once. A call after completion
  /// completes again (its `done` runs at the next poll).
  void Initialize(std::function<void(const InitializationStatus&)> done);
  bool initialized() const { return core_->initialized; }
  /// The setting that pauses the app while an advertisement has it in the background (kept
  /// for the phone builds; the simulation only stores it).
  void SetAppPauseOnBackground(bool on) { core_->appPauseOnBackground = on; }
  bool appPauseOnBackground() const { return core_->appPauseOnBackground; }
  /// Full-screen advertisements on screen now (0 or 1).
  int fullScreenOnScreen() const { return core_->fullScreenOnScreen; }
  /// The words the stand-ins drew in the latest frame, in drawing order; empty when none.
  const std::vector<std::string>& standInWords() const { return core_->standInWords; }
  /// Where the banners on screen were drawn in the latest frame: screen pixels (x0, y0, x1,
  /// y1, y up), inside the screen's safe area.
  const std::vector<glm::vec4>& bannerRects() const { return core_->bannerRects; }
  /// Events waiting for delivery.
  size_t pendingEvents() const { return core_->pending.size(); }

  const std::shared_ptr<detail::NetworkCore>& core() const { return core_; }

 private:
  std::shared_ptr<detail::NetworkCore> core_;
  bool installed_ = false;
};

/// Base of the ad objects: their ad unit, a load that answers after the profile's delay, and
/// event scheduling. Objects are shared: a pending event keeps its object alive, so an object the
/// game dropped without Destroy still raises its events safely.
class AdObject : public std::enable_shared_from_this<AdObject> {
 public:
  virtual ~AdObject() = default;
  AdObject(const AdObject&) = delete;
  AdObject& operator=(const AdObject&) = delete;

  const std::string& adUnit() const { return adUnit_; }
  bool destroyed() const { return destroyed_; }
  /// Drops a pending load and every later event (traced `destroy`, once); an advertisement on
  /// screen finishes its show first.
  virtual void Destroy();
  /// Where it is drawn now, in screen pixels with y up (x0, y0, x1, y1); false when it is not
  /// on screen.
  virtual bool ScreenRect(int screenWidth, int screenHeight, glm::vec4* rect) const {
    return false;
  }

 protected:
  AdObject(AdNetwork& network, const char* format, std::string adUnit);

  /// Runs `fn` at the first poll `delay` seconds of real time from now. With `cancellable`, a
  /// later CancelPending (a new load, Destroy) drops it.
  void After(double delay, std::function<void()> fn, bool cancellable = true);
  void CancelPending() { ++generation_; }
  void Trace(const char* event, engine::Value extra = {}) const;
  /// A load by the profile: `done(nullptr)` once loaded or `done(&error)`. Offline (as the
  /// engine reports at the call) it fails with "Network error."; a new load replaces one pending.
  void StartLoad(std::function<void(const AdError*)> done);
  /// A full-screen show: refused (`failed`) when not loaded, destroyed, while another one is on
  /// screen, or by the ShowFail profile; otherwise `opened` at the next poll, and after
  /// kShowSeconds `reward` (when given and the profile rewards) then `closed`. The show is not
  /// cancelled by Destroy: it runs to its end. Has-loaded becomes false at the call.
  struct ShowHooks {
    std::function<void()> opened;
    std::function<void()> reward;
    std::function<void()> closed;
    std::function<void(const AdError&)> failed;
  };
  void StartShow(ShowHooks hooks);
  engine::Engine* engine() const;

  std::weak_ptr<detail::NetworkCore> core_;
  const char* format_;
  std::string adUnit_;
  /// Written with every trace line of this object (a banner's position).
  engine::Value traceFields_ = engine::Value::Object();
  uint64_t generation_ = 0;
  bool destroyed_ = false;
  bool loaded_ = false;
};

}  // namespace sdk::ads
