// The advertisement manager on the simulated ad network: set-up with the offline retry, the two
// banners, the interstitial rotation, the rewarded callbacks per network profile, the rewarded
// interstitial and the app-open lifetime.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/runtime/Engine.h"
#include "game/GameSetup.h"
#include "game/core/MobAdsNetwork.h"
#include "sdk/ads/AdNetwork.h"
#include "sdk/ads/AppOpenAd.h"
#include "sdk/ads/BannerView.h"
#include "sdk/ads/InterstitialAd.h"
#include "sdk/ads/RewardedAd.h"
#include "support/TestSupport.h"
#include "support/TraceEvents.h"

namespace game {
namespace {

// The frame length passed to every step. StepSeconds counts frames at the same 60 a second, so the
// two have to change together.
constexpr double kFrame = 1.0 / 60.0;

// A wall clock that stands still until a test moves it. It is separate from the engine's frame
// time, so a test can age an advertisement by hours without stepping frames.
class FakeClock final : public engine::Clock {
 public:
  std::chrono::system_clock::time_point NowUtc() const override { return now; }
  std::chrono::system_clock::time_point now =
      std::chrono::system_clock::time_point{} + std::chrono::hours(1000);
};

// Builds a scene whose single object carries the manager. The fields are raw JSON members without
// a leading comma; an empty string adds nothing after the package name.
std::string ManagerScene(const std::string& fields) {
  return R"({"objects": [{"name": "Ads", "components": [{"type": "MobAdsNetwork",
      "PackageName": "com.test.game")" +
         (fields.empty() ? "" : ", " + fields) + "}]}]}";
}

class MobAdsNetworkTest : public ::testing::Test {
 protected:
  // Runs before each test and is also called by table tests for each case. The old engine is
  // destroyed before the next is made, so a case inherits no scene, trace or network profile.
  void SetUp() override {
    e.reset();  // table cases start over with a fresh engine
    RegisterGameComponents();
    engine::Engine::Config config;
    config.assetDir = GREASEPAINT_GAME_ASSETS;
    e = std::make_unique<engine::Engine>(engine::Services::ForTests(), config);
    e->trace().SetCapture(true);
    auto fake = std::make_unique<FakeClock>();
    // The raw pointer is taken before the move, as the unique_ptr is empty afterwards.
    clock = fake.get();
    e->services().clock = std::move(fake);
  }

  void Load(const std::string& fields = R"("InterstitialIds": ["i0", "i1", "i2", "i3"])") {
    e->scenes().LoadFromText("Ads", ManagerScene(fields));
    // One frame lets the manager start, which is when it logs its package name.
    Step();
  }
  void SetProfile(sdk::ads::Profile p) { sdk::ads::AdNetwork::Of(*e).SetProfile(p); }
  void SetOnline(bool on) {
    // Only the reported reachability changes; the manager notices it when it next asks, not at
    // this call.
    e->services().reachability = on ? engine::NetworkReachability::ReachableViaLocalAreaNetwork
                                    : engine::NetworkReachability::NotReachable;
  }
  void Step(int frames = 1) { test::StepFrames(*e, frames, kFrame); }
  // Adding 0.5 rounds to the nearest frame, so a product that falls just short of a whole number
  // does not lose one: 4.05 s gives 243 frames.
  void StepSeconds(double s) { Step(static_cast<int>(s * 60.0 + 0.5)); }
  double Rt() const { return e->time().realtimeSinceStartup(); }
  // Needs a loaded scene with a manager, because it dereferences the static instance.
  MobAdsNetwork& ads() { return *MobAdsNetwork::instance; }
  void Initialise() {
    ads().InitializeAds();
    StepSeconds(2.0);  // initialisation, then every first load answers
    // A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_TRUE(ads().initialized);
  }

