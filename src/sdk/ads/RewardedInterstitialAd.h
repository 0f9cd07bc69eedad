#pragma once

#include <functional>
#include <memory>
#include <string>

#include "sdk/ads/AdNetwork.h"

namespace sdk::ads {

/// A rewarded interstitial: loaded through Load, which hands over the advertisement or an error.
/// Trace format "rewarded_interstitial": `load`, `loaded`, `failed`, `show`, `opened`, `paid`,
/// `reward`, `closed`, `show_failed`, `destroy`.
class RewardedInterstitialAd final : public AdObject {
 public:
  /// Exactly one of the two arguments is set.
  using LoadCallback = std::function<void(std::shared_ptr<RewardedInterstitialAd>, const AdError*)>;
  static void Load(AdNetwork& network, std::string adUnit, const AdRequest& request,
                   LoadCallback done);

  /// Events presented and paid at the next poll; after kShowSeconds `onReward` (unless the
  /// profile withholds it), then dismissed. failedToPresent when it cannot show.
  void Show(std::function<void(const Reward&)> onReward);
  bool canShow() const { return loaded_ && !destroyed_; }

  AdEvent<const AdError&> failedToPresent;
  AdEvent<> presented;
  AdEvent<> dismissed;
  AdEvent<const AdValue&> paid;

  RewardedInterstitialAd(AdNetwork& network, std::string adUnit);
};

}  // namespace sdk::ads
