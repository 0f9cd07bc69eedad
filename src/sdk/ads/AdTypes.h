#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sdk::ads {

/// How the simulated network answers, chosen for the launch (--ads PROFILE). Timings are in
/// AdTimings.
enum class Profile {
  Fill,      ///< every load succeeds after kLoadSeconds
  NoFill,    ///< every load fails after kLoadSeconds with "No fill."
  Slow,      ///< every load succeeds after kSlowLoadSeconds
  ShowFail,  ///< loads succeed; every full-screen show fails
  NoReward,  ///< as Fill, but rewarded formats close without the earned-reward event
};

/// "fill", "nofill", "slow", "showfail", "noreward"; nullopt for anything else.
std::optional<Profile> ParseProfile(std::string_view name);
const char* ProfileName(Profile profile);

/// Real-time spans of the simulation, in seconds (unaffected by the game's time scale).
struct AdTimings {
  /// Initialisation completes at the first poll after the call (the next frame).
  static constexpr double kInitSeconds = 0.0;
  /// A load answers (loaded or failed) this long after the request.
  static constexpr double kLoadSeconds = 1.0;
  static constexpr double kSlowLoadSeconds = 6.0;
  /// A full-screen advertisement stays on screen this long, then closes. Opening is reported
  /// at the first poll after the show; the earned reward and the closing at the end, reward first.
  static constexpr double kShowSeconds = 3.0;
};

/// A request for one load. The game builds it with no options; the builder exists so a load
/// always gets a fresh request.
class AdRequest {
 public:
  class Builder {
   public:
    AdRequest Build() const { return AdRequest(); }
  };
};

/// Error codes the simulation gives.
enum class AdErrorCode {
  Internal = 0,
  NetworkError = 2,
  NoFill = 3,
  NotReady = 4,
  AlreadyShowing = 5
};

/// An error of a load or a show: a code and a message ("No fill.").
struct AdError {
  AdErrorCode code = AdErrorCode::Internal;
  std::string message;
  /// Text form: "Code: 3, Message: No fill."
  std::string ToString() const;
};
/// The argument of a failed load (same content; the banner and interstitial events carry it).
using LoadAdError = AdError;

struct Reward {
  std::string type = "reward";
  double amount = 1.0;
};

/// Revenue of one impression (the paid event).
struct AdValue {
  long long valueMicros = 0;
  std::string currencyCode = "USD";
};

struct InitializationStatus {
  bool ready = true;
};

/// Banner sizes in screen pixels. The smart banner spans the screen's width (height 50).
enum class AdSize { SmartBanner, MediumRectangle };
enum class AdPosition { Top, BottomLeft };
enum class ScreenOrientation { Portrait, Landscape };

const char* AdPositionName(AdPosition position);

/// An event of an ad object: handlers subscribed under an owner key, removed by that key (all
/// handlers one owner gave this event). Raising calls a copy of the list, so a handler may
/// subscribe or unsubscribe (or reload the ad) from inside the event.
template <class... Args>
class AdEvent {
 public:
  using Handler = std::function<void(Args...)>;
  void Subscribe(const void* owner, Handler handler) {
    handlers_.push_back({owner, std::move(handler)});
  }
  void Unsubscribe(const void* owner) {
    std::erase_if(handlers_, [owner](const Entry& e) { return e.owner == owner; });
  }
  void Raise(Args... args) const {
    const std::vector<Entry> copy = handlers_;
    for (const Entry& e : copy) e.handler(args...);
  }
  size_t subscriberCount() const { return handlers_.size(); }

 private:
  struct Entry {
    const void* owner;
    Handler handler;
  };
  std::vector<Entry> handlers_;
};

}  // namespace sdk::ads
