#pragma once

#include <functional>
#include <memory>
#include <string>

#include "sdk/ads/AdNetwork.h"

namespace sdk::ads {

/// The advertisement shown when the app comes to the front, loaded through Load. Trace format
/// "app_open": `load`, `loaded`, `failed`, `show`, `opened`, `impression`, `closed`,
/// `show_failed`, `destroy`.
class AppOpenAd final : public AdObject {
 public:
  /// Exactly one of the two arguments is set.
  using LoadCallback = std::function<void(std::shared_ptr<AppOpenAd>, const AdError*)>;
  static void Load(AdNetwork& network, std::string adUnit, ScreenOrientation orientation,
                   const AdRequest& request, LoadCallback done);

  /// Events presented and impressionRecorded at the next poll, dismissed after kShowSeconds;
  /// failedToPresent when it cannot show.
  void Show();
  bool canShow() const { return loaded_ && !destroyed_; }

  AdEvent<> dismissed;
  AdEvent<const AdError&> failedToPresent;
  AdEvent<> presented;
  AdEvent<> impressionRecorded;

  AppOpenAd(AdNetwork& network, std::string adUnit);
};

}  // namespace sdk::ads
