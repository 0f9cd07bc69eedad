#include "game/ads/CrossPromotion.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <string_view>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/net/Web.h"
#include "engine/render/Texture.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

namespace game {

namespace {

constexpr int kLongestWait = 10;
/// The screen shows a handful of icons; a longer list is cut here, with one log line.
constexpr size_t kMaxEntries = 32;
/// What a list and an icon may weigh on the wire.
constexpr size_t kMaxListBytes = size_t{1} << 20;
constexpr size_t kMaxIconBytes = size_t{4} << 20;
/// An icon is shown a few hundred pixels wide at most; a larger picture is refused unread.
constexpr int kMaxIconSide = 1024;

/// `text` made safe to append to a URL's query: letters, digits and "-._~" as they are, every
/// other byte percent-encoded, so a name from the list cannot change where the address leads.
std::string QueryEscape(const std::string& text) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  // The byte is taken as unsigned so that values above 127 are valid for isalnum and for indexing
  // kHex. A space, 0x20, becomes "%20".
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

template <class T>
bool Read(const nlohmann::json& j, const char* key, T& out) {
  auto it = j.find(key);
  if (it == j.end()) return true;  // a missing key leaves the default
  if constexpr (std::is_same_v<T, int>) {
    // A number outside int (2.2e39, 1e10) or with a fraction is not an id: the entry is refused
    // like one of the wrong type, never converted.
    if (!it->is_number()) return false;
    const double v = it->get<double>();
    if (!(v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) ||
        v != std::floor(v)) {
      return false;
    }
    out = static_cast<int>(v);
    return true;
  }
  try {
    out = it->get<T>();
    return true;
  } catch (const nlohmann::json::exception&) {
    return false;
  }
}

}  // namespace

std::unique_ptr<IconAd> IconAd::CreateIconFromJSON(const std::string& jsonString) {
  // With exceptions off, malformed text gives a discarded value, which is not an object, so the
  // next test covers it along with arrays and plain values.
  const nlohmann::json j = nlohmann::json::parse(jsonString, nullptr, /*allow_exceptions=*/false);
  if (!j.is_object()) return nullptr;
  auto ad = std::make_unique<IconAd>();
  if (!Read(j, "id", ad->id) || !Read(j, "bundle_id", ad->bundle_id) ||
      !Read(j, "image_url", ad->image_url) || !Read(j, "active", ad->active) ||
      !Read(j, "image_link", ad->image_link) || !Read(j, "hit_link", ad->hit_link)) {
    return nullptr;
  }
  return ad;
}

void IconAd::CallIcon(engine::Engine& engine, const std::string& storePageUrl) const {
  engine.OpenURL(storePageUrl + QueryEscape(bundle_id));
  if (!engine::IsWebAddress(hit_link)) {
    engine.log().Warning("promotion: tracking link '" + hit_link.substr(0, 80) +
                         "' is not an http or https address; not called");
    return;
  }
  engine::Web::Of(engine).Get(hit_link, kMaxListBytes);  // its answer is not read
}

// ---- the fetcher -------------------------------------------------------------------------------

engine::Ref<ServerIconAD> ServerIconAD::serverAdInstance;

void ServerIconAD::Reflect(engine::Reflector& r) {
  r.Field("fetchURL", fetchURL);
  r.Field("storePageUrl", storePageUrl);
  r.Field("iconsPlacements", iconsPlacements);
  r.Operation("EnableMenuIconAd", this, &ServerIconAD::EnableMenuIconAd);
  r.Operation("DisableMenuIconAd", this, &ServerIconAD::DisableMenuIconAd);
  r.Operation("EnablePopupIconAd", this, &ServerIconAD::EnablePopupIconAd);
  r.Operation("DisablePopupIconAd", this, &ServerIconAD::DisablePopupIconAd);
}

void ServerIconAD::Awake() {
  // When a scene brings a second copy, that copy destroys its whole object. The first keeps its
  // list, and the list is not requested again.
  if (serverAdInstance && serverAdInstance.get() != this) {
    engine().Destroy(&gameObject());
    return;
  }
  serverAdInstance = this;
  engine().DontDestroyOnLoad(&gameObject());
  // A build without a promotion server has nothing to fetch.
  if (!fetchURL.empty()) StartCoroutine(GetRequest(fetchURL));
}

engine::Routine ServerIconAD::GetRequest(std::string uri) {
  // Offline, and after a failed answer, wait a little longer each time (1 s up to 10 s):
  // asking again at once after an error would only hammer the server.
  if (engine().internetReachability() != engine::NetworkReachability::NotReachable) {
    auto request = engine::Web::Of(engine()).Get(uri, kMaxListBytes);
    // A named wait: GCC 12 destroys a lambda inside a co_await's temporary twice.
    engine::WaitUntil answered{[request] { return request->done; }};
    co_await answered;
    if (request->ok()) {
      if (!ParseList(request->body)) co_return;  // an unreadable list: no icons this run
      for (const auto& ad : fetchedAds) StartCoroutine(GetTextureForAds(ad));
      adsFetched = true;
      co_return;
    }
  }
  co_await engine::WaitForSeconds{static_cast<float>(waitTime)};
  if (waitTime < kLongestWait) ++waitTime;
  StartCoroutine(GetRequest(uri));
}

bool ServerIconAD::ParseList(const std::string& text) {
  size_t from = 0;
  for (;;) {
    const size_t close = text.find('}', from);
    if (close == std::string::npos) return true;  // the last piece (the closing bracket)
    if (fetchedAds.size() == kMaxEntries) {
      const auto rest =
          std::count(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(), '}');
      engine().log().Warning("promotion: the list has " + std::to_string(kMaxEntries + rest) +
                             " entries; the first " + std::to_string(kMaxEntries) + " are kept");
      return true;
    }
    std::string piece = text.substr(from, close - from);
    from = close + 1;
    if (!piece.empty()) piece.erase(0, 1);  // the "[" or "," in front of the object
    std::unique_ptr<IconAd> ad = IconAd::CreateIconFromJSON(piece + "}");
    if (!ad) return false;
    fetchedAds.push_back(std::move(ad));
  }
}

engine::Routine ServerIconAD::GetTextureForAds(std::shared_ptr<IconAd> ad) {
  auto request = engine::Web::Of(engine()).Get(ad->image_link, kMaxIconBytes);
  engine::WaitUntil answered{[request] { return request->done; }};
  co_await answered;
  if (!request->ok()) co_return;
  std::string error;
  std::shared_ptr<engine::Texture> icon =
      engine::Texture::Decode(reinterpret_cast<const uint8_t*>(request->body.data()),
                              request->body.size(), &error, kMaxIconSide);
  request->body = std::string();  // the file is not needed once decoded
  if (!icon) {
    engine().log().Warning("promotion: icon of entry " + std::to_string(ad->id) +
                           " refused: " + error);
    co_return;
  }
  icon->Apply();
  ad->myTexture = icon;
  ad->spriteRunTime = engine::Sprite::Create(
      icon, {0, 0, static_cast<float>(icon->width()), static_cast<float>(icon->height())},
      {0.5f, 0.5f}, 100.0f);
  ad->ready = true;
}

void ServerIconAD::SetPlacement(size_t index, bool active) {
  // A missing or empty placement is ignored, so a scene may fill in fewer than the three used
  // below.
  if (index < iconsPlacements.size() && iconsPlacements[index]) {
    iconsPlacements[index]->SetActive(active);
  }
}

void ServerIconAD::EnableMenuIconAd() {
  // The order of iconsPlacements matters: entries 0 and 1 belong to the menu and entry 2 to the
  // popup.
  SetPlacement(0, true);
  SetPlacement(1, true);
}

void ServerIconAD::DisableMenuIconAd() {
  SetPlacement(0, false);
  SetPlacement(1, false);
}

void ServerIconAD::EnablePopupIconAd() {
  SetPlacement(2, true);
}

void ServerIconAD::DisablePopupIconAd() {
  SetPlacement(2, false);
}

// ---- a slot
// --------------------------------------------------------------------------------------

void TSIconAds::Reflect(engine::Reflector& r) {
  r.Field("indexOfAd", indexOfAd);
}

void TSIconAds::OnEnable() {
  if (showingAd) return;
  if (auto* image = gameObject().GetComponent<engine::Image>()) image->SetEnabled(false);
  if (auto* button = gameObject().GetComponent<engine::Button>()) button->SetEnabled(false);
  // The caption under the slot waits for its icon too: a "MORE GAMES" under an empty place
  // reads as a broken screen. ShowAdIcon shows it with the icon.
  if (transform().childCount() > 0) transform().GetChild(0)->gameObject().SetActive(false);
  StartCoroutine(CheckForIconAd());
}

engine::Routine TSIconAds::CheckForIconAd() {
  StartCoroutine(WaitForAdsToBeFetched());
  // The check started above looks after half a second, so its outcome is known when this
  // one-second wait ends. Rounds repeat until an icon is shown.
  co_await engine::WaitForSeconds{1.0f};
  if (!showingAd) StartCoroutine(CheckForIconAd());
}

engine::Routine TSIconAds::WaitForAdsToBeFetched() {
  co_await engine::WaitForSeconds{0.5f};
  ServerIconAD* fetcher = ServerIconAD::serverAdInstance.get();
  if (!fetcher || !fetcher->adsFetched || fetcher->fetchedAds.empty()) co_return;
  for (size_t i = 0; i < fetcher->fetchedAds.size(); ++i) {
    const IconAd& ad = *fetcher->fetchedAds[i];
    // The loop does not stop at a match, so if several entries share the index, the last one ends
    // up shown.
    if (ad.id == indexOfAd && ad.active && ad.ready) {
      tempIndex = static_cast<int>(i);
      ShowAdIcon();
    }
  }
}

void TSIconAds::ShowAdIcon() {
  ServerIconAD* fetcher = ServerIconAD::serverAdInstance.get();
  if (!fetcher || tempIndex < 0 || static_cast<size_t>(tempIndex) >= fetcher->fetchedAds.size()) {
    return;
  }
  const IconAd& ad = *fetcher->fetchedAds[static_cast<size_t>(tempIndex)];
  if (!ad.ready) return;
  // ShowAdIcon can run more than once for a slot, and this keeps the click listener from being
  // added twice, which would open the page twice per click.
  const bool first = !showingAd;
  showingAd = true;
  if (auto* image = gameObject().GetComponent<engine::Image>()) {
    image->sprite = {"promoted", ad.spriteRunTime};
    image->SetEnabled(true);
  }
  if (auto* button = gameObject().GetComponent<engine::Button>()) {
    if (first) {
      // The listener holds a Ref instead of `this`, so a click after the slot is gone does
      // nothing.
      engine::Ref<TSIconAds> self(this);
      button->onClick.AddListener([self] {
        if (TSIconAds* slot = self.get()) slot->onclick();
      });
    }
    button->SetEnabled(true);
  }
  if (transform().childCount() > 0) transform().GetChild(0)->gameObject().SetActive(true);
}

void TSIconAds::onclick() {
  if (!showingAd) return;
  ServerIconAD* fetcher = ServerIconAD::serverAdInstance.get();
  // tempIndex is not negative here, because showingAd is set only after ShowAdIcon has checked its
  // range. The upper bound is tested again against the current fetcher's list.
  if (!fetcher || static_cast<size_t>(tempIndex) >= fetcher->fetchedAds.size()) return;
  fetcher->fetchedAds[static_cast<size_t>(tempIndex)]->CallIcon(engine(), fetcher->storePageUrl);
}

}  // namespace game
