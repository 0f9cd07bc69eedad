#pragma once

#include <memory>
#include <string>

#include "sdk/ads/AdNetwork.h"

namespace sdk::ads {

/// A rewarded full-screen advertisement for one ad unit. After a show the user has earned the
/// reward, reported before the closing (NoReward profile: closed without it). Trace format
/// "rewarded": `load`, `loaded`, `failed`, `show`, `opened`, `reward`, `closed`, `show_failed`.
class RewardedAd final : public AdObject {
 public:
  static std::shared_ptr<RewardedAd> Create(AdNetwork& network, std::string adUnit);

  void LoadAd(const AdRequest& request);
  bool IsLoaded() const { return loaded_ && !destroyed_; }
  /// Events opening, then userEarnedReward and closed kShowSeconds later; failedToShow (at the
  /// next poll) when it cannot show.
  void Show();

  AdEvent<> loaded;
  AdEvent<const LoadAdError&> failedToLoad;
  AdEvent<> opening;
  AdEvent<const AdError&> failedToShow;
  AdEvent<const Reward&> userEarnedReward;
  AdEvent<> closed;

  RewardedAd(AdNetwork& network, std::string adUnit);
};

}  // namespace sdk::ads
