#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/scene/Reflect.h"
#include "sdk/ads/AdTypes.h"

namespace engine {
class Canvas;
}
namespace sdk::ads {
class AdNetwork;
class AppOpenAd;
class BannerView;
class InterstitialAd;
class NativeAd;
struct NativeAdEventArgs;
class RewardedAd;
class RewardedInterstitialAd;
}  // namespace sdk::ads

namespace game {

/// What the screens last asked of a banner.
enum class BannerStatus : int32_t { Show = 0, Hide = 1 };

/// The advertisement manager the screens call, one for the launch: the first one created is
/// published in `instance` and survives scene loads; a later copy (a scene loaded again brings
/// one) destroys its own object at once. Nothing is loaded before InitializeAds (called once
/// the player has accepted the privacy policy); its completion loads every switched-on format.
/// It holds the top banner, the custom banner (300x250, bottom-left), the interstitial (rotating
/// through `InterstitialIds`), the rewarded advertisement with the caller's callbacks, the
/// rewarded interstitial and the app-open advertisement, and reloads each after it closes or
/// fails. It also fills and shows the native advertisement panel on its own canvas. Every call of
/// the screens is written to the trace as `ads` with the call's name; the outcomes are fixed lines
/// in the log. The network's events arrive on the main thread between frames (see
/// sdk::ads::AdNetwork).
class MobAdsNetwork final : public engine::Behaviour {
 public:
  static engine::Ref<MobAdsNetwork> instance;

  // Scene settings and state, in declared order.
  BannerStatus statusOfBanner = BannerStatus::Show;
  BannerStatus statusOfCustomBanner = BannerStatus::Show;
  /// The canvas of the native advertisement panel; kept across scene loads with the manager.
  engine::Ref<engine::Canvas> nativeAdCanvas;
  /// Ad units: made-up test identifiers; real ones are settings of the build (the scene).
  std::string BannerID = "test-banner";
  std::string CustomBannerID = "test-banner";
  std::string RewardedVideoId = "test-rewarded";
  std::string RewardedInterstitialId = "test-rewarded-interstitial";
  std::string AppOpenId = "test-app-open";
  std::string NativeId = "test-native";
  /// The game's store package name; RateUs opens "market://details?id=" followed by it.
  std::string PackageName;
  /// Interstitial ad units in order of preference; only the first three take part.
  std::vector<std::string> InterstitialIds;
  int32_t interstitialCounter = 0;
  std::shared_ptr<sdk::ads::BannerView> bannerView;
  std::shared_ptr<sdk::ads::BannerView> customBannerView;
  std::shared_ptr<sdk::ads::InterstitialAd> interstitial;
  std::shared_ptr<sdk::ads::RewardedAd> rewardedAd;
  std::shared_ptr<sdk::ads::RewardedInterstitialAd> rewardedInterstitialAd;
  std::shared_ptr<sdk::ads::AppOpenAd> OpenAppAd;
  /// The native advertisement last loaded.
  std::shared_ptr<sdk::ads::NativeAd> nativeAd;
  /// A loaded native advertisement waits to be put into the panel (at the next frame step).
  bool nativeAdLoaded = false;
  /// When OpenAppAd finished loading (UTC).
  std::chrono::system_clock::time_point loadTime{};
  bool isShowingAd = false;
  bool initialized = false;
  /// A delayed initialisation retry is pending (offline at InitializeAds).
  bool initializedCalled = false;
  // Per-format switches: load this format at initialisation.
  bool bannerUsed = true;
  bool customBannerUsed = true;
  bool intersitialUsed = true;
  bool rewardedAdUsed = true;
  bool rewardedInterstitialUsed = true;
  bool appOpenAdUsed = true;
  bool nativeAdUsed = true;
  // The native advertisement panel and its parts (filled by the scene): adIcon and adChoices
  // carry a RawImage, the other three a Text.
  engine::Ref<engine::GameObject> adNativePanel;
  engine::Ref<engine::GameObject> adIcon;
  engine::Ref<engine::GameObject> adChoices;
  engine::Ref<engine::GameObject> adHeadline;
  engine::Ref<engine::GameObject> adCallToAction;
  engine::Ref<engine::GameObject> adAdvertiser;
  /// The callbacks of the latest ShowRewardedAd(success, fail); kept until the next call.
  std::function<void()> successAction;
  std::function<void()> failAction;

  /// Publishes the first manager and keeps it (and its native canvas) across scene loads; a
  /// later copy destroys its own object (its canvas goes with its scene).
  void Awake() override;
  /// Before the first frame: the package-name line, the rotation reset, the native panel hidden.
  void Start() override;
  /// Every frame, whatever the time scale: puts a native advertisement that arrived since the
  /// last frame into the panel, registers the panel's parts with it and activates the panel.
  void Update() override;
  void Reflect(engine::Reflector& r) override;

