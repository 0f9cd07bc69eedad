#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {
struct Sprite;
class Texture;
}  // namespace engine

namespace game {

/// One entry of the promoted-games list, read from one JSON object; the image fields are filled
/// once its icon has downloaded.
struct IconAd {
  int id = 0;
  std::string bundle_id;  // NOLINT(readability-identifier-naming): the list's own keys
  std::string image_url;  // NOLINT(readability-identifier-naming)
  bool active = false;
  std::string image_link;  // NOLINT(readability-identifier-naming)
  std::string hit_link;    // NOLINT(readability-identifier-naming)
  std::shared_ptr<engine::Texture> myTexture;
  bool ready = false;
  std::shared_ptr<engine::Sprite> spriteRunTime;

  /// Reads one flat JSON object; a key of the wrong type, or text that is not one object, is
  /// refused (null).
  static std::unique_ptr<IconAd> CreateIconFromJSON(const std::string& jsonString);
  /// Opens the promoted game's store page and tells its tracking address.
  void CallIcon(engine::Engine& engine, const std::string& storePageUrl) const;
};

/// The fetcher of the promoted games: the first one made survives every scene and fetches the
/// list at `fetchURL` once per run (waiting 1, 2, … up to 10 s between tries while offline or
/// failing; an empty address fetches nothing), then downloads each entry's icon. Icon slots read
/// it through serverAdInstance.
class ServerIconAD final : public engine::Behaviour {  // NOLINT(readability-identifier-naming)
 public:
  static engine::Ref<ServerIconAD> serverAdInstance;

  std::vector<std::shared_ptr<IconAd>> fetchedAds;
  bool adsFetched = false;
  int waitTime = 1;
  std::string fetchURL;
  /// Where a click leads: this prefix followed by the entry's bundle id.
  std::string storePageUrl = "https://play.google.com/store/apps/details?id=";
  /// [0], [1] the menu's icon places, [2] the popup's.
  std::vector<engine::Ref<engine::GameObject>> iconsPlacements;

  void Awake() override;
  void Reflect(engine::Reflector& r) override;

  void EnableMenuIconAd();
  void DisableMenuIconAd();
  void EnablePopupIconAd();
  void DisablePopupIconAd();
  /// Splits the list document into its objects (see docs/cross-promotion.md); false when one
  /// of them is refused, in which case nothing after it is kept.
  bool ParseList(const std::string& text);

 private:
  engine::Routine GetRequest(std::string uri);
  engine::Routine GetTextureForAds(std::shared_ptr<IconAd> ad);
  void SetPlacement(size_t index, bool active);
};

/// An icon slot on a button: hidden (its image and button off, its first child, the caption,
/// inactive) until the entry whose id is
/// `indexOfAd` is active and its icon ready, polled once a second; then it shows the icon for
/// the rest of its life, and a click opens the promoted game.
class TSIconAds final : public engine::Behaviour {  // NOLINT(readability-identifier-naming)
 public:
  int indexOfAd = 0;
  bool showingAd = false;

  void OnEnable() override;
  void Reflect(engine::Reflector& r) override;
  void ShowAdIcon();
  void onclick();  // NOLINT(readability-identifier-naming)

 private:
  engine::Routine CheckForIconAd();
  engine::Routine WaitForAdsToBeFetched();
  int tempIndex = 0;
};

}  // namespace game
