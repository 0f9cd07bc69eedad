// The ad manager's native advertisement panel, with the NativeAdCanvas prefab: requested at the
// initialisation's completion, filled and shown in the frame step (also at time scale 0), the
// later of two advertisements shown, the switch off, and the growing wait after failed loads.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "game/GameSetup.h"
#include "game/core/MobAdsNetwork.h"
#include "sdk/ads/AdNetwork.h"
#include "sdk/ads/NativeAd.h"
#include "support/TestSupport.h"
#include "support/TraceEvents.h"

namespace game {
namespace {

// Has to agree with the 60 frames a second that StepSeconds and StepUntilLogged count with.
constexpr double kFrame = 1.0 / 60.0;
// A path for At, which starts at the canvas wherever the prefab stood in the scene.
constexpr const char* kPanel = "NativeAdCanvas/NativeAdPanel";

/// The manager with only the native format switched on, its fields pointing into the prefab,
/// which is a root of the scene or a child of the manager's object.
std::string NativeScene(bool nativeAdUsed, bool withPanel, bool underManager) {
  // References are paths from the scene root, so every one of them needs the manager's name in
  // front when the prefab is its child.
  const std::string c = underManager ? "Ads/NativeAdCanvas" : "NativeAdCanvas";
  std::string fields = R"("PackageName": "com.test.game", "bannerUsed": false,
      "customBannerUsed": false, "intersitialUsed": false, "rewardedAdUsed": false,
      "rewardedInterstitialUsed": false, "appOpenAdUsed": false)";
  fields += R"(, "nativeAdCanvas": ")" + c + R"(", "adIcon": ")" + c +
            R"(/NativeAdPanel/Icon", "adChoices": ")" + c +
            R"(/NativeAdPanel/AdChoices", "adHeadline": ")" + c +
            R"(/NativeAdPanel/Headline", "adCallToAction": ")" + c +
            R"(/NativeAdPanel/CallToActionButton/CallToAction", "adAdvertiser": ")" + c +
            R"(/NativeAdPanel/Advertiser")";
  fields += std::string(R"(, "nativeAdUsed": )") + (nativeAdUsed ? "true" : "false");
  // Without this reference the panel object is still there with its texts and images wired; the
  // manager just has no panel to switch on.
  if (withPanel) fields += R"(, "adNativePanel": ")" + c + R"(/NativeAdPanel")";
  // The object's closing brace is left off so that a children list can be added; each of the two
  // returns below closes it in its own way.
  const std::string manager =
      R"({"name": "Ads", "components": [{"type": "MobAdsNetwork", )" + fields + "}]";
  const std::string prefab = R"({"prefab": "NativeAdCanvas"})";
  if (underManager) return R"({"objects": [)" + manager + R"(, "children": [)" + prefab + "]}]}";
  return R"({"objects": [)" + manager + "}, " + prefab + "]}";
}

class NativeAdTest : public ::testing::Test {
 protected:
  // Called again for each table case. The old engine goes first, so neither its manager nor its
  // trace reaches the next case.
  void SetUp() override {
    e.reset();  // table cases start over with a fresh engine
    RegisterGameComponents();
    engine::Engine::Config config;
    config.assetDir = GREASEPAINT_GAME_ASSETS;
    e = std::make_unique<engine::Engine>(engine::Services::ForTests(), config);
    e->trace().SetCapture(true);
  }

