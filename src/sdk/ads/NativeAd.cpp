/*
 * Loads native advertisements and records which game objects display their parts. A loader's
 * successful load creates a NativeAd, which draws its two textures once in its constructor and
 * travels to the game inside the loaded event. The game then registers its objects with that
 * advertisement, and each accepted call is stored and traced under the advertisement's response
 * id. A loader built without the native format takes a separate path that ends in a failure event.
 */
#include "sdk/ads/NativeAd.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/render/Texture.h"

namespace sdk::ads {

namespace {

/// Response ids count up for the process, so two advertisements never share one.
std::atomic<uint64_t> nextResponse{1};

/// The icon: a teal square with a lighter diamond and a dark centre dot, no lettering.
std::shared_ptr<engine::Texture> DrawIcon() {
  constexpr int kSize = 64;
  auto tex = std::make_shared<engine::Texture>(kSize, kSize, glm::vec4(0.12f, 0.55f, 0.58f, 1.0f));
  // The centre falls between pixels, at 31.5, so the four middle pixels share the smallest
  // distance, 0.5 + 0.5 = 1, and the pattern is symmetric. Distances 0 to 5 give the dot, 6 to 23
  // the diamond, 24 to 26 its rim, and from 27 on the background stays.
  const float c = (kSize - 1) / 2.0f;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const float d = std::abs(x - c) + std::abs(y - c);  // diamond distance
      if (d < 6.0f) {
        tex->SetPixel(x, y, {0.08f, 0.16f, 0.2f, 1.0f});
      } else if (d < 24.0f) {
        tex->SetPixel(x, y, {0.85f, 0.93f, 0.9f, 1.0f});
      } else if (d < 27.0f) {
        tex->SetPixel(x, y, {0.95f, 0.75f, 0.3f, 1.0f});
      }
    }
  }
  tex->wrap = engine::WrapMode::Clamp;
  tex->Apply();
  return tex;
}

/// The AdChoices logo: a light triangle pointing right on a clear ground, with a dark "i" mark
/// (a dot over a bar) drawn as pixels.
std::shared_ptr<engine::Texture> DrawAdChoices() {
  constexpr int kSize = 16;
  auto tex = std::make_shared<engine::Texture>(kSize, kSize, glm::vec4(0.0f));
  for (int y = 0; y < kSize; ++y) {
    // Row 0 gives 0 and so one pixel, row 7 gives min(7, 8) = 7 and so pixels 0 to 14, and row 15
    // is back to one pixel.
    const int halfSpan = std::min(y, kSize - 1 - y);  // widest in the middle row
    for (int x = 0; x <= halfSpan * 2 && x < kSize; ++x) {
      tex->SetPixel(x, y, {0.55f, 0.8f, 0.95f, 1.0f});
    }
  }
  const glm::vec4 mark(0.05f, 0.2f, 0.35f, 1.0f);
  // Column 5 lies inside the triangle in all these rows; row 9 is left light to part the bar from
  // the dot.
  for (int y = 4; y <= 8; ++y) tex->SetPixel(5, y, mark);  // the bar
  tex->SetPixel(5, 10, mark);                              // the dot
  // Point filtering keeps the one-pixel mark sharp when the logo is scaled.
  tex->filter = engine::FilterMode::Point;
  tex->wrap = engine::WrapMode::Clamp;
  tex->Apply();
  return tex;
}

}  // namespace

const char* NativeAssetName(NativeAsset asset) {
  switch (asset) {
    case NativeAsset::IconImage: return "icon";
    case NativeAsset::AdChoicesLogo: return "ad_choices";
    case NativeAsset::Headline: return "headline";
    case NativeAsset::CallToAction: return "call_to_action";
    case NativeAsset::Advertiser: return "advertiser";
  }
  // Reached only by a value outside the enumerators.
  return "icon";
}

NativeAd::NativeAd(std::weak_ptr<detail::NetworkCore> core, std::string adUnit,
                   std::string responseId)
    : core_(std::move(core)),
      adUnit_(std::move(adUnit)),
      responseId_(std::move(responseId)),
      icon_(DrawIcon()),
      adChoices_(DrawAdChoices()) {}

bool NativeAd::Register(NativeAsset asset, engine::GameObject* object) {
  if (!object) return false;
  // The name is copied, so the record stays valid after the object is gone. Registering a part
  // again appends a second entry and keeps the first.
  registrations_.push_back({asset, object->name()});
  // The advertisement holds the network core weakly and can outlive it; the registration then
  // still counts but leaves no trace line.
  if (auto core = core_.lock()) {
    core->Trace("native", "register",
                {{"unit", adUnit_},
                 {"asset", NativeAssetName(asset)},
                 {"object", object->name()},
                 {"response", responseId_}});
  }
  return true;
}

bool NativeAd::RegisterIconImageGameObject(engine::GameObject* object) {
  return Register(NativeAsset::IconImage, object);
}
bool NativeAd::RegisterAdChoicesLogoGameObject(engine::GameObject* object) {
  return Register(NativeAsset::AdChoicesLogo, object);
}
bool NativeAd::RegisterHeadlineTextGameObject(engine::GameObject* object) {
  return Register(NativeAsset::Headline, object);
}
bool NativeAd::RegisterCallToActionGameObject(engine::GameObject* object) {
  return Register(NativeAsset::CallToAction, object);
}
bool NativeAd::RegisterAdvertiserTextGameObject(engine::GameObject* object) {
  return Register(NativeAsset::Advertiser, object);
}

std::shared_ptr<AdLoader> AdLoader::Builder::Build() const {
  // Each call makes a separate loader, so one builder can serve several. The network is held by
  // pointer and must still exist here.
  return std::make_shared<AdLoader>(*network_, adUnit_, native_);
}

AdLoader::AdLoader(AdNetwork& network, std::string adUnit, bool native)
    : AdObject(network, "native", std::move(adUnit)), native_(native) {}

void AdLoader::LoadAd(const AdRequest&) {
  if (!native_) {
    // Nothing to load: answer like any load, after the load time, with the failure.
    CancelPending();
    Trace("load");
    After(AdTimings::kLoadSeconds, [this] {
      const AdError error{AdErrorCode::Internal, "No ad format requested."};
      Trace("failed", {{"error", error.message}});
      onAdFailedToLoad.Raise(error);
    });
    return;
  }
  StartLoad([this](const AdError* error) {
    if (error) {
      onAdFailedToLoad.Raise(*error);
      return;
    }
    // The id is taken only on success, so failed loads leave no gaps: the first two advertisements
    // are "native-1" and "native-2", whichever loaders asked for them.
    auto ad =
        std::make_shared<NativeAd>(core_, adUnit_, "native-" + std::to_string(nextResponse++));
    onNativeAdLoaded.Raise(NativeAdEventArgs{std::move(ad)});
  });
}

}  // namespace sdk::ads
