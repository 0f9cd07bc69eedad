#include "game/core/MobAdsNetwork.h"

#include "engine/core/Engine.h"
#include "engine/scene/Reflect.h"

namespace game {

engine::Ref<MobAdsNetwork> MobAdsNetwork::instance;

void MobAdsNetwork::Awake() {
  if (instance && instance.get() != this) {
    engine().Destroy(&gameObject());
    return;
  }
  instance = this;
  engine().DontDestroyOnLoad(&gameObject());
}

void MobAdsNetwork::Reflect(engine::Reflector& r) {
  r.Field("PackageName", PackageName);
  r.Operation("InitializeAds", this, &MobAdsNetwork::InitializeAds);
  r.Operation("ShowBanner", this, &MobAdsNetwork::ShowBanner);
  r.Operation("HideBanner", this, &MobAdsNetwork::HideBanner);
  r.Operation("ShowCustomBanner", this, &MobAdsNetwork::ShowCustomBanner);
  r.Operation("HideCustomBanner", this, &MobAdsNetwork::HideCustomBanner);
  r.Operation("ShowInterstitial", this, &MobAdsNetwork::ShowInterstitial);
  r.Operation("RateUs", this, &MobAdsNetwork::RateUs);
}

void MobAdsNetwork::Record(const char* call) {
  if (engine().trace().enabled()) engine().trace().Write("ads", {{"call", call}});
}

void MobAdsNetwork::InitializeAds() { Record("InitializeAds"); }

void MobAdsNetwork::ShowBanner() {
  Record("ShowBanner");
  bannerShown_ = true;
}

void MobAdsNetwork::HideBanner() {
  Record("HideBanner");
  bannerShown_ = false;
}

void MobAdsNetwork::ShowCustomBanner() {
  Record("ShowCustomBanner");
  customBannerShown_ = true;
}

void MobAdsNetwork::HideCustomBanner() {
  Record("HideCustomBanner");
  customBannerShown_ = false;
}

void MobAdsNetwork::ShowInterstitial() { Record("ShowInterstitial"); }

void MobAdsNetwork::ShowRewardedAd(std::function<void()> success, std::function<void()> fail) {
  Record("ShowRewardedAd");
  (void)success;  // no rewarded advertisement is ever loaded in this build
  if (fail) fail();
}

void MobAdsNetwork::RateUs() {
  Record("RateUs");
  engine().OpenURL("market://details?id=" + PackageName);
}

}  // namespace game
