#pragma once

#include <functional>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace game {

/// The advertisement manager the screens call, one for the launch: the first one created is
/// published in `instance` and survives scene loads; a later copy (a scene loaded again brings
/// one) destroys its own object at once. Every call is written to the trace as `ads` with the
/// call's name. The formats themselves (loading, showing, the events of the network) come with
/// the ad network; until then a banner or interstitial call only records the request, and
/// ShowRewardedAd has no loaded advertisement to show, so it runs `fail` before it returns.
class MobAdsNetwork final : public engine::Behaviour {
 public:
  static engine::Ref<MobAdsNetwork> instance;

  /// The game's store package name; RateUs opens "market://details?id=" followed by it.
  std::string PackageName;

  void Awake() override;
  void Reflect(engine::Reflector& r) override;

  void InitializeAds();
  void ShowBanner();
  void HideBanner();
  void ShowCustomBanner();
  void HideCustomBanner();
  void ShowInterstitial();
  /// `success` when the user has earned the reward; `fail` when no loaded rewarded
  /// advertisement is held at the call (before returning) or showing fails.
  void ShowRewardedAd(std::function<void()> success, std::function<void()> fail);
  void RateUs();

  bool bannerRequested() const { return bannerShown_; }
  bool customBannerRequested() const { return customBannerShown_; }

 private:
  void Record(const char* call);
  bool bannerShown_ = false;
  bool customBannerShown_ = false;
};

}  // namespace game