  /// `ad_sdk` events of one format as "event unit".
  std::vector<std::string> Sdk(const std::string& format, const std::string& event = "") const {
    std::vector<std::string> out;
    for (const auto& ev : test::CapturedEvents(e->trace(), "ad_sdk")) {
      // An empty event name lets every event of the format through.
      if (ev["format"] != format || (!event.empty() && ev["event"] != event)) continue;
      out.push_back(ev["event"].get<std::string>() +
                    (ev.contains("unit") ? " " + ev["unit"].get<std::string>() : ""));
    }
    return out;
  }
  /// Units of the loads of one format, in order.
  std::vector<std::string> Loads(const std::string& format) const {
    std::vector<std::string> units;
    // The exact match on "load" leaves out "loaded" events. Dropping five characters removes "load
    // " and keeps the unit, so "load i0" becomes "i0"; it relies on each load event having a unit.
    for (const std::string& s : Sdk(format, "load")) units.push_back(s.substr(5));
    return units;
  }
  int Logged(const std::string& line) const {
    int n = 0;
    // The whole line has to match; each comparison adds 0 or 1.
    for (const auto& ev : test::CapturedEvents(e->trace(), "log")) n += ev["msg"] == line;
    return n;
  }
  /// Times a banner appeared on screen for one position.
  int BannerShows(const std::string& position) const {
    int n = 0;
    for (const auto& ev : test::CapturedEvents(e->trace(), "ad_sdk")) {
      // The order of the conditions matters: the position is looked up only on banner show events.
      n += ev["format"] == "banner" && ev["event"] == "show" && ev["position"] == position;
    }
    return n;
  }