  // Set-up and banners.
  /// Initialises the network once; while offline, retries every 5 s of real time.
  void InitializeAds();
  void ShowBanner();
  void HideBanner();
  void ShowCustomBanner();
  void HideCustomBanner();
  void RequestBanner();
  void RequestCustomBanner();
  sdk::ads::AdRequest CreateAdRequest() const;
  void RateUs();

  // Full-screen formats.
  /// Shows the loaded interstitial, or (online and initialised) starts loading one; no outcome.
  void ShowInterstitial();
  /// `success` when the user has earned the reward; `fail` when no loaded rewarded
  /// advertisement is held at the call (then before returning) or when showing fails. Closing
  /// without the reward runs neither.
  void ShowRewardedAd(std::function<void()> success, std::function<void()> fail);
  /// Shows the loaded rewarded advertisement, keeping the stored callbacks.
  void ShowRewardedAd();
  void ShowRewardedInterstitialAd();
  void ShowAppOpenAd();
  /// An app-open advertisement is held and was loaded less than four hours ago.
  bool IsAdAvailable() const;

  void LoadInterstitial(int id);
  void LoadInterstitial();
  void CreateAndLoadRewardedAd();
  void CreateAndLoadRewardedInterstitialAd();
  void LoadAppOpenAd();
  void RemoveRewardedEvents();
  void RemoveRewardedInterstitialEvents();

  // Native advertisement panel.
  /// Starts one native load for NativeId; the network keeps the loader until it answers.
  void RequestNativeAd();
  /// Enable / disable nativeAdCanvas.
  void ShowNativeAd();
  void HideNativeAd();

  // Handlers of the network's events.
  void HandleOnAdLoaded();
  void HandleOnAdFailedToLoad(const sdk::ads::LoadAdError& error);
  void HandleOnAdOpened();
  void HandleOnAdClosed();
  void HandleOnCustomAdLoaded();
  void HandleOnCustomAdFailedToLoad(const sdk::ads::LoadAdError& error);
  void HandleOnCustomAdOpened();
  void HandleOnCustomAdClosed();
  void HandleInterstitialLoaded();
  void HandleInterstitialFailedToLoad(const sdk::ads::LoadAdError& error);
  void HandleInterstitialOpened();
  void HandleInterstitialClosed();
  void HandleRewardedAdLoaded();
  void HandleRewardedAdOpening();
  void HandleRewardedAdFailedToShow(const sdk::ads::AdError& error);
  void HandleRewardedAdClosed();
  void OnSuccess(const sdk::ads::Reward& reward);
  void adLoadCallback(std::shared_ptr<sdk::ads::RewardedInterstitialAd> ad,
                      const sdk::ads::AdError* error);
  void UserEarnedRewardCallback(const sdk::ads::Reward& reward);
  void HandleAdFailedToPresent(const sdk::ads::AdError& error);
  void HandleAdDidPresent();
  void HandleAdDidDismiss();
  void HandlePaidEvent(const sdk::ads::AdValue& value);
  void HandleAppOpenAdLoaded(std::shared_ptr<sdk::ads::AppOpenAd> ad,
                             const sdk::ads::AdError* error);
  void HandleAdDidDismissFullScreenContent();
  void HandleAdFailedToPresentFullScreenContent(const sdk::ads::AdError& error);
  void HandleAdDidPresentFullScreenContent();
  void HandleAdDidRecordImpression();
  /// Only stores the advertisement, then raises nativeAdLoaded; the panel changes in Update.
  void HandleNativeAdLoaded(const sdk::ads::NativeAdEventArgs& args);
  /// Logged; while online and initialised, the next request follows after a real-time delay
  /// that starts at kNativeRetryFirstSeconds and doubles per failure up to kNativeRetryMaxSeconds
  /// (a success starts it over). One retry is pending at most.
  void HandleNativeAdFailedToLoad(const sdk::ads::AdError& error);

  static constexpr float kNativeRetryFirstSeconds = 1.0f;
  static constexpr float kNativeRetryMaxSeconds = 30.0f;

 private:
  void Record(const char* call);
  bool Online() const;
  sdk::ads::AdNetwork& network();
  void StartInitialization();
  void OnInitializationComplete(const sdk::ads::InitializationStatus& status);
  engine::Routine InitializeWithTimeDelay();
  engine::Routine RequestNativeAdAfterDelay(float seconds);
  /// A handler bound to this manager: does nothing once the manager is gone.
  template <class... Args>
  std::function<void(Args...)> Bind(void (MobAdsNetwork::*fn)(Args...));
  void Log(const std::string& line);

  /// The wait before the next native request after a failure.
  float nativeRetryDelay_ = kNativeRetryFirstSeconds;
  bool nativeRetryPending_ = false;
};

}  // namespace game

namespace engine {
template <>
struct EnumTraits<game::BannerStatus> {
  static constexpr const char* name = "BannerStatus";
  static constexpr EnumValue values[] = {{"Show", 0}, {"Hide", 1}};
};
}  // namespace engine
