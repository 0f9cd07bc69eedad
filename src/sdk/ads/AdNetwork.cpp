/*
 * Simulates an ad network by queuing callbacks with a due time and running them from the engine's
 * frame. StartLoad and StartShow settle their outcome at the call, from the profile and the
 * current state, and pass the answer through After to Schedule; Poll delivers it later. AdNetwork
 * owns the core, while ad objects and frame hooks hold it weakly and do nothing once it is gone.
 * AdNetwork::Of sets the core's engine pointer, without which the clock reads 0 and tracing and
 * drawing are skipped.
 */
#include "sdk/ads/AdNetwork.h"

#include <algorithm>

#include "engine/runtime/Engine.h"
#include "engine/ui/UiModule.h"
#include "sdk/ads/AdStandIns.h"

namespace sdk::ads {

std::optional<Profile> ParseProfile(std::string_view name) {
  if (name == "fill") return Profile::Fill;
  if (name == "nofill") return Profile::NoFill;
  if (name == "slow") return Profile::Slow;
  if (name == "showfail") return Profile::ShowFail;
  if (name == "noreward") return Profile::NoReward;
  return std::nullopt;
}

const char* ProfileName(Profile profile) {
  switch (profile) {
    case Profile::Fill: return "fill";
    case Profile::NoFill: return "nofill";
    case Profile::Slow: return "slow";
    case Profile::ShowFail: return "showfail";
    case Profile::NoReward: return "noreward";
  }
  // Reached only by a value that is none of the enumerators.
  return "fill";
}

std::string AdError::ToString() const {
  return "Code: " + std::to_string(static_cast<int>(code)) + ", Message: " + message;
}

const char* AdPositionName(AdPosition position) {
  return position == AdPosition::Top ? "top" : "bottom_left";
}

namespace detail {

double NetworkCore::Now() const {
  return engine ? engine->time().realtimeSinceStartup() : 0.0;
}

void NetworkCore::Schedule(double delay, std::function<void()> deliver) {
  // A negative delay counts as zero. The sequence number keeps events with the same due time in
  // the order they were queued.
  pending.push_back({Now() + std::max(delay, 0.0), nextSeq++, std::move(deliver)});
}

void NetworkCore::Poll() {
  const double now = Now();
  const uint64_t before = nextSeq;
  // Due events leave pending before any handler runs, because a handler may call Schedule and a
  // push during the walk could invalidate the iterator. What a handler queues, even with delay 0,
  // therefore stays for the next poll.
  std::vector<Pending> due;
  for (auto it = pending.begin(); it != pending.end();) {
    if (it->due <= now + 1e-9 && it->seq < before) {
      due.push_back(std::move(*it));
      it = pending.erase(it);
    } else {
      ++it;
    }
  }
  // After a long frame several events can be due at once. Sorting by due time still delivers a
  // show's opening (delay 0) before its closing (delay 3).
  std::sort(due.begin(), due.end(), [](const Pending& a, const Pending& b) {
    return a.due != b.due ? a.due < b.due : a.seq < b.seq;
  });
  for (Pending& p : due) p.deliver();
}

void NetworkCore::Trace(const char* format, const char* event, const engine::Value& extra) {
  if (!engine || !engine->trace().enabled()) return;
  engine::Value fields = {{"format", format}, {"event", event}};
  for (const auto& [key, value] : extra.members()) fields.Set(key, value);
  engine->trace().Write("ad_sdk", fields);
}

void NetworkCore::Draw() {
  if (!engine || !engine->Singleton<engine::UiModule>().installed()) return;
  std::erase_if(drawables, [](const std::weak_ptr<AdObject>& w) { return w.expired(); });
  AdStandIns shown;
  // Banners sit inside the screen's safe area, clear of a notch, as on a phone.
  const glm::vec4 safe = engine->screen().safeArea;
  for (const auto& weak : drawables) {
    glm::vec4 rect;
    if (auto ad = weak.lock();
        ad && ad->ScreenRect(static_cast<int>(safe.z), static_cast<int>(safe.w), &rect)) {
      // ScreenRect was given the safe area's size, so its result is relative to that area's
      // corner. With a safe area starting at (0, 40), a rectangle (0, 0, 1080, 50) becomes (0, 40,
      // 1080, 90).
      shown.banners.push_back(rect + glm::vec4(safe.x, safe.y, safe.x, safe.y));
    }
  }
  bannerRects = shown.banners;
  // The core keeps the last format after a show closes, so the count decides whether a card is
  // drawn, not the string.
  if (fullScreenOnScreen > 0) shown.fullScreenFormat = fullScreenFormat;
  standInWords = shown.Draw(*engine);
}

}  // namespace detail

AdNetwork::AdNetwork() : core_(std::make_shared<detail::NetworkCore>()) {}

AdNetwork& AdNetwork::Of(engine::Engine& engine) {
  AdNetwork& network = engine.Singleton<AdNetwork>();
  network.core_->engine = &engine;
  // A second poll hook would deliver, in the same frame, events that handlers queued during the
  // first poll.
  if (!network.installed_) {
    network.installed_ = true;
    // The engine runs its phase systems by index, so installing from inside a phase is safe.
    std::weak_ptr<detail::NetworkCore> weak = network.core_;
    engine.AddSystem(engine::FramePhase::InputFeed, [weak] {
      if (auto core = weak.lock()) core->Poll();
    });
    // After the interface's own build when the interface was installed first (the game's set-up).
    engine.AddSystem(engine::FramePhase::PreRender, [weak] {
      if (auto core = weak.lock()) core->Draw();
    });
  }
  return network;
}

void AdNetwork::Initialize(std::function<void(const InitializationStatus&)> done) {
  detail::NetworkCore& core = *core_;
  // Two calls before a poll take tickets 1 and 2; the first completion finds 2 in initTicket and
  // returns without calling its done. The initialized flag is not reset here, so it stays true
  // while a repeated call is pending.
  const uint64_t ticket = ++core.initTicket;
  core.Trace("sdk", "initialize");
  std::weak_ptr<detail::NetworkCore> weak = core_;
  core.Schedule(AdTimings::kInitSeconds, [weak, ticket, done = std::move(done)] {
    auto c = weak.lock();
    if (!c || c->initTicket != ticket) return;  // started over by a later call
    c->initialized = true;
    c->Trace("sdk", "initialized");
    if (done) done(InitializationStatus{});
  });
}

AdObject::AdObject(AdNetwork& network, const char* format, std::string adUnit)
    : core_(network.core()), format_(format), adUnit_(std::move(adUnit)) {}

engine::Engine* AdObject::engine() const {
  auto core = core_.lock();
  return core ? core->engine : nullptr;
}

void AdObject::After(double delay, std::function<void()> fn, bool cancellable) {
  auto core = core_.lock();
  if (!core) return;
  // The strong reference keeps the raw this in the callers' lambdas valid until fn has run. It
  // needs an object already owned by a shared_ptr, so After cannot be used from a constructor.
  std::shared_ptr<AdObject> self = shared_from_this();
  const uint64_t generation = generation_;
  core->Schedule(delay, [self, generation, cancellable, fn = std::move(fn)] {
    // A cancelled event is not taken out of the queue: it counts in pendingEvents until due, then
    // ends here.
    if (cancellable && self->generation_ != generation) return;
    fn();
  });
}

void AdObject::Destroy() {
  if (destroyed_) return;
  // Raising the generation drops a pending load, but not the events of a show, which are queued as
  // not cancellable.
  CancelPending();
  destroyed_ = true;
  Trace("destroy");
}

void AdObject::Trace(const char* event, engine::Value extra) const {
  if (auto core = core_.lock()) {
    if (!extra.isObject()) extra = engine::Value::Object();
    for (const auto& [key, value] : traceFields_.members()) extra.Set(key, value);
    extra.Set("unit", adUnit_);
    core->Trace(format_, event, extra);
  }
}

void AdObject::StartLoad(std::function<void(const AdError*)> done) {
  auto core = core_.lock();
  if (!core || destroyed_) return;
  CancelPending();  // a load pending is replaced
  // Until the load succeeds, StartShow answers NotReady; a failed load leaves it that way.
  loaded_ = false;
  Trace("load");
  std::optional<AdError> error;
  const bool offline = core->engine && core->engine->internetReachability() ==
                                           engine::NetworkReachability::NotReachable;
  // Offline is tested first, so it gives the network error under the NoFill profile too.
  if (offline) {
    error = AdError{AdErrorCode::NetworkError, "Network error."};
  } else if (core->profile == Profile::NoFill) {
    error = AdError{AdErrorCode::NoFill, "No fill."};
  }
  // The delay applies to failures as well: an offline load under Slow fails after 6 seconds, not
  // 1.
  const double delay =
      core->profile == Profile::Slow ? AdTimings::kSlowLoadSeconds : AdTimings::kLoadSeconds;
  // A replaced or destroyed load never calls its done. It is called without a check, so it must
  // not be empty, and the error pointer it gets is valid only during the call.
  After(delay, [this, error, done = std::move(done)] {
    if (error) {
      Trace("failed", {{"error", error->message}});
      done(&*error);
    } else {
      loaded_ = true;
      Trace("loaded");
      done(nullptr);
    }
  });
}

void AdObject::StartShow(ShowHooks hooks) {
  auto core = core_.lock();
  if (!core) return;
  std::optional<AdError> error;
  if (destroyed_ || !loaded_) {
    error = AdError{AdErrorCode::NotReady, "The ad is not ready."};
  } else if (core->fullScreenOnScreen > 0) {
    error = AdError{AdErrorCode::AlreadyShowing, "Another ad is showing."};
  } else if (core->profile == Profile::ShowFail) {
    error = AdError{AdErrorCode::Internal, "The ad failed to show."};
  }
  loaded_ = false;  // has-loaded ends with the show, also a failed one
  if (error) {
    // Refusals go through the queue too, so failed never runs inside the caller's StartShow.
    After(
        0.0,
        [this, error = *error, failed = std::move(hooks.failed)] {
          Trace("show_failed", {{"error", error.message}});
          if (failed) failed(error);
        },
        false);
    return;
  }
  // Counted at the call and not at the opening, so a second ad shown in the same frame is already
  // refused with AlreadyShowing.
  ++core->fullScreenOnScreen;
  core->fullScreenFormat = format_;
  Trace("show");
  After(
      0.0,
      [this, opened = std::move(hooks.opened)] {
        Trace("opened");
        if (opened) opened();
      },
      false);
  // Must be worked out before hooks.reward is moved into the lambda below. A profile change during
  // the show has no effect on it.
  const bool rewards = hooks.reward && core->profile != Profile::NoReward;
  // This event must not be cancellable: if Destroy or a new load dropped it, the count would stay
  // raised and later shows would be refused.
  After(
      AdTimings::kShowSeconds,
      [this, rewards, reward = std::move(hooks.reward), closed = std::move(hooks.closed)] {
        if (rewards) {
          Trace("reward");
          reward();
        }
        // Lowered before closed runs, so that handler can start another loaded ad's show at once.
        if (auto c = core_.lock()) c->fullScreenOnScreen = std::max(0, c->fullScreenOnScreen - 1);
        Trace("closed");
        if (closed) closed();
      },
      false);
}

}  // namespace sdk::ads
