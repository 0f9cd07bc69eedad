/*
 * Keeps a banner's on-screen state and turns its changes into trace lines and events. LoadAd
 * starts a load, Show and Hide record the wish, and onScreen combines both with the destroyed
 * flag, so placement, taps and tracing follow one test. Create also enters the view among the
 * core's drawables, which the constructor does not do.
 */
#include "sdk/ads/BannerView.h"

namespace sdk::ads {

BannerView::BannerView(AdNetwork& network, std::string adUnit, AdSize size, AdPosition position)
    : AdObject(network, "banner", std::move(adUnit)), size_(size), position_(position) {
  traceFields_.Set("position", AdPositionName(position));
}

std::shared_ptr<BannerView> BannerView::Create(AdNetwork& network, std::string adUnit, AdSize size,
                                               AdPosition position) {
  auto view = std::make_shared<BannerView>(network, std::move(adUnit), size, position);
  network.core()->drawables.push_back(view);
  return view;
}

bool BannerView::ScreenRect(int screenWidth, int screenHeight, glm::vec4* rect) const {
  // *rect is left untouched when this returns false. Otherwise it holds left, bottom, right, top
  // with y counted upwards: a smart banner at Top on 1080x1920 gives {0, 1870, 1080, 1920}.
  if (!onScreen()) return false;
  const float w = static_cast<float>(Width(screenWidth));
  const float h = static_cast<float>(Height());
  if (position_ == AdPosition::Top) {
    *rect = {0.0f, screenHeight - h, w, static_cast<float>(screenHeight)};
  } else {
    *rect = {0.0f, 0.0f, w, h};
  }
  return true;
}

int BannerView::Width(int screenWidth) const {
  return size_ == AdSize::SmartBanner ? screenWidth : 300;
}

int BannerView::Height() const {
  return size_ == AdSize::SmartBanner ? 50 : 250;
}

void BannerView::LoadAd(const AdRequest&) {
  if (destroyed_) return;
  const bool wasOnScreen = onScreen();
  StartLoad([this](const AdError* error) {
    if (error) {
      failedToLoad.Raise(*error);
      return;
    }
    // wantVisible_ outlives a reload, so a banner shown earlier comes back without another Show.
    if (onScreen()) Trace("show");
    loaded.Raise();
  });
  if (wasOnScreen) Trace("hide");
}

void BannerView::SetVisible(bool want) {
  if (destroyed_) return;
  const bool before = onScreen();
  wantVisible_ = want;
  if (onScreen() != before) Trace(onScreen() ? "show" : "hide");
}

void BannerView::Show() {
  SetVisible(true);
}
void BannerView::Hide() {
  SetVisible(false);
}

void BannerView::Destroy() {
  // Traced before the base call, because onScreen is false once destroyed_ is set.
  if (!destroyed_ && onScreen()) Trace("hide");
  AdObject::Destroy();
}

void BannerView::Click() {
  if (!onScreen()) return;
  After(0.0, [this] {
    Trace("opened");
    opened.Raise();
  });
  After(AdTimings::kShowSeconds, [this] {
    Trace("closed");
    closed.Raise();
  });
}

}  // namespace sdk::ads