  void Load(bool nativeAdUsed = true, bool withPanel = true, bool underManager = false) {
    e->scenes().LoadFromText("Ads", NativeScene(nativeAdUsed, withPanel, underManager));
    // The manager's first frame runs here, and after it the tests find the panel hidden.
    Step();
  }
  void SetOnline(bool on) {
    e->services().reachability = on ? engine::NetworkReachability::ReachableViaLocalAreaNetwork
                                    : engine::NetworkReachability::NotReachable;
  }
  void Step(int frames = 1) { test::StepFrames(*e, frames, kFrame); }
  void StepSeconds(double s) { Step(static_cast<int>(s * 60.0 + 0.5)); }
  double Rt() const { return e->time().realtimeSinceStartup(); }
  MobAdsNetwork& ads() { return *MobAdsNetwork::instance; }
  /// An object under the native canvas, which the manager has moved out of the loaded scene to
  /// survive scene loads: "NativeAdCanvas/...".
  engine::GameObject* At(const std::string& path) {
    // Gives null when the manager holds no canvas, and so do TextAt and ImageAt.
    if (!ads().nativeAdCanvas) return nullptr;
    engine::GameObject& root = ads().nativeAdCanvas->gameObject();
    const size_t slash = path.find('/');
    if (slash == std::string::npos) return &root;
    // The first part of the path stands for the canvas itself and is cut off without being
    // compared: "NativeAdCanvas/NativeAdPanel/Icon" searches for "NativeAdPanel/Icon" below it.
    engine::Transform* t = root.transform().Find(path.substr(slash + 1));
    return t ? &t->gameObject() : nullptr;
  }
  engine::Text* TextAt(const std::string& path) {
    engine::GameObject* go = At(path);
    return go ? go->GetComponent<engine::Text>() : nullptr;
  }
  engine::RawImage* ImageAt(const std::string& path) {
    engine::GameObject* go = At(path);
    return go ? go->GetComponent<engine::RawImage>() : nullptr;
  }
  int Logged(const std::string& line) const {
    int n = 0;
    for (const auto& ev : test::CapturedEvents(e->trace(), "log")) n += ev["msg"] == line;
    return n;
  }
  std::vector<nlohmann::json> Native(const std::string& event) const {
    std::vector<nlohmann::json> out;
    for (const auto& ev : test::CapturedEvents(e->trace(), "ad_sdk")) {
      // Events are copied out, so a result stays as it was while later steps add to the trace.
      if (ev["format"] == "native" && ev["event"] == event) out.push_back(ev);
    }
    return out;
  }
  /// Steps frame by frame (at most `seconds`) until `line` has been logged `count` times.
  bool StepUntilLogged(const std::string& line, int count, double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60.0); ++i) {
      // Tested before each step, so it stops in the very frame that logged the line. The count
      // covers everything since the engine was made, not since this call.
      if (Logged(line) >= count) return true;
      Step();
    }
    // The last step of the loop may have logged the line, hence one more look.
    return Logged(line) >= count;
  }

  std::unique_ptr<engine::Engine> e;
};

TEST_F(NativeAdTest, ThePanelIsFilledAndShownInTheFrameTheAdvertisementArrivesAtAnyTimeScale) {
  struct Case {
    const char* name;
    float timeScale;
    bool withPanel;
    bool underManager;
  };
  for (const Case& c :
       {Case{"running", 1.0f, true, false}, Case{"time stopped", 0.0f, true, false},
        Case{"no panel object", 1.0f, false, false}, Case{"under the manager", 1.0f, true, true}}) {
    SetUp();
    Load(true, c.withPanel, c.underManager);
    ASSERT_TRUE(At(kPanel)) << c.name;
    EXPECT_FALSE(At(kPanel)->activeSelf()) << c.name;
    // At scale 0 game time stands still, so the wait below is limited by real time, which goes on.
    e->time().SetTimeScale(c.timeScale);
    ads().InitializeAds();
    Step();
    ASSERT_TRUE(ads().initialized) << c.name;
    ASSERT_EQ(Native("load").size(), 1u) << c.name << ": one request at the completion";
    EXPECT_EQ(Native("load")[0]["unit"], "test-native") << c.name;

    // Frame by frame: the panel changes in the same frame whose poll delivered the event.
    while (Logged("Native ad loaded.") == 0 && Rt() < 5.0) {
      // Until the event arrives the panel has to stay hidden and the headline empty.
      EXPECT_FALSE(At(kPanel)->activeSelf()) << c.name;
      EXPECT_EQ(TextAt(std::string(kPanel) + "/Headline")->text(), "") << c.name;
      Step();
    }
    ASSERT_EQ(Logged("Native ad loaded."), 1) << c.name;
    ASSERT_TRUE(ads().nativeAd) << c.name;
    // The load handler only sets this flag. The frame step then fills the panel and clears it, all
    // within the frame of the event.
    EXPECT_FALSE(ads().nativeAdLoaded) << c.name << ": taken by the frame step";
    // The texts and images below are filled in every case; only the panel's visibility depends on
    // the reference.
    EXPECT_EQ(At(kPanel)->activeSelf(), c.withPanel) << c.name;
    EXPECT_EQ(TextAt(std::string(kPanel) + "/Headline")->text(), "Sample headline") << c.name;
    EXPECT_EQ(TextAt(std::string(kPanel) + "/Advertiser")->text(), "Sample advertiser") << c.name;
    EXPECT_EQ(TextAt(std::string(kPanel) + "/CallToActionButton/CallToAction")->text(), "Install")
        << c.name;
    // Compares the texture object itself, so the image has to show the advertisement's own icon.
    EXPECT_EQ(ImageAt(std::string(kPanel) + "/Icon")->texture.ptr, ads().nativeAd->GetIconTexture())
        << c.name;
    EXPECT_EQ(ImageAt(std::string(kPanel) + "/AdChoices")->texture.ptr,
              ads().nativeAd->GetAdChoicesLogoTexture())
        << c.name;

    const auto& regs = ads().nativeAd->registrations();
    // Guards the indexing in the loop below. Each of the five parts is registered once, in the
    // order listed there.
    ASSERT_EQ(regs.size(), 5u) << c.name;
    using sdk::ads::NativeAsset;
    const NativeAsset order[] = {NativeAsset::IconImage, NativeAsset::AdChoicesLogo,
                                 NativeAsset::Headline, NativeAsset::CallToAction,
                                 NativeAsset::Advertiser};
    const char* names[] = {"Icon", "AdChoices", "Headline", "CallToAction", "Advertiser"};
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(regs[i].asset, order[i]) << c.name << " #" << i;
      EXPECT_EQ(regs[i].objectName, names[i]) << c.name << " #" << i;
    }
    // If the manager filled the panel in every frame, the registrations would grow well past five
    // during these steps.
    StepSeconds(3.0);
    EXPECT_EQ(Native("load").size(), 1u) << c.name << ": one advertisement per initialisation";
    EXPECT_EQ(ads().nativeAd->registrations().size(), 5u) << c.name << ": filled once";
  }
}