  std::unique_ptr<engine::Engine> e;
  // Borrowed from the engine's services, which own the clock, so it is valid only as long as that
  // engine lives.
  FakeClock* clock = nullptr;
};

// ---- set-up -----------------------------------------------------------------------------------

TEST_F(MobAdsNetworkTest, NothingLoadsBeforeInitialisationAndItsCompletionLoadsEveryFormat) {
  Load();
  EXPECT_EQ(Logged("Package Name IS :com.test.game"), 1);
  ads().ShowBanner();
  ads().ShowInterstitial();
  // Three seconds is longer than a load takes, so a request merely put off by the two calls above
  // would show up as well.
  StepSeconds(3.0);
  EXPECT_TRUE(test::CapturedEvents(e->trace(), "ad_sdk").empty());
  Initialise();
  // The top banner and the custom banner share one unit, hence two equal loads. The interstitial
  // asks for its first unit only, as that load succeeds.
  EXPECT_EQ(Loads("banner"), (std::vector<std::string>{"test-banner", "test-banner"}));
  EXPECT_EQ(Loads("interstitial"), std::vector<std::string>{"i0"});
  EXPECT_EQ(Loads("rewarded"), std::vector<std::string>{"test-rewarded"});
  EXPECT_EQ(Loads("rewarded_interstitial"), std::vector<std::string>{"test-rewarded-interstitial"});
  EXPECT_EQ(Loads("app_open"), std::vector<std::string>{"test-app-open"});
  EXPECT_TRUE(sdk::ads::AdNetwork::Of(*e).appPauseOnBackground());
  EXPECT_TRUE(ads().interstitial->IsLoaded() && ads().rewardedAd->IsLoaded());
  ads().InitializeAds();
  Step(2);
  EXPECT_EQ(Sdk("sdk", "initialize").size(), 1u) << "initialised: a later call does nothing";
}

TEST_F(MobAdsNetworkTest, AnEmptyPackageNameIsAnErrorAtStartAndRateUsOpensTheBarePrefix) {
  // Written out in full because ManagerScene always sets a package name.
  e->scenes().LoadFromText(
      "Ads", R"({"objects": [{"name": "Ads", "components": [{"type": "MobAdsNetwork"}]}]})");
  Step();
  EXPECT_EQ(Logged("Enter a valid package name in inspector view!"), 1);
  ads().RateUs();
  ASSERT_EQ(test::CapturedEvents(e->trace(), "open_url").size(), 1u);
  EXPECT_EQ(test::CapturedEvents(e->trace(), "open_url")[0]["url"], "market://details?id=");
}

TEST_F(MobAdsNetworkTest,
       OfflineAtStartRetriesEveryFiveSecondsAndInitialisesAtTheRetryAfterTheNetworkReturns) {
  SetOnline(false);
  Load();
  ads().InitializeAds();
  // The retries at 5 s and 10 s both find no network, so the next one is due at 15 s.
  StepSeconds(12.0);
  EXPECT_FALSE(ads().initialized);
  // This flag is true while a retry is pending and goes back to false once the initialisation has
  // gone through.
  EXPECT_TRUE(ads().initializedCalled);
  SetOnline(true);
  // Stops at about 14.9 s, just before the retry; the 0.2 s step further down crosses it.
  StepSeconds(2.9);
  EXPECT_TRUE(Sdk("sdk").empty()) << "the network is back, but the next retry is at 15 s";
  StepSeconds(0.2);
  const auto init = test::CapturedEvents(e->trace(), "ad_sdk");
  ASSERT_FALSE(init.empty());
  EXPECT_EQ(init[0]["event"], "initialize");
  // The event time includes the frame stepped by Load before the first call, so two frames of
  // tolerance are allowed.
  EXPECT_NEAR(init[0]["rt"].get<double>(), 15.0, 2 * kFrame);
  EXPECT_TRUE(ads().initialized);
  EXPECT_FALSE(ads().initializedCalled);
}

TEST_F(MobAdsNetworkTest, TwoCallsWhileOfflineLeaveOneRetryPending) {
  SetOnline(false);
  Load();
  ads().InitializeAds();
  StepSeconds(1.0);
  // The second call comes while the first one's retry is still waiting. Were both kept, the
  // network would be initialised and every format loaded twice.
  ads().InitializeAds();
  StepSeconds(1.0);
  SetOnline(true);
  StepSeconds(8.0);  // past both would-be retries (5 s and 6 s)
  EXPECT_EQ(Sdk("sdk", "initialize").size(), 1u);
  EXPECT_EQ(Sdk("sdk", "initialized").size(), 1u);
  EXPECT_EQ(Loads("interstitial").size(), 1u);
}

TEST_F(MobAdsNetworkTest, ASecondManagerIsDestroyedWhenCreatedAndTheFirstKeepsItsAdvertisements) {
  Load();
  Initialise();
  MobAdsNetwork* first = &ads();
  // Copies of the pointers, compared later to prove that the same objects are still held and not
  // replaced by equal ones.
  const auto banner = ads().bannerView;
  const auto rewarded = ads().rewardedAd;
  // Loading this scene creates a second manager while the first one lives on outside the scene.
  e->scenes().LoadFromText("Again", ManagerScene(R"("PackageName": "other")"));
  Step(2);
  EXPECT_EQ(MobAdsNetwork::instance.get(), first);
  EXPECT_EQ(ads().bannerView, banner);
  EXPECT_EQ(ads().rewardedAd, rewarded);
  EXPECT_TRUE(ads().initialized);
  EXPECT_EQ(Logged("Package Name IS :other"), 0) << "the copy never reaches its first frame";
  int managers = 0;
  // Both scenes are searched, since the first manager has moved to the surviving one and a
  // leftover copy could sit in either.
  for (engine::Scene* s : {&e->activeScene(), &e->survivingScene()}) {
    for (engine::GameObject* r : s->rootObjects())
      managers += r->GetComponent<MobAdsNetwork>() != nullptr;
  }
  EXPECT_EQ(managers, 1);
}

TEST_F(MobAdsNetworkTest,
       TheSurvivingManagerKeepsItsNativeCanvasAndHidesThePanelWhileACopyLeavesItsCanvasBehind) {
  const std::string scene = R"({"objects": [
      {"name": "Ads", "components": [{"type": "MobAdsNetwork", "PackageName": "p",
        "nativeAdCanvas": "NativeCanvas", "adNativePanel": "NativeCanvas/Panel"}]},
      {"name": "NativeCanvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}],
       "children": [{"name": "Panel", "components": [{"type": "RectTransform"}]}]}]})";
  e->scenes().LoadFromText("First", scene);
  Step();
  // Reads the root names afresh at each call, so the same check works after every scene load.
  const auto surviving = [&] {
    std::vector<std::string> names;
    for (engine::GameObject* r : e->survivingScene().rootObjects()) names.push_back(r->name());
    return names;
  };
  EXPECT_EQ(surviving(), (std::vector<std::string>{"Ads", "NativeCanvas"}));
  ASSERT_TRUE(ads().adNativePanel);
  // The panel stays hidden until an advertisement fills it.
  EXPECT_FALSE(ads().adNativePanel->activeSelf());
  e->scenes().LoadFromText("Second", scene);
  Step();
  // The second scene's canvas stayed in that scene and goes with it here. Had the copy moved its
  // canvas over too, a third name would appear among the survivors.
  e->scenes().LoadFromText("Third", R"({"objects": []})");
  Step();
  EXPECT_EQ(surviving(), (std::vector<std::string>{"Ads", "NativeCanvas"})) << "no stray copy";
}

