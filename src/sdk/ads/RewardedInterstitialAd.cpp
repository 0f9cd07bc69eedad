/*
 * Loads a rewarded interstitial through a single callback instead of load events, then reports its
 * showing through events and a reward callback given for that show.
 */
#include "sdk/ads/RewardedInterstitialAd.h"

namespace sdk::ads {

RewardedInterstitialAd::RewardedInterstitialAd(AdNetwork& network, std::string adUnit)
    : AdObject(network, "rewarded_interstitial", std::move(adUnit)) {}

void RewardedInterstitialAd::Load(AdNetwork& network, std::string adUnit, const AdRequest&,
                                  LoadCallback done) {
  auto ad = std::make_shared<RewardedInterstitialAd>(network, std::move(adUnit));
  // The callback holds its own reference to the advertisement, because Load returns nothing the
  // caller could keep it alive with.
  ad->StartLoad([ad, done = std::move(done)](const AdError* error) {
    if (!done) return;
    if (error) {
      done(nullptr, error);
    } else {
      done(ad, nullptr);
    }
  });
}

void RewardedInterstitialAd::Show(std::function<void(const Reward&)> onReward) {
  StartShow({.opened =
                 [this] {
                   // Listeners hear presented before paid, and the trace line comes between the
                   // two.
                   presented.Raise();
                   Trace("paid");
                   paid.Raise(AdValue{});
                 },
             .reward =
                 [onReward = std::move(onReward)] {
                   // An empty callback is allowed; the reward then goes unreported.
                   if (onReward) onReward(Reward{});
                 },
             .closed = [this] { dismissed.Raise(); },
             .failed = [this](const AdError& e) { failedToPresent.Raise(e); }});
}

}  // namespace sdk::ads