TEST_F(NativeAdTest, AnAdvertisementArrivingAfterASceneLoadFillsTheSurvivingPanel) {
  for (bool underManager : {false, true}) {
    SetUp();
    Load(true, true, underManager);
    ads().InitializeAds();
    Step();
    // The request is out but not yet answered, so its answer comes after the scene that held the
    // prefab has gone.
    e->scenes().LoadFromText("Other", R"({"objects": [{"name": "Something"}]})");
    ASSERT_TRUE(StepUntilLogged("Native ad loaded.", 1, 3.0)) << underManager;
    ASSERT_TRUE(At(kPanel)) << underManager;
    // Looks at the ancestors as well, so the surviving canvas has to be active along with its
    // panel.
    EXPECT_TRUE(At(kPanel)->activeInHierarchy()) << underManager;
    EXPECT_EQ(TextAt(std::string(kPanel) + "/Headline")->text(), "Sample headline") << underManager;
  }
}

TEST_F(NativeAdTest, TwoAdvertisementsBeforeAFrameShowTheLaterOneFilledOnce) {
  // With the switch off, initialisation asks for nothing, so the advertisements made by hand are
  // the only ones.
  Load(false);
  ads().InitializeAds();
  Step();
  sdk::ads::AdNetwork& net = sdk::ads::AdNetwork::Of(*e);
  auto first = std::make_shared<sdk::ads::NativeAd>(net.core(), "test-native", "first");
  auto second = std::make_shared<sdk::ads::NativeAd>(net.core(), "test-native", "second");
  ads().HandleNativeAdLoaded({first});
  // No frame runs between the two calls, so the second replaces the first before the frame step
  // looks; the first never gets a registration.
  ads().HandleNativeAdLoaded({second});
  Step();
  EXPECT_EQ(ads().nativeAd, second);
  EXPECT_TRUE(first->registrations().empty());
  EXPECT_EQ(second->registrations().size(), 5u);
  EXPECT_EQ(ImageAt(std::string(kPanel) + "/Icon")->texture.ptr, second->GetIconTexture());
  EXPECT_TRUE(At(kPanel)->activeSelf());

  // The same through the network: two requests answered at one poll.
  ads().RequestNativeAd();
  ads().RequestNativeAd();
  // Four lines in all: two from the handler calls above and two from the network.
  ASSERT_TRUE(StepUntilLogged("Native ad loaded.", 4, 3.0));
  EXPECT_EQ(Logged("Native ad loaded."), 4) << "both events at the same poll";
  const std::string held = ads().nativeAd->responseId();
  const auto registered = Native("register");
  // Five registrations for each fill. Had the network pair arrived in separate frames, there would
  // be three fills and fifteen entries.
  ASSERT_EQ(registered.size(), 10u) << "the direct pair once, the network pair once";
  // Entries 5 to 9 belong to the network pair and have to carry the response of the advertisement
  // that is held, the later one.
  for (size_t i = 5; i < registered.size(); ++i) EXPECT_EQ(registered[i]["response"], held);
}