// ---- banners ----------------------------------------------------------------------------------

TEST_F(MobAdsNetworkTest, ABannerHiddenBeforeInitialisationStaysHiddenWhenItLoads) {
  Load();
  // Neither banner exists yet. The two calls only record what is wanted, and the manager applies
  // it when the loads answer.
  ads().HideBanner();
  ads().ShowCustomBanner();
  Initialise();
  ASSERT_TRUE(ads().bannerView && ads().bannerView->isLoaded());
  EXPECT_FALSE(ads().bannerView->onScreen());
  EXPECT_EQ(BannerShows("top"), 0) << "never on screen, not even for a frame";
  EXPECT_TRUE(ads().customBannerView->onScreen());
  // One line for each banner: the hidden one loads too, it is just not shown.
  EXPECT_EQ(Logged("HandleAdLoaded event received"), 2);
  // The usual swap when a screen starts.
  ads().ShowBanner();
  ads().HideCustomBanner();
  EXPECT_TRUE(ads().bannerView->onScreen());
  EXPECT_FALSE(ads().customBannerView->onScreen());
}

TEST_F(MobAdsNetworkTest, WithEverySwitchOffNothingLoadsButShowBannerStillRequestsATopBanner) {
  // The switches hold back the loads that follow initialisation. ShowBanner does not ask its
  // switch and makes the view on demand.
  Load(R"("bannerUsed": false, "customBannerUsed": false, "intersitialUsed": false,
          "rewardedAdUsed": false, "rewardedInterstitialUsed": false, "appOpenAdUsed": false,
          "nativeAdUsed": false, "InterstitialIds": ["i0"])");
  Initialise();
  EXPECT_EQ(Sdk("sdk", "initialized").size(), 1u);
  EXPECT_EQ(test::CapturedEvents(e->trace(), "ad_sdk").size(), 2u)
      << "initialize and initialized only";
  ads().ShowBanner();
  ASSERT_TRUE(ads().bannerView);
  EXPECT_EQ(ads().bannerView->position(), sdk::ads::AdPosition::Top);
  EXPECT_EQ(ads().bannerView->size(), sdk::ads::AdSize::SmartBanner);
  // A load answers after one second, so the banner is on screen by now.
  StepSeconds(1.1);
  EXPECT_TRUE(ads().bannerView->onScreen());
  bool rewarded = false;
  // The flag is set in the second callback, the one for failure, so true here means that the call
  // failed.
  ads().ShowRewardedAd(nullptr, [&] { rewarded = true; });
  EXPECT_TRUE(rewarded) << "fail at once";
  StepSeconds(2.0);
  EXPECT_FALSE(ads().rewardedAd) << "rewardedAdUsed off: no rewarded object is ever created";
}

TEST_F(MobAdsNetworkTest, AFailedBannerIsLoggedAndKeptSoLaterShowsMakeNoNewRequest) {
  SetProfile(sdk::ads::Profile::NoFill);
  Load();
  Initialise();
  EXPECT_EQ(
      Logged("HandleFailedToReceiveAd event received with message: Code: 3, Message: No fill."), 2);
  // A view whose load failed is kept. ShowBanner finds it and asks for no other, so the load count
  // stays at the two from the start.
  const auto failed = ads().bannerView;
  ads().HideBanner();
  ads().ShowBanner();
  StepSeconds(2.0);
  EXPECT_EQ(ads().bannerView, failed);
  EXPECT_EQ(Loads("banner").size(), 2u);
  EXPECT_FALSE(failed->onScreen());
}

TEST_F(MobAdsNetworkTest, ATappedBannerLogsOpenedAndClosed) {
  Load();
  Initialise();
  ads().bannerView->Click();
  // The opened and closed events both fall within the show time; the extra 0.1 s covers the frame
  // of the close.
  StepSeconds(sdk::ads::AdTimings::kShowSeconds + 0.1);
  EXPECT_EQ(Logged("HandleAdOpened event received"), 1);
  EXPECT_EQ(Logged("HandleAdClosed event received"), 1);
}

