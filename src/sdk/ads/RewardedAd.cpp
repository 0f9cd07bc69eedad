/*
 * Passes the base class's load and show outcomes on as events, adding a reward step that the plain
 * interstitial lacks.
 */
#include "sdk/ads/RewardedAd.h"

namespace sdk::ads {

RewardedAd::RewardedAd(AdNetwork& network, std::string adUnit)
    : AdObject(network, "rewarded", std::move(adUnit)) {}

std::shared_ptr<RewardedAd> RewardedAd::Create(AdNetwork& network, std::string adUnit) {
  return std::make_shared<RewardedAd>(network, std::move(adUnit));
}

void RewardedAd::LoadAd(const AdRequest&) {
  // The callback is told of success by a null error.
  StartLoad([this](const AdError* error) {
    if (error) {
      failedToLoad.Raise(*error);
    } else {
      loaded.Raise();
    }
  });
}

void RewardedAd::Show() {
  // The reward event carries a default Reward, and closed is raised separately, so listeners must
  // not take closing as proof of a reward.
  StartShow({.opened = [this] { opening.Raise(); },
             .reward = [this] { userEarnedReward.Raise(Reward{}); },
             .closed = [this] { closed.Raise(); },
             .failed = [this](const AdError& e) { failedToShow.Raise(e); }});
}

}  // namespace sdk::ads
