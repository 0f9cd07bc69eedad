#pragma once

#include <memory>
#include <string>

#include "sdk/ads/AdNetwork.h"

namespace sdk::ads {

/// A banner in a fixed place on screen. It is on screen while it has loaded and was last asked
/// to show: a new view is hidden until Show, so a view hidden before its load never appears
/// (Show or Hide before the load only record the wish). Showing a view that failed to load is
/// harmless and shows nothing. Trace: `load`, `loaded`, `failed`, `show` (appears on screen),
/// `hide` (leaves it), `opened`, `closed`, `destroy`; format "banner" with `position`.
class BannerView final : public AdObject {
 public:
  static std::shared_ptr<BannerView> Create(AdNetwork& network, std::string adUnit, AdSize size,
                                            AdPosition position);

  /// Loads (again): a load pending is replaced. Events: loaded or failedToLoad.
  void LoadAd(const AdRequest& request);
  void Show();
  void Hide();
  /// Removes it from the screen and drops its pending events; later calls do nothing.
  void Destroy() override;
  /// The player taps the banner on screen: opened at the next poll, closed kShowSeconds later
  /// (the advertiser's page was looked at). Nothing when it is not on screen.
  void Click();

  bool isLoaded() const { return loaded_; }
  bool onScreen() const { return loaded_ && wantVisible_ && !destroyed_; }
  AdSize size() const { return size_; }
  AdPosition position() const { return position_; }
  /// Width and height in pixels on a screen `screenWidth` wide.
  int Width(int screenWidth) const;
  int Height() const;
  bool ScreenRect(int screenWidth, int screenHeight, glm::vec4* rect) const override;

  AdEvent<> loaded;
  AdEvent<const LoadAdError&> failedToLoad;
  AdEvent<> opened;
  AdEvent<> closed;

  BannerView(AdNetwork& network, std::string adUnit, AdSize size, AdPosition position);

 private:
  void SetVisible(bool want);
  AdSize size_;
  AdPosition position_;
  bool wantVisible_ = false;
};

}  // namespace sdk::ads