// ---- interstitial -----------------------------------------------------------------------------

TEST_F(MobAdsNetworkTest,
       InterstitialFailuresWalkTheFirstThreeUnitsAndASuccessStartsAgainAtTheFirst) {
  SetProfile(sdk::ads::Profile::NoFill);
  Load();
  ads().InitializeAds();
  StepSeconds(4.05);  // four failures, one a second
  // The counter wraps after the third unit, so "i3" is never asked for. The fifth load has just
  // started and has not failed yet.
  EXPECT_EQ(Loads("interstitial"), (std::vector<std::string>{"i0", "i1", "i2", "i0", "i1"}));
  EXPECT_EQ(
      Logged(
          "HandleInterstitialFailedToLoad event received with message: Code: 3, Message: No fill."),
      4);
  // The fifth load (position 1, asked under no-fill) fails too; the sixth (position 2) fills
  // and the counter goes back to 0.
  SetProfile(sdk::ads::Profile::Fill);
  // Ends at about 6.05 s: the fifth load fails near 5 s and the sixth fills near 6 s.
  StepSeconds(2.0);
  EXPECT_EQ(Loads("interstitial").back(), "i2");
  EXPECT_EQ(ads().interstitialCounter, 0);
  ASSERT_TRUE(ads().interstitial->IsLoaded());
  ads().ShowInterstitial();
  StepSeconds(sdk::ads::AdTimings::kShowSeconds + 0.1);
  EXPECT_EQ(Logged("HandleInterstitialOpened event received"), 1);
  EXPECT_EQ(Logged("HandleInterstitialClosed event received"), 1);
  EXPECT_EQ(Loads("interstitial").back(), "i0") << "the load after the close uses the first unit";
}

TEST_F(MobAdsNetworkTest, InterstitialListsOfOneAndNoUnits) {
  struct Case {
    const char* ids;
    std::vector<std::string> loads;
  };
  // An empty list never loads. A single unit is asked for at about 0, 1 and 2 s and once more by
  // ShowInterstitial, four times in all.
  for (const Case& c : {Case{R"([])", {}}, Case{R"(["only"])", {"only", "only", "only", "only"}}}) {
    SetUp();
    SetProfile(sdk::ads::Profile::NoFill);
    Load(std::string(R"("InterstitialIds": )") + c.ids);
    ads().InitializeAds();
    StepSeconds(2.05);
    ads().ShowInterstitial();  // none ready: one more load, nothing shown
    Step();
    EXPECT_EQ(Loads("interstitial"), c.loads) << c.ids;
    EXPECT_TRUE(Sdk("interstitial", "show").empty()) << c.ids;
  }
}

TEST_F(MobAdsNetworkTest, ShowInterstitialWithNoneReadyLoadsOnlyWhileOnlineAndShowsNothing) {
  SetProfile(sdk::ads::Profile::Slow);
  Load();
  Initialise();  // the first load is still running
  ads().ShowInterstitial();
  // A load still running does not hold back another one.
  EXPECT_EQ(Loads("interstitial").size(), 2u);
  SetOnline(false);
  // Offline, the call neither shows nor loads, so the count stays at two.
  ads().ShowInterstitial();
  EXPECT_EQ(Loads("interstitial").size(), 2u);
  EXPECT_TRUE(Sdk("interstitial", "show").empty());
}

// ---- rewarded ---------------------------------------------------------------------------------

