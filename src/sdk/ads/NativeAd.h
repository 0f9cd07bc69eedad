#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sdk/ads/AdNetwork.h"

namespace engine {
class GameObject;
class Texture;
}  // namespace engine

namespace sdk::ads {

/// The parts of a native advertisement the game lays out itself, in the order of the
/// registration calls.
enum class NativeAsset { IconImage, AdChoicesLogo, Headline, CallToAction, Advertiser };
/// "icon", "ad_choices", "headline", "call_to_action", "advertiser".
const char* NativeAssetName(NativeAsset asset);

/// One native advertisement: the icon and AdChoices logo textures (drawn by the network) and
/// the headline, call-to-action and advertiser texts. The game shows them in objects of its own
/// and registers those objects, so the network knows where each part is on screen. Every
/// successful load gives a new advertisement with its own `responseId` ("native-1", ...).
class NativeAd {
 public:
  /// A registration call: which part, and the object that shows it (its name at the call).
  struct Registration {
    NativeAsset asset;
    std::string objectName;
  };

  NativeAd(std::weak_ptr<detail::NetworkCore> core, std::string adUnit, std::string responseId);

  /// A 64x64 coloured square with a diamond pattern; the same texture on every call.
  std::shared_ptr<engine::Texture> GetIconTexture() const { return icon_; }
  /// A 16x16 light triangle with an "i" mark; the same texture on every call.
  std::shared_ptr<engine::Texture> GetAdChoicesLogoTexture() const { return adChoices_; }
  std::string GetHeadlineText() const { return "Sample headline"; }
  std::string GetCallToActionText() const { return "Install"; }
  std::string GetAdvertiserText() const { return "Sample advertiser"; }

  /// Register the object showing each part; each call is recorded and traced as `native`
  /// `register` with `asset`, `object` and `response`. A null object is refused (false,
  /// nothing recorded).
  bool RegisterIconImageGameObject(engine::GameObject* object);
  bool RegisterAdChoicesLogoGameObject(engine::GameObject* object);
  bool RegisterHeadlineTextGameObject(engine::GameObject* object);
  bool RegisterCallToActionGameObject(engine::GameObject* object);
  bool RegisterAdvertiserTextGameObject(engine::GameObject* object);

  const std::string& adUnit() const { return adUnit_; }
  const std::string& responseId() const { return responseId_; }
  /// Every registration call that was accepted, in call order.
  const std::vector<Registration>& registrations() const { return registrations_; }

 private:
  bool Register(NativeAsset asset, engine::GameObject* object);

  std::weak_ptr<detail::NetworkCore> core_;
  std::string adUnit_;
  std::string responseId_;
  std::shared_ptr<engine::Texture> icon_;
  std::shared_ptr<engine::Texture> adChoices_;
  std::vector<Registration> registrations_;
};

/// The event argument of a loaded native advertisement.
struct NativeAdEventArgs {
  std::shared_ptr<NativeAd> nativeAd;
};

/// Loads native advertisements for one ad unit. Built with Builder(...).ForNativeAd().Build();
/// each LoadAd answers once, after the profile's load time, with `onNativeAdLoaded` (a new
/// advertisement) or `onAdFailedToLoad` ("No fill." under `nofill`, "Network error." offline).
/// A new LoadAd replaces one pending. The network keeps the loader alive until its events: the
/// game may drop it right after LoadAd. Trace format "native": `load`, `loaded`, `failed`, and
/// the advertisement's `register` lines.
class AdLoader final : public AdObject {
 public:
  class Builder {
   public:
    Builder(AdNetwork& network, std::string adUnit)
        : network_(&network), adUnit_(std::move(adUnit)) {}
    /// Restricts the loader to native advertisements (the only kind this network offers).
    Builder& ForNativeAd() {
      native_ = true;
      return *this;
    }
    /// The loader; a loader built without ForNativeAd fails every load ("No ad format
    /// requested.").
    std::shared_ptr<AdLoader> Build() const;

   private:
    AdNetwork* network_;
    std::string adUnit_;
    bool native_ = false;
  };

  void LoadAd(const AdRequest& request);
  bool forNativeAd() const { return native_; }

  AdEvent<const NativeAdEventArgs&> onNativeAdLoaded;
  AdEvent<const AdError&> onAdFailedToLoad;

  AdLoader(AdNetwork& network, std::string adUnit, bool native);

 private:
  bool native_;
};

}  // namespace sdk::ads
