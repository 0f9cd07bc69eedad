/*
 * Loads and shows the app-open format: Load hands the ad over only after a successful load, and
 * Show turns the base class's hooks into events.
 */
#include "sdk/ads/AppOpenAd.h"

namespace sdk::ads {

AppOpenAd::AppOpenAd(AdNetwork& network, std::string adUnit)
    : AdObject(network, "app_open", std::move(adUnit)) {}

void AppOpenAd::Load(AdNetwork& network, std::string adUnit, ScreenOrientation, const AdRequest&,
                     LoadCallback done) {
  auto ad = std::make_shared<AppOpenAd>(network, std::move(adUnit));
  // The callback owns the ad until delivery; after a failure the ad is released along with it.
  ad->StartLoad([ad, done = std::move(done)](const AdError* error) {
    if (!done) return;
    if (error) {
      done(nullptr, error);
    } else {
      done(ad, nullptr);
    }
  });
}

void AppOpenAd::Show() {
  StartShow({.opened =
                 [this] {
                   presented.Raise();
                   Trace("impression");
                   impressionRecorded.Raise();
                 },
             .reward = nullptr,
             .closed = [this] { dismissed.Raise(); },
             .failed = [this](const AdError& e) { failedToPresent.Raise(e); }});
}

}  // namespace sdk::ads
