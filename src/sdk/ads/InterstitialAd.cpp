/*
 * Reports the outcomes of the base class's load and show steps as this type's events, so a game
 * follows an interstitial by listening to them.
 */
#include "sdk/ads/InterstitialAd.h"

namespace sdk::ads {

InterstitialAd::InterstitialAd(AdNetwork& network, std::string adUnit)
    : AdObject(network, "interstitial", std::move(adUnit)) {}

std::shared_ptr<InterstitialAd> InterstitialAd::Create(AdNetwork& network, std::string adUnit) {
  return std::make_shared<InterstitialAd>(network, std::move(adUnit));
}

void InterstitialAd::LoadAd(const AdRequest&) {
  // A null error means the load succeeded.
  StartLoad([this](const AdError* error) {
    if (error) {
      failedToLoad.Raise(*error);
    } else {
      loaded.Raise();
    }
  });
}

void InterstitialAd::Show() {
  // No reward step is given: an interstitial ends with closed alone.
  StartShow({.opened = [this] { opening.Raise(); },
             .reward = nullptr,
             .closed = [this] { closed.Raise(); },
             .failed = [this](const AdError& e) { failedToShow.Raise(e); }});
}

}  // namespace sdk::ads
