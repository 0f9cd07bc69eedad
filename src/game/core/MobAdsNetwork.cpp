/*
 * Runs the game's advertisements through one object that outlives scene changes. Once the network
 * reports that it is initialized, the formats switched on by their `...Used` flags are requested;
 * after that, the Show calls display what has loaded, and the event handlers log, apply the wanted
 * banner state or load a replacement. The ad objects live in members, and `initialized` gates most
 * requests made later. Network events reach the methods through Bind, which drops them once this
 * object is gone. Native advertisements take one more step: the handler stores the ad and Update
 * puts it on the panel.
 */
#include "game/core/MobAdsNetwork.h"

#include <algorithm>

#include "engine/runtime/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "sdk/ads/AdNetwork.h"
#include "sdk/ads/AppOpenAd.h"
#include "sdk/ads/BannerView.h"
#include "sdk/ads/InterstitialAd.h"
#include "sdk/ads/NativeAd.h"
#include "sdk/ads/RewardedAd.h"
#include "sdk/ads/RewardedInterstitialAd.h"

namespace game {

// Set by the first Awake. A later copy finds it and removes itself, so callers keep reaching the
// object that holds the loaded ads.
engine::Ref<MobAdsNetwork> MobAdsNetwork::instance;

// ---- set-up -----------------------------------------------------------------------------------

void MobAdsNetwork::Awake() {
  if (instance && instance.get() != this) {
    // A copy brought by a scene loaded again. Its canvas stays with its scene: marking it to
    // survive would pile up one stray native panel per load.
    engine().Destroy(&gameObject());
    return;
  }
  instance = this;
  engine().DontDestroyOnLoad(&gameObject());
  // The canvas is a separate object, so it has to be kept as well, or the panel would go away with
  // the scene while this component stayed.
  if (nativeAdCanvas) engine().DontDestroyOnLoad(&nativeAdCanvas->gameObject());
}

void MobAdsNetwork::Start() {
  // The check only writes to the log; initialization does not depend on the name.
  if (instance && !instance->initialized) {
    if (PackageName.empty()) {
      engine().log().Error("Enter a valid package name in inspector view!");
    } else {
      Log("Package Name IS :" + PackageName);
    }
  }
  // The counter is also a reflected field, so a value loaded with the scene is put back to the
  // first id here.
  interstitialCounter = 0;
  // Stays hidden until Update has filled it with a loaded advertisement.
  if (adNativePanel) adNativePanel->SetActive(false);
}

void MobAdsNetwork::Reflect(engine::Reflector& r) {
  r.Field("statusOfBanner", statusOfBanner);
  r.Field("statusOfCustomBanner", statusOfCustomBanner);
  r.Field("nativeAdCanvas", nativeAdCanvas);
  r.Field("BannerID", BannerID);
  r.Field("CustomBannerID", CustomBannerID);
  r.Field("RewardedVideoId", RewardedVideoId);
  r.Field("RewardedInterstitialId", RewardedInterstitialId);
  r.Field("AppOpenId", AppOpenId);
  r.Field("NativeId", NativeId);
  r.Field("PackageName", PackageName);
  r.Field("InterstitialIds", InterstitialIds);
  r.Field("interstitialCounter", interstitialCounter);
  r.Field("bannerUsed", bannerUsed);
  r.Field("customBannerUsed", customBannerUsed);
  r.Field("intersitialUsed", intersitialUsed);
  r.Field("rewardedAdUsed", rewardedAdUsed);
  r.Field("rewardedInterstitialUsed", rewardedInterstitialUsed);
  r.Field("appOpenAdUsed", appOpenAdUsed);
  r.Field("nativeAdUsed", nativeAdUsed);
  r.Field("adNativePanel", adNativePanel);
  r.Field("adIcon", adIcon);
  r.Field("adChoices", adChoices);
  r.Field("adHeadline", adHeadline);
  r.Field("adCallToAction", adCallToAction);
  r.Field("adAdvertiser", adAdvertiser);
  r.Operation("InitializeAds", this, &MobAdsNetwork::InitializeAds);
  r.Operation("ShowBanner", this, &MobAdsNetwork::ShowBanner);
  r.Operation("HideBanner", this, &MobAdsNetwork::HideBanner);
  r.Operation("ShowCustomBanner", this, &MobAdsNetwork::ShowCustomBanner);
  r.Operation("HideCustomBanner", this, &MobAdsNetwork::HideCustomBanner);
  r.Operation("ShowInterstitial", this, &MobAdsNetwork::ShowInterstitial);
  // ShowRewardedAd has two overloads, and the cast picks the one without arguments. That one
  // leaves the stored success and fail callbacks as they are.
  r.Operation("ShowRewardedAd", this,
              static_cast<void (MobAdsNetwork::*)()>(&MobAdsNetwork::ShowRewardedAd));
  r.Operation("ShowRewardedInterstitialAd", this, &MobAdsNetwork::ShowRewardedInterstitialAd);
  r.Operation("ShowAppOpenAd", this, &MobAdsNetwork::ShowAppOpenAd);
  r.Operation("RateUs", this, &MobAdsNetwork::RateUs);
  r.Operation("ShowNativeAd", this, &MobAdsNetwork::ShowNativeAd);
  r.Operation("HideNativeAd", this, &MobAdsNetwork::HideNativeAd);
}

void MobAdsNetwork::Record(const char* call) {
  if (engine().trace().enabled()) engine().trace().Write("ads", {{"call", call}});
}

void MobAdsNetwork::Log(const std::string& line) {
  engine().log().Info(line);
}

bool MobAdsNetwork::Online() const {
  return engine::Engine::Current().internetReachability() !=
         engine::NetworkReachability::NotReachable;
}

sdk::ads::AdNetwork& MobAdsNetwork::network() {
  return sdk::ads::AdNetwork::Of(engine());
}

// Turns a member function into a callback that the ad network may call late. It captures a Ref in
// place of the raw pointer and looks the object up at the time of the call, so an event that
// arrives after this object is gone does nothing. Args may be reference types, such as an error
// passed by const reference, and std::forward keeps them so; an ad passed by value as a shared_ptr
// is moved on.
template <class... Args>
std::function<void(Args...)> MobAdsNetwork::Bind(void (MobAdsNetwork::*fn)(Args...)) {
  engine::Ref<MobAdsNetwork> self = this;
  return [self, fn](Args... args) {
    if (MobAdsNetwork* m = self.get()) (m->*fn)(std::forward<Args>(args)...);
  };
}

void MobAdsNetwork::InitializeAds() {
  Record("InitializeAds");
  StartInitialization();
}

void MobAdsNetwork::StartInitialization() {
  // Repeated calls after a finished start do nothing, so more than one screen may ask for
  // initialization.
  if (initialized) return;
  if (Online()) {
    network().SetAppPauseOnBackground(true);
    network().Initialize(Bind(&MobAdsNetwork::OnInitializationComplete));
  } else {
    StartCoroutine(InitializeWithTimeDelay());
  }
}

// Retries the start every five seconds while there is no connection, by calling
// StartInitialization, which comes back here if the device is still offline. With a connection
// that returns after 12 seconds, the tries fall at about 0, 5, 10 and 15 seconds, and the last one
// goes through. initializedCalled marks a wait in progress, so further calls do not add parallel
// ones.
engine::Routine MobAdsNetwork::InitializeWithTimeDelay() {
  if (!initializedCalled) {
    initializedCalled = true;
    co_await engine::WaitForSecondsRealtime{5.0f};
    // Cleared before the new try: if that is offline too, the coroutine it starts must find the
    // flag down, or the retries would stop.
    initializedCalled = false;
    StartInitialization();
  } else {
    co_await engine::WaitForSecondsRealtime{0.0f};
  }
}

void MobAdsNetwork::OnInitializationComplete(const sdk::ads::InitializationStatus&) {
  // Raised before the requests, because the failure handlers test it before they try again.
  initialized = true;
  if (bannerUsed) RequestBanner();
  if (customBannerUsed) RequestCustomBanner();
  // An empty id list is harmless: index 0 is then out of range, and the overload without arguments
  // returns at once.
  if (intersitialUsed) LoadInterstitial(0);
  if (rewardedAdUsed) CreateAndLoadRewardedAd();
  if (rewardedInterstitialUsed) CreateAndLoadRewardedInterstitialAd();
  if (appOpenAdUsed) LoadAppOpenAd();
  if (nativeAdUsed) RequestNativeAd();
}

sdk::ads::AdRequest MobAdsNetwork::CreateAdRequest() const {
  return sdk::ads::AdRequest::Builder().Build();
}

// ---- banners ----------------------------------------------------------------------------------

void MobAdsNetwork::RequestBanner() {
  // A request replaces the current view. The old one is destroyed first, so two banners do not
  // share the same place.
  if (bannerView) {
    bannerView->Destroy();
    bannerView.reset();
  }
  bannerView = sdk::ads::BannerView::Create(network(), BannerID, sdk::ads::AdSize::SmartBanner,
                                            sdk::ads::AdPosition::Top);
  // `this` is the owner key of a subscription, and Bind supplies the guarded call.
  bannerView->loaded.Subscribe(this, Bind(&MobAdsNetwork::HandleOnAdLoaded));
  bannerView->failedToLoad.Subscribe(this, Bind(&MobAdsNetwork::HandleOnAdFailedToLoad));
  bannerView->opened.Subscribe(this, Bind(&MobAdsNetwork::HandleOnAdOpened));
  bannerView->closed.Subscribe(this, Bind(&MobAdsNetwork::HandleOnAdClosed));
  // Loading comes after the subscriptions, so that the handlers are in place when the answer
  // arrives. HandleOnAdLoaded then decides whether the banner is seen.
  bannerView->LoadAd(CreateAdRequest());
}

// Works like RequestBanner, but with its own view, id, status and handlers, so either banner can
// be shown or hidden without touching the other.
void MobAdsNetwork::RequestCustomBanner() {
  if (customBannerView) {
    customBannerView->Destroy();
    customBannerView.reset();
  }
  customBannerView =
      sdk::ads::BannerView::Create(network(), CustomBannerID, sdk::ads::AdSize::MediumRectangle,
                                   sdk::ads::AdPosition::BottomLeft);
  customBannerView->loaded.Subscribe(this, Bind(&MobAdsNetwork::HandleOnCustomAdLoaded));
  customBannerView->failedToLoad.Subscribe(this,
                                           Bind(&MobAdsNetwork::HandleOnCustomAdFailedToLoad));
  customBannerView->opened.Subscribe(this, Bind(&MobAdsNetwork::HandleOnCustomAdOpened));
  customBannerView->closed.Subscribe(this, Bind(&MobAdsNetwork::HandleOnCustomAdClosed));
  customBannerView->LoadAd(CreateAdRequest());
}

void MobAdsNetwork::ShowBanner() {
  Record("ShowBanner");
  // Stored even before initialization. A ShowBanner call that comes too early is then still
  // honoured when a banner requested later has loaded.
  statusOfBanner = BannerStatus::Show;
  if (!initialized) return;
  if (bannerView) {
    bannerView->Show();
  } else {
    // There is nothing to show yet; the loaded handler shows the new view because the status is
    // already Show.
    RequestBanner();
  }
}

void MobAdsNetwork::HideBanner() {
  Record("HideBanner");
  // A banner still loading cannot be relied on to stay hidden by the call below alone, so the
  // status also tells the loaded handler to hide it.
  statusOfBanner = BannerStatus::Hide;
  if (initialized && bannerView) bannerView->Hide();
}

void MobAdsNetwork::ShowCustomBanner() {
  Record("ShowCustomBanner");
  // Kept for HandleOnCustomAdLoaded, in the same way as the status of the first banner.
  statusOfCustomBanner = BannerStatus::Show;
  if (!initialized) return;
  if (customBannerView) {
    customBannerView->Show();
  } else {
    RequestCustomBanner();
  }
}

void MobAdsNetwork::HideCustomBanner() {
  Record("HideCustomBanner");
  statusOfCustomBanner = BannerStatus::Hide;
  if (initialized && customBannerView) customBannerView->Hide();
}

// The loaded handlers apply the status without writing another `ads` record: the screens did
// not call.
void MobAdsNetwork::HandleOnAdLoaded() {
  Log("HandleAdLoaded event received");
  if (!bannerView) return;
  // The last wish wins: if HideBanner was called while the ad was loading, the banner is hidden as
  // soon as it arrives. A status other than Hide shows it.
  if (statusOfBanner == BannerStatus::Hide) {
    bannerView->Hide();
  } else {
    bannerView->Show();
  }
}

void MobAdsNetwork::HandleOnAdFailedToLoad(const sdk::ads::LoadAdError& error) {
  Log("HandleFailedToReceiveAd event received with message: " + error.ToString());
}

void MobAdsNetwork::HandleOnAdOpened() {
  Log("HandleAdOpened event received");
}
void MobAdsNetwork::HandleOnAdClosed() {
  Log("HandleAdClosed event received");
}

void MobAdsNetwork::HandleOnCustomAdLoaded() {
  Log("HandleAdLoaded event received");
  if (!customBannerView) return;
  // Reads the custom banner's own status, so hiding the first banner does not affect this one.
  if (statusOfCustomBanner == BannerStatus::Hide) {
    customBannerView->Hide();
  } else {
    customBannerView->Show();
  }
}

void MobAdsNetwork::HandleOnCustomAdFailedToLoad(const sdk::ads::LoadAdError& error) {
  Log("HandleFailedToReceiveAd event received with message: " + error.ToString());
}

void MobAdsNetwork::HandleOnCustomAdOpened() {
  Log("HandleAdOpened event received");
}
void MobAdsNetwork::HandleOnCustomAdClosed() {
  Log("HandleAdClosed event received");
}

void MobAdsNetwork::RateUs() {
  Record("RateUs");
  // The market scheme opens the store application on the page of this package.
  engine().OpenURL("market://details?id=" + PackageName);
}

// ---- interstitial -----------------------------------------------------------------------------

void MobAdsNetwork::LoadInterstitial(int id) {
  // An index outside the list falls back to the overload without arguments, which picks a valid
  // one from the counter. The two do not call each other endlessly, because that overload returns
  // on an empty list and wraps the counter otherwise.
  if (id < 0 || id >= static_cast<int>(InterstitialIds.size())) {
    LoadInterstitial();
    return;
  }
  // One interstitial is held at a time, so the previous one is released before the member is
  // overwritten.
  if (interstitial) interstitial->Destroy();
  interstitial = sdk::ads::InterstitialAd::Create(network(), InterstitialIds[id]);
  interstitial->loaded.Subscribe(this, Bind(&MobAdsNetwork::HandleInterstitialLoaded));
  interstitial->failedToLoad.Subscribe(this, Bind(&MobAdsNetwork::HandleInterstitialFailedToLoad));
  interstitial->opening.Subscribe(this, Bind(&MobAdsNetwork::HandleInterstitialOpened));
  interstitial->closed.Subscribe(this, Bind(&MobAdsNetwork::HandleInterstitialClosed));
  interstitial->LoadAd(CreateAdRequest());
}

void MobAdsNetwork::LoadInterstitial() {
  if (InterstitialIds.empty()) return;
  // The failure handler counts up to 2 whatever the length of the list. With two ids, a counter of
  // 2 wraps to 0 here; with one id, a counter of 1 does.
  if (interstitialCounter >= static_cast<int>(InterstitialIds.size())) interstitialCounter = 0;
  LoadInterstitial(interstitialCounter);
}

namespace {
// Cuts an interstitial off from its owner once it has failed or closed. Without this, a late event
// from the old ad could start another load or move the counter for the new one.
template <class Ad>
void UnsubscribeInterstitial(Ad& ad, const void* owner) {
  ad.loaded.Unsubscribe(owner);
  ad.failedToLoad.Unsubscribe(owner);
  ad.opening.Unsubscribe(owner);
  ad.closed.Unsubscribe(owner);
}
}  // namespace

void MobAdsNetwork::HandleInterstitialLoaded() {
  Log("HandleInterstitialLoaded event received");
  // A fallback id has delivered, so the next load begins with the first id again.
  if (interstitialCounter == 1 || interstitialCounter == 2) interstitialCounter = 0;
}

void MobAdsNetwork::HandleInterstitialFailedToLoad(const sdk::ads::LoadAdError& error) {
  Log("HandleInterstitialFailedToLoad event received with message: " + error.ToString());
  if (interstitial) UnsubscribeInterstitial(*interstitial, this);
  // Moves on to the next id: 0 to 1, 1 to 2, 2 back to 0. With three ids where the first two fail,
  // ids 0, 1 and 2 are requested in turn, and the load of id 2 puts the counter back to 0.
  interstitialCounter = interstitialCounter == 0 ? 1 : interstitialCounter == 1 ? 2 : 0;
  // While offline the chain of retries ends here, and a later ShowInterstitial starts it again.
  if (Online() && initialized) LoadInterstitial();
}

void MobAdsNetwork::HandleInterstitialOpened() {
  Log("HandleInterstitialOpened event received");
}

void MobAdsNetwork::HandleInterstitialClosed() {
  Log("HandleInterstitialClosed event received");
  if (interstitial) UnsubscribeInterstitial(*interstitial, this);
  // A closed interstitial has been used up, so the next one is loaded straight away to be ready
  // for the next ShowInterstitial.
  LoadInterstitial();
}

void MobAdsNetwork::ShowInterstitial() {
  Record("ShowInterstitial");
  if (interstitial && interstitial->IsLoaded()) {
    interstitial->Show();
  } else if (Online() && initialized) {
    LoadInterstitial();
  }
}

// ---- rewarded ---------------------------------------------------------------------------------

void MobAdsNetwork::CreateAndLoadRewardedAd() {
  // A rewarded ad is used for one showing, so each round makes a new object and subscribes afresh.
  // Load failures are not subscribed to; after one, the next ShowRewardedAd call with callbacks
  // finds no loaded ad and requests another.
  rewardedAd = sdk::ads::RewardedAd::Create(network(), RewardedVideoId);
  rewardedAd->loaded.Subscribe(this, Bind(&MobAdsNetwork::HandleRewardedAdLoaded));
  rewardedAd->opening.Subscribe(this, Bind(&MobAdsNetwork::HandleRewardedAdOpening));
  rewardedAd->failedToShow.Subscribe(this, Bind(&MobAdsNetwork::HandleRewardedAdFailedToShow));
  rewardedAd->userEarnedReward.Subscribe(this, Bind(&MobAdsNetwork::OnSuccess));
  rewardedAd->closed.Subscribe(this, Bind(&MobAdsNetwork::HandleRewardedAdClosed));
  rewardedAd->LoadAd(CreateAdRequest());
}

// Called when a showing has failed or ended, while rewardedAd is still the ad that raised the
// event. After a replacement is stored, the same call would silence the new one.
void MobAdsNetwork::RemoveRewardedEvents() {
  if (!rewardedAd) return;
  rewardedAd->loaded.Unsubscribe(this);
  rewardedAd->opening.Unsubscribe(this);
  rewardedAd->failedToShow.Unsubscribe(this);
  rewardedAd->userEarnedReward.Unsubscribe(this);
  rewardedAd->closed.Unsubscribe(this);
}

void MobAdsNetwork::ShowRewardedAd(std::function<void()> success, std::function<void()> fail) {
  Record("ShowRewardedAd");
  // Stored before Show, because the event handlers read them while the ad runs. They are not
  // cleared afterwards and remain until the next call with callbacks.
  successAction = std::move(success);
  failAction = std::move(fail);
  if (rewardedAd && rewardedAd->IsLoaded()) {
    rewardedAd->Show();
    return;
  }
  // Taken before the reload, which fills rewardedAd. Read afterwards, it would also be true when
  // no ad had been held at the time of the call.
  const bool held = rewardedAd != nullptr;
  // The new ad serves a later call. This one still counts as failed, and the fail callback runs
  // now without waiting for the load.
  if (Online() && initialized && rewardedAdUsed) CreateAndLoadRewardedAd();
  // A copy: the callback may call ShowRewardedAd again and replace the stored one.
  if (std::function<void()> onFail = failAction) onFail();
  if (held) Log("Rewarded ad is not ready yet");
}

void MobAdsNetwork::ShowRewardedAd() {
  // Unlike the overload with callbacks, this one neither starts a load nor runs the fail callback
  // when no ad is ready.
  if (rewardedAd && rewardedAd->IsLoaded()) {
    rewardedAd->Show();
  } else {
    Log("Rewarded ad is not ready yet");
  }
}

void MobAdsNetwork::HandleRewardedAdLoaded() {
  Log("RewardedAdLoaded event received");
}
void MobAdsNetwork::HandleRewardedAdOpening() {
  Log("RewardedAdOpening event received");
}

void MobAdsNetwork::OnSuccess(const sdk::ads::Reward&) {
  // Works on a copy, since the callback may store a new success action and so replace the function
  // that is running. An empty function is skipped.
  if (std::function<void()> onSuccess = successAction) onSuccess();
}

void MobAdsNetwork::HandleRewardedAdFailedToShow(const sdk::ads::AdError& error) {
  // Comes before the fail callback, which may call ShowRewardedAd and put a new ad into
  // rewardedAd; the events would then be removed from the wrong one.
  RemoveRewardedEvents();
  if (std::function<void()> onFail = failAction) onFail();
  CreateAndLoadRewardedAd();
  Log("RewardedAdFailedToShow event received with message: " + error.message);
}

void MobAdsNetwork::HandleRewardedAdClosed() {
  // Closing runs neither callback. Success comes from the earned-reward event alone, so a showing
  // closed without a reward gives none and does not count as a failure.
  RemoveRewardedEvents();
  CreateAndLoadRewardedAd();
  Log("RewardedAdClosed event received");
}

// ---- rewarded interstitial --------------------------------------------------------------------

void MobAdsNetwork::CreateAndLoadRewardedInterstitialAd() {
  // Empties the member before the load. Until adLoadCallback stores the next ad,
  // ShowRewardedInterstitialAd sees a null pointer and reports that the ad is not ready.
  if (rewardedInterstitialAd) {
    rewardedInterstitialAd->Destroy();
    rewardedInterstitialAd.reset();
  }
  sdk::ads::RewardedInterstitialAd::Load(network(), RewardedInterstitialId, CreateAdRequest(),
                                         Bind(&MobAdsNetwork::adLoadCallback));
}

void MobAdsNetwork::adLoadCallback(std::shared_ptr<sdk::ads::RewardedInterstitialAd> ad,
                                   const sdk::ads::AdError* error) {
  // An error or a missing ad is treated as a failed load, and the member is left as it is.
  if (error || !ad) {
    Log("Rewarded Interstitial Ad Not Loaded");
    return;
  }
  // Ownership passes to the member first, and the events are then attached to the stored ad.
  rewardedInterstitialAd = std::move(ad);
  rewardedInterstitialAd->failedToPresent.Subscribe(this,
                                                    Bind(&MobAdsNetwork::HandleAdFailedToPresent));
  rewardedInterstitialAd->presented.Subscribe(this, Bind(&MobAdsNetwork::HandleAdDidPresent));
  rewardedInterstitialAd->dismissed.Subscribe(this, Bind(&MobAdsNetwork::HandleAdDidDismiss));
  rewardedInterstitialAd->paid.Subscribe(this, Bind(&MobAdsNetwork::HandlePaidEvent));
}

void MobAdsNetwork::ShowRewardedInterstitialAd() {
  if (!rewardedInterstitialAd) {
    Log("Rewarded Interstitial ad is not ready yet");
    return;
  }
  // The reward arrives through this callback, separately from the events subscribed at load time.
  rewardedInterstitialAd->Show(Bind(&MobAdsNetwork::UserEarnedRewardCallback));
  // The advertisement on screen finishes its show; the next one loads meanwhile.
  CreateAndLoadRewardedInterstitialAd();
}

void MobAdsNetwork::UserEarnedRewardCallback(const sdk::ads::Reward&) {
  Log("Reward Interstitial");
}

// Acts on whichever ad the member holds at the moment of the call, and does nothing when that is
// null.
void MobAdsNetwork::RemoveRewardedInterstitialEvents() {
  if (!rewardedInterstitialAd) return;
  rewardedInterstitialAd->failedToPresent.Unsubscribe(this);
  rewardedInterstitialAd->presented.Unsubscribe(this);
  rewardedInterstitialAd->dismissed.Unsubscribe(this);
  rewardedInterstitialAd->paid.Unsubscribe(this);
}

void MobAdsNetwork::HandleAdFailedToPresent(const sdk::ads::AdError&) {
  RemoveRewardedInterstitialEvents();
  CreateAndLoadRewardedInterstitialAd();
  Log("Rewarded interstitial ad has failed to present.");
}

void MobAdsNetwork::HandleAdDidPresent() {
  Log("Rewarded interstitial ad has presented.");
}

void MobAdsNetwork::HandleAdDidDismiss() {
  RemoveRewardedInterstitialEvents();
  CreateAndLoadRewardedInterstitialAd();
  Log("Rewarded interstitial ad has dismissed presentation.");
}

void MobAdsNetwork::HandlePaidEvent(const sdk::ads::AdValue&) {
  Log("Rewarded interstitial ad has received a paid event.");
}

// ---- app-open ---------------------------------------------------------------------------------

void MobAdsNetwork::LoadAppOpenAd() {
  // The held ad is dropped before its successor is requested, so IsAdAvailable reports false until
  // the new one arrives.
  if (OpenAppAd) {
    OpenAppAd->Destroy();
    OpenAppAd.reset();
  }
  sdk::ads::AppOpenAd::Load(network(), AppOpenId, sdk::ads::ScreenOrientation::Portrait,
                            CreateAdRequest(), Bind(&MobAdsNetwork::HandleAppOpenAdLoaded));
}

void MobAdsNetwork::HandleAppOpenAdLoaded(std::shared_ptr<sdk::ads::AppOpenAd> ad,
                                          const sdk::ads::AdError* error) {
  if (!ad || error) {
    // The ad can be missing without an error object, in which case the reason in the log is left
    // empty.
    Log("Failed to load the ad. (reason: " + (error ? error->message : std::string()) + ")");
    return;
  }
  OpenAppAd = std::move(ad);
  OpenAppAd->dismissed.Subscribe(this, Bind(&MobAdsNetwork::HandleAdDidDismissFullScreenContent));
  OpenAppAd->failedToPresent.Subscribe(
      this, Bind(&MobAdsNetwork::HandleAdFailedToPresentFullScreenContent));
  OpenAppAd->presented.Subscribe(this, Bind(&MobAdsNetwork::HandleAdDidPresentFullScreenContent));
  OpenAppAd->impressionRecorded.Subscribe(this, Bind(&MobAdsNetwork::HandleAdDidRecordImpression));
  // The load time is what IsAdAvailable measures the ad's age from. Without a clock the time
  // cannot be noted, and IsAdAvailable then answers false as well.
  if (const engine::Clock* clock = engine().services().clock.get()) loadTime = clock->NowUtc();
}

bool MobAdsNetwork::IsAdAvailable() const {
  const engine::Clock* clock = engine::Engine::Current().services().clock.get();
  if (!OpenAppAd || !clock) return false;
  const auto now = clock->NowUtc();
  // Gives fractional hours: 3 hours 30 minutes becomes 3.5, which passes the test below, while
  // exactly 4.0 does not.
  const double hours = std::chrono::duration<double, std::ratio<3600>>(now - loadTime).count();
  return hours < 4.0;
}

void MobAdsNetwork::ShowAppOpenAd() {
  // IsAdAvailable also guarantees that OpenAppAd is not null for the call below. The flag stops a
  // second Show while the first is on screen.
  if (!IsAdAvailable() || isShowingAd) return;
  OpenAppAd->Show();
}

void MobAdsNetwork::HandleAdDidPresentFullScreenContent() {
  Log("Displayed app open ad");
  // Set when the ad has really appeared and not when Show is called, so a showing that fails to
  // start does not leave the flag up.
  isShowingAd = true;
}

void MobAdsNetwork::HandleAdDidDismissFullScreenContent() {
  Log("Closed app open ad");
  isShowingAd = false;
  // A shown ad is not used again. Loading its successor here also restarts the age that
  // IsAdAvailable checks.
  LoadAppOpenAd();
}

void MobAdsNetwork::HandleAdFailedToPresentFullScreenContent(const sdk::ads::AdError& error) {
  Log("Failed to present the ad (reason: " + error.message + ")");
  LoadAppOpenAd();
}

void MobAdsNetwork::HandleAdDidRecordImpression() {
  Log("Recorded ad impression");
}

// ---- native advertisement panel ---------------------------------------------------------------

void MobAdsNetwork::RequestNativeAd() {
  // Not kept: the network holds the loader until it has answered.
  std::shared_ptr<sdk::ads::AdLoader> loader =
      sdk::ads::AdLoader::Builder(network(), NativeId).ForNativeAd().Build();
  // Both handlers are attached before LoadAd, so neither answer can be missed.
  loader->onNativeAdLoaded.Subscribe(this, Bind(&MobAdsNetwork::HandleNativeAdLoaded));
  loader->onAdFailedToLoad.Subscribe(this, Bind(&MobAdsNetwork::HandleNativeAdFailedToLoad));
  loader->LoadAd(CreateAdRequest());
}

void MobAdsNetwork::HandleNativeAdLoaded(const sdk::ads::NativeAdEventArgs& args) {
  Log("Native ad loaded.");
  // A success ends the run of failures, so the next failure waits the short first delay again.
  nativeRetryDelay_ = kNativeRetryFirstSeconds;
  // Stored before the flag is raised: a frame that sees the flag sees this advertisement.
  nativeAd = args.nativeAd;
  // Tells Update that there is an ad to put on the panel; the scene objects are not touched from
  // this handler.
  nativeAdLoaded = true;
}

void MobAdsNetwork::HandleNativeAdFailedToLoad(const sdk::ads::AdError& error) {
  Log("Native ad failed to load: " + error.ToString());
  // Not at once: a network that keeps failing would be asked again as fast as it answers.
  if (!Online() || !initialized || nativeRetryPending_) return;
  // The current delay is taken before it is doubled for the next failure. A first delay d gives
  // waits of d, 2d, 4d and so on, up to kNativeRetryMaxSeconds.
  const float delay = nativeRetryDelay_;
  nativeRetryDelay_ = std::min(nativeRetryDelay_ * 2.0f, kNativeRetryMaxSeconds);
  StartCoroutine(RequestNativeAdAfterDelay(delay));
}

engine::Routine MobAdsNetwork::RequestNativeAdAfterDelay(float seconds) {
  nativeRetryPending_ = true;
  co_await engine::WaitForSecondsRealtime{seconds};
  // Cleared before the request, so that a failure of that request can schedule the next wait.
  nativeRetryPending_ = false;
  // Tested again because the connection may have been lost during the wait.
  if (Online() && initialized) RequestNativeAd();
}

// Moves a newly loaded native ad onto the panel, once per load. The flag is lowered first, so the
// frames that follow return at once until HandleNativeAdLoaded raises it again.
void MobAdsNetwork::Update() {
  if (!nativeAdLoaded) return;
  nativeAdLoaded = false;
  if (!nativeAd) return;
  std::shared_ptr<engine::Texture> iconTexture = nativeAd->GetIconTexture();
  std::shared_ptr<engine::Texture> choicesTexture = nativeAd->GetAdChoicesLogoTexture();
  const std::string headline = nativeAd->GetHeadlineText();
  const std::string callToAction = nativeAd->GetCallToActionText();
  const std::string advertiser = nativeAd->GetAdvertiserText();

  // Both helpers skip an object that is not assigned or lacks the component, so a panel without,
  // say, an advertiser line still shows the rest.
  auto setTexture = [](engine::GameObject* go, std::shared_ptr<engine::Texture> texture) {
    if (engine::RawImage* image = go ? go->GetComponent<engine::RawImage>() : nullptr) {
      image->SetTexture(std::move(texture));
    }
  };
  auto setText = [](engine::GameObject* go, const std::string& value) {
    if (engine::Text* text = go ? go->GetComponent<engine::Text>() : nullptr) text->SetText(value);
  };
  setTexture(adIcon, iconTexture);
  setTexture(adChoices, choicesTexture);
  setText(adHeadline, headline);
  setText(adAdvertiser, advertiser);
  setText(adCallToAction, callToAction);

  // Tells the ad which scene object carries which of its parts, after those objects have received
  // their content.
  nativeAd->RegisterIconImageGameObject(adIcon);
  nativeAd->RegisterAdChoicesLogoGameObject(adChoices);
  nativeAd->RegisterHeadlineTextGameObject(adHeadline);
  nativeAd->RegisterCallToActionGameObject(adCallToAction);
  nativeAd->RegisterAdvertiserTextGameObject(adAdvertiser);

  // Activated last, so that the panel does not appear with the content of an earlier ad or with
  // none.
  if (adNativePanel) adNativePanel->SetActive(true);
}

void MobAdsNetwork::ShowNativeAd() {
  Record("ShowNativeAd");
  // This switches the canvas alone. The panel on it is activated by Update, so calling this before
  // an ad has loaded shows no panel yet, and the ad appears when it arrives.
  if (nativeAdCanvas) nativeAdCanvas->SetEnabled(true);
}

void MobAdsNetwork::HideNativeAd() {
  Record("HideNativeAd");
  // The panel and its content stay as they are behind the disabled canvas, so the next
  // ShowNativeAd brings the same ad back without a new request.
  if (nativeAdCanvas) nativeAdCanvas->SetEnabled(false);
}

}  // namespace game