TEST_F(MobAdsNetworkTest, RewardedOutcomesByNetworkProfile) {
  struct Case {
    sdk::ads::Profile profile;
    int success;
    int fail;
    // Tells a failure reported before ShowRewardedAd returns from one that arrives in a later
    // frame.
    bool failsInsideTheCall;
  };
  // With NoReward the advertisement is shown and closed, but neither callback runs. With ShowFail
  // it loads and then fails to present, so the failure comes later.
  for (const Case& c :
       {Case{sdk::ads::Profile::Fill, 1, 0, false}, Case{sdk::ads::Profile::NoReward, 0, 0, false},
        Case{sdk::ads::Profile::ShowFail, 0, 1, false},
        Case{sdk::ads::Profile::NoFill, 0, 1, true}}) {
    SetUp();
    SetProfile(c.profile);
    Load();
    Initialise();
    int success = 0;
    int fail = 0;
    ads().ShowRewardedAd([&] { ++success; }, [&] { ++fail; });
    // Checked before any frame is stepped: only NoFill, which has nothing loaded to show, may have
    // failed by now.
    EXPECT_EQ(fail, c.failsInsideTheCall ? 1 : 0) << sdk::ads::ProfileName(c.profile);
    const double before = e->time().time();
    StepSeconds(sdk::ads::AdTimings::kShowSeconds + 0.1);
    EXPECT_EQ(success, c.success) << sdk::ads::ProfileName(c.profile);
    EXPECT_EQ(fail, c.fail) << sdk::ads::ProfileName(c.profile);
    EXPECT_GT(e->time().time(), before + 3.0) << "the game runs on under the advertisement";
    // After a close or a failed show a new object loads (a failed load keeps the old one).
    EXPECT_EQ(Loads("rewarded").size(), 2u) << sdk::ads::ProfileName(c.profile);
  }
}

TEST_F(MobAdsNetworkTest, TheRewardArrivesBeforeTheCloseAndTheNextAdvertisementLoads) {
  Load();
  Initialise();
  ads().ShowRewardedAd([] {}, [] {});
  StepSeconds(sdk::ads::AdTimings::kShowSeconds + 0.1);
  // The full order matters here: the reward comes before the close, and the next load follows the
  // close. That load has had only about 0.1 s, so it has no "loaded" event yet.
  EXPECT_EQ(Sdk("rewarded"), (std::vector<std::string>{
                                 "load test-rewarded", "loaded test-rewarded", "show test-rewarded",
                                 "opened test-rewarded", "reward test-rewarded",
                                 "closed test-rewarded", "load test-rewarded"}));
  EXPECT_EQ(Logged("RewardedAdOpening event received"), 1);
  EXPECT_EQ(Logged("RewardedAdClosed event received"), 1);
}

TEST_F(MobAdsNetworkTest, RewardedNotReadyFailsAtOnceAndLoadsAgainOnlyWhileOnline) {
  SetProfile(sdk::ads::Profile::Slow);
  Load();
  Initialise();  // the rewarded load is still running
  // Holding the first object keeps its address in use, so a new object cannot pass for it in the
  // comparison below.
  const auto first = ads().rewardedAd;
  int fail = 0;
  ads().ShowRewardedAd([] {}, [&] { ++fail; });
  EXPECT_EQ(fail, 1);
  EXPECT_NE(ads().rewardedAd, first) << "a second object is created and loaded";
  EXPECT_EQ(Logged("Rewarded ad is not ready yet"), 1);
  SetOnline(false);
  ads().ShowRewardedAd([] {}, [&] { ++fail; });
  EXPECT_EQ(fail, 2);
  // The failure callback still runs offline; only the reload is skipped.
  EXPECT_EQ(Loads("rewarded").size(), 2u) << "offline: nothing new is loaded";
}

TEST_F(MobAdsNetworkTest, ShowRewardedAdOfflineFailsBeforeReturningAndLoadsNothing) {
  SetOnline(false);
  Load();
  bool failed = false;
  bool succeeded = false;
  ads().ShowRewardedAd([&] { succeeded = true; }, [&] { failed = true; });
  // Checked before any frame is stepped, so the failure has to come from inside the call.
  EXPECT_TRUE(failed);
  StepSeconds(5.0);
  EXPECT_FALSE(succeeded);
  // The line is logged when an advertisement is held but not loaded; here there was none at all.
  EXPECT_EQ(Logged("Rewarded ad is not ready yet"), 0) << "no object was held";
  EXPECT_TRUE(test::CapturedEvents(e->trace(), "ad_sdk").empty());
}

// ---- rewarded interstitial and app-open -------------------------------------------------------