TEST_F(NativeAdTest, WithTheSwitchOffNothingIsRequestedAndThePanelStaysHidden) {
  Load(false);
  ads().InitializeAds();
  // Long enough for a request and its answer, so a late one would be seen too.
  StepSeconds(5.0);
  EXPECT_TRUE(ads().initialized);
  EXPECT_TRUE(Native("load").empty());
  EXPECT_FALSE(ads().nativeAd);
  EXPECT_FALSE(At(kPanel)->activeSelf());
}

TEST_F(NativeAdTest, FailedLoadsAreRequestedAgainAfterADoublingWaitCappedAtThirtySeconds) {
  sdk::ads::AdNetwork::Of(*e).SetProfile(sdk::ads::Profile::NoFill);
  Load();
  ads().InitializeAds();
  StepSeconds(110.0);
  std::vector<double> loadTimes;
  for (const auto& ev : Native("load")) loadTimes.push_back(ev["rt"].get<double>());
  // Each load fails after 1 s; then 1, 2, 4, 8, 16, 30, 30 s pass before the next.
  const double gaps[] = {2, 3, 5, 9, 17, 31, 31};
  // The gaps add up to 98 s, so the eighth load starts at about 98 s and the ninth would come at
  // about 129 s, after the 110 s stepped here.
  ASSERT_EQ(loadTimes.size(), 8u);
  for (size_t i = 0; i < 7; ++i) {
    EXPECT_NEAR(loadTimes[i + 1] - loadTimes[i], gaps[i], 0.05) << "gap " << i;
  }
  // The eighth load has failed by about 99 s, so each load has its line.
  EXPECT_EQ(Logged("Native ad failed to load: Code: 3, Message: No fill."), 8);
  EXPECT_FALSE(At(kPanel)->activeSelf());

  // A success starts the wait over: the next failure waits 1 s again.
  sdk::ads::AdNetwork::Of(*e).SetProfile(sdk::ads::Profile::Fill);
  StepSeconds(32.0);  // the pending 30 s wait ends and that load succeeds
  ASSERT_EQ(Logged("Native ad loaded."), 1);
  EXPECT_TRUE(At(kPanel)->activeSelf());
  sdk::ads::AdNetwork::Of(*e).SetProfile(sdk::ads::Profile::NoFill);
  const size_t before = Native("load").size();
  ads().RequestNativeAd();
  StepSeconds(4.0);
  const auto loads = Native("load");
  // The request fails after 1 s and is repeated 1 s later. That one fails at 3 s and then waits 2
  // s, so a third load would start at 5 s, past the 4 s stepped.
  ASSERT_EQ(loads.size(), before + 2);
  EXPECT_NEAR(loads[before + 1]["rt"].get<double>() - loads[before]["rt"].get<double>(), 2.0, 0.05);
}

TEST_F(NativeAdTest, AFailureWhileOfflineOrAWaitEndingOfflineRequestsNothingMore) {
  sdk::ads::AdNetwork::Of(*e).SetProfile(sdk::ads::Profile::NoFill);
  Load();
  ads().InitializeAds();
  ASSERT_TRUE(StepUntilLogged("Native ad failed to load: Code: 3, Message: No fill.", 1, 2.0));
  SetOnline(false);  // during the 1 s wait
  // Longer than the 30 s cap, so any wait that was still going to lead to a request would have
  // ended.
  StepSeconds(40.0);
  EXPECT_EQ(Native("load").size(), 1u);

  ads().RequestNativeAd();  // started offline: fails with the network error, no retry
  StepSeconds(40.0);
  EXPECT_EQ(Logged("Native ad failed to load: Code: 2, Message: Network error."), 1);
  // The request made offline counts as a load too, and together with the first one that makes two.
  EXPECT_EQ(Native("load").size(), 2u);
}

TEST_F(NativeAdTest, ShowAndHideSwitchTheNativeCanvas) {
  Load();
  // The component is held directly because showing and hiding switch the canvas on and off, while
  // filling switches the panel object.
  engine::Canvas* canvas = At("NativeAdCanvas")->GetComponent<engine::Canvas>();
  ASSERT_TRUE(canvas);
  ads().HideNativeAd();
  EXPECT_FALSE(canvas->enabled());
  ads().ShowNativeAd();
  EXPECT_TRUE(canvas->enabled());
}

}  // namespace
}  // namespace game
