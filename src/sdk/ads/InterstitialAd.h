#pragma once

#include <memory>
#include <string>

#include "sdk/ads/AdNetwork.h"

namespace sdk::ads {

/// A full-screen advertisement for one ad unit: load, then show once. Trace format
/// "interstitial": `load`, `loaded`, `failed`, `show`, `opened`, `closed`, `show_failed`,
/// `destroy`.
class InterstitialAd final : public AdObject {
 public:
  static std::shared_ptr<InterstitialAd> Create(AdNetwork& network, std::string adUnit);

  void LoadAd(const AdRequest& request);
  /// True from the loaded event until it is shown.
  bool IsLoaded() const { return loaded_ && !destroyed_; }
  /// Events opening, then closed kShowSeconds later; failedToShow when it cannot show.
  void Show();

  AdEvent<> loaded;
  AdEvent<const LoadAdError&> failedToLoad;
  AdEvent<> opening;
  AdEvent<> closed;
  AdEvent<const AdError&> failedToShow;

  InterstitialAd(AdNetwork& network, std::string adUnit);
};

}  // namespace sdk::ads