TEST_F(MobAdsNetworkTest, RewardedInterstitialShowsWithItsRewardAndLoadsTheNextAtOnce) {
  // The switch stops the load at initialisation only; the direct call further down still loads.
  Load(R"("rewardedInterstitialUsed": false)");
  Initialise();
  ads().ShowRewardedInterstitialAd();
  EXPECT_EQ(Logged("Rewarded Interstitial ad is not ready yet"), 1);
  EXPECT_TRUE(Loads("rewarded_interstitial").empty());
  ads().CreateAndLoadRewardedInterstitialAd();
  StepSeconds(1.1);
  ASSERT_TRUE(ads().rewardedInterstitialAd);
  ads().ShowRewardedInterstitialAd();
  EXPECT_EQ(Loads("rewarded_interstitial").size(), 2u) << "the next one loads while it shows";
  StepSeconds(sdk::ads::AdTimings::kShowSeconds + 0.1);
  EXPECT_EQ(Logged("Rewarded interstitial ad has presented."), 1);
  EXPECT_EQ(Logged("Rewarded interstitial ad has received a paid event."), 1);
  EXPECT_EQ(Logged("Reward Interstitial"), 1);
  EXPECT_EQ(Logged("Rewarded interstitial ad has dismissed presentation."), 1);
  // One load asked for by hand, one at the show and one after the dismissal.
  EXPECT_EQ(Loads("rewarded_interstitial").size(), 3u);
}

TEST_F(MobAdsNetworkTest, LoadFailuresOfRewardedInterstitialAndAppOpenAreLoggedWithoutRetry) {
  SetProfile(sdk::ads::Profile::NoFill);
  Load();
  Initialise();
  // Leaves ample time for a retry, so the counts of one below show that none is made.
  StepSeconds(3.0);
  EXPECT_EQ(Logged("Rewarded Interstitial Ad Not Loaded"), 1);
  EXPECT_EQ(Logged("Failed to load the ad. (reason: No fill.)"), 1);
  EXPECT_EQ(Loads("rewarded_interstitial").size(), 1u);
  EXPECT_EQ(Loads("app_open").size(), 1u);
}

TEST_F(MobAdsNetworkTest, AnAppOpenAdvertisementLivesJustUnderFourHours) {
  Load();
  Initialise();
  ASSERT_TRUE(ads().OpenAppAd);
  // The clock has not moved since the load, so the age is now exactly four hours, which already
  // counts as expired.
  clock->now += std::chrono::hours(4);
  EXPECT_FALSE(ads().IsAdAvailable());
  ads().ShowAppOpenAd();
  StepSeconds(1.0);
  EXPECT_TRUE(Sdk("app_open", "show").empty());
  EXPECT_EQ(Loads("app_open").size(), 1u) << "an expired advertisement is not replaced";
  // Back to 3 h 59 min: the same advertisement can be shown again, which proves that the expired
  // attempt did not throw it away.
  clock->now -= std::chrono::minutes(1);
  EXPECT_TRUE(ads().IsAdAvailable());
  ads().ShowAppOpenAd();
  Step();
  EXPECT_TRUE(ads().isShowingAd);
  EXPECT_EQ(Logged("Displayed app open ad"), 1);
  EXPECT_EQ(Logged("Recorded ad impression"), 1);
  ads().ShowAppOpenAd();  // already on screen: nothing
  StepSeconds(sdk::ads::AdTimings::kShowSeconds);
  // Still a single show: the call made while it was on screen did nothing.
  EXPECT_EQ(Sdk("app_open", "show").size(), 1u);
  EXPECT_FALSE(ads().isShowingAd);
  EXPECT_EQ(Logged("Closed app open ad"), 1);
  // The close is what starts the second load.
  EXPECT_EQ(Loads("app_open").size(), 2u);
}

TEST_F(MobAdsNetworkTest, AnAppOpenAdvertisementThatFailsToPresentLoadsAnother) {
  // Under this profile the load succeeds and the show fails, so the new load is the answer to a
  // failed presentation, not to a failed load.
  SetProfile(sdk::ads::Profile::ShowFail);
  Load();
  Initialise();
  ads().ShowAppOpenAd();
  Step();
  EXPECT_EQ(Logged("Failed to present the ad (reason: The ad failed to show.)"), 1);
  EXPECT_FALSE(ads().isShowingAd);
  EXPECT_EQ(Loads("app_open").size(), 2u);
}

}  // namespace
}  // namespace game
