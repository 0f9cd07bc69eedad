// The simulated ad network: when events arrive, banner visibility, the full-screen show and its
// event order, initialisation started over, and objects destroyed or dropped with events pending.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/UiDrawList.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/UiModule.h"
#include "sdk/ads/AdNetwork.h"
#include "sdk/ads/AdStandIns.h"
#include "sdk/ads/AppOpenAd.h"
#include "sdk/ads/BannerView.h"
#include "sdk/ads/InterstitialAd.h"
#include "sdk/ads/RewardedAd.h"
#include "sdk/ads/RewardedInterstitialAd.h"
#include "support/TestSupport.h"
#include "support/TraceEvents.h"

namespace sdk::ads {
namespace {

// Gives each test an engine of its own and the ad network belonging to it, then drives both by
// stepping frames. Nothing waits on real time: a load or show moves on as the tests run frames, so
// a check made straight after a call sees the state before its events arrive.
class AdNetworkTest : public ::testing::Test {
 protected:
  // gtest calls this before each test, and the table tests call it again per row. The network is
  // fetched anew because the previous pointer belonged to the engine just destroyed. Ads made in a
  // row must be gone before the next call, which is why the loops declare them inside their
  // bodies.
  void SetUp() override {
    e.reset();  // table cases start over with a fresh engine
    e = test::MakeEngine();
    net = &AdNetwork::Of(*e);
  }
  void Step(int frames = 1) { test::StepFrames(*e, frames); }
  // Converts seconds to frames at 60 per second, rounded to the nearest: 0.05 gives 3 frames and
  // 0.2 gives 12. Tests add or subtract such margins around a timing so that one frame of rounding
  // cannot change the result.
  void StepSeconds(double s) { Step(static_cast<int>(s * 60.0 + 0.5)); }
  // Reads the names of the events traced for one ad format, in captured order, so a test can count
  // what the network reported apart from what its handlers saw.
  std::vector<std::string> Events(const std::string& format) const {
    std::vector<std::string> out;
    for (const auto& ev : test::CapturedEvents(e->trace(), "ad_sdk")) {
      if (ev["format"] == format) out.push_back(ev["event"]);
    }
    return out;
  }

  std::unique_ptr<engine::Engine> e;
  AdNetwork* net = nullptr;
};

TEST_F(AdNetworkTest, EventsArriveBetweenFramesAndThoseRaisedByAHandlerWaitForTheNextPoll) {
  auto ad = InterstitialAd::Create(*net, "unit");
  std::vector<uint64_t> frames;
  // Both handlers store the frame number they run in. Comparing the two numbers proves the
  // deferral, which a plain call count could not.
  ad->loaded.Subscribe(this, [&] {
    frames.push_back(e->time().frameCount());
    ad->Show();  // from inside the event
  });
  ad->opening.Subscribe(this, [&] { frames.push_back(e->time().frameCount()); });
  ad->LoadAd(AdRequest::Builder().Build());
  EXPECT_TRUE(frames.empty()) << "nothing inside the call";
  StepSeconds(AdTimings::kLoadSeconds);
  // Room for two polls: one for the loaded event if it falls just after the load time, and one for
  // the opening that its handler causes.
  Step(2);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[1], frames[0] + 1)
      << "the opening raised from the handler comes at the next poll";
}

// Loading and asking to show are separate conditions, and a banner needs both. The requests here
// are made while the load is still pending, so the network has to remember the latest one: Show
// followed by Hide leaves the banner off when the load completes.
TEST_F(AdNetworkTest, ABannerIsOnScreenOnlyOnceLoadedAndAskedToShow) {
  struct Case {
    const char* name;
    bool showBeforeLoad;
    bool hideBeforeLoad;
    bool onScreenAfterLoad;
  };
  for (const Case& c :
       {Case{"untouched", false, false, false}, Case{"shown first", true, false, true},
        Case{"shown then hidden", true, true, false}}) {
    SetUp();
    auto view = BannerView::Create(*net, "b", AdSize::MediumRectangle, AdPosition::BottomLeft);
    view->LoadAd(AdRequest::Builder().Build());
    if (c.showBeforeLoad) view->Show();
    if (c.hideBeforeLoad) view->Hide();
    EXPECT_FALSE(view->onScreen()) << c.name;
    StepSeconds(AdTimings::kLoadSeconds + 0.05);
    EXPECT_TRUE(view->isLoaded()) << c.name;
    EXPECT_EQ(view->onScreen(), c.onScreenAfterLoad) << c.name;
    const auto events = Events("banner");
    // The trace must agree with the state: one "show" event for a banner that came on screen, and
    // none for a banner that loaded without being asked for or was hidden again first.
    EXPECT_EQ(std::count(events.begin(), events.end(), "show"), c.onScreenAfterLoad ? 1 : 0)
        << c.name;
  }
  // The height follows from the size alone, so a banner that has never been loaded can already
  // report it.
  EXPECT_EQ(
      BannerView::Create(*net, "b", AdSize::MediumRectangle, AdPosition::BottomLeft)->Height(),
      250);
}

TEST_F(AdNetworkTest, ShowingABannerThatFailedToLoadShowsNothing) {
  net->SetProfile(Profile::NoFill);
  auto view = BannerView::Create(*net, "b", AdSize::SmartBanner, AdPosition::Top);
  std::string error;
  view->failedToLoad.Subscribe(this, [&](const LoadAdError& err) { error = err.ToString(); });
  view->LoadAd(AdRequest::Builder().Build());
  StepSeconds(AdTimings::kLoadSeconds + 0.05);
  EXPECT_EQ(error, "Code: 3, Message: No fill.");
  // The request comes after the failure, so this covers the order the table above does not: asking
  // for a banner that has nothing to show.
  view->Show();
  EXPECT_FALSE(view->onScreen());
}

TEST_F(AdNetworkTest, ARewardedShowOpensThenRewardsBeforeClosingAndTheFrameLoopRunsOn) {
  auto ad = RewardedAd::Create(*net, "r");
  std::vector<std::string> order;
  ad->opening.Subscribe(this, [&] { order.push_back("opening"); });
  ad->userEarnedReward.Subscribe(this, [&](const Reward&) { order.push_back("reward"); });
  ad->closed.Subscribe(this, [&] { order.push_back("closed"); });
  ad->LoadAd(AdRequest::Builder().Build());
  StepSeconds(AdTimings::kLoadSeconds + 0.05);
  ASSERT_TRUE(ad->IsLoaded());
  ad->Show();
  // These two changes happen inside Show itself, before another frame runs, although the opening
  // event is still waiting for its poll. Code that asks right after Show therefore sees the ad as
  // used up and the screen as taken.
  EXPECT_FALSE(ad->IsLoaded()) << "has-loaded ends with the show";
  EXPECT_EQ(net->fullScreenOnScreen(), 1);
  const uint64_t frame = e->time().frameCount();
  // Stops 6 frames short of the end of the show, where just the opening may have arrived. The 12
  // frames stepped further down cross the end, and both remaining events must come there, the
  // reward first.
  StepSeconds(AdTimings::kShowSeconds - 0.1);
  EXPECT_EQ(order, std::vector<std::string>{"opening"});
  EXPECT_GT(e->time().frameCount(), frame + 100) << "frames keep running under the advertisement";
  StepSeconds(0.2);
  EXPECT_EQ(order, (std::vector<std::string>{"opening", "reward", "closed"}));
  EXPECT_EQ(net->fullScreenOnScreen(), 0);
}

// Runs a rewarded ad from load to close under five profiles. A failed load and a failed show are
// different outcomes: NoFill never has an ad to show, ShowFail loads one and then refuses to
// present it, and NoReward plays to the end and closes without paying out.
TEST_F(AdNetworkTest, ProfilesDecideTheLoadTimeTheShowAndTheReward) {
  struct Case {
    Profile profile;
    double loadSeconds;
    bool loads;
    bool shows;
    bool rewards;
  };
  for (const Case& c : {Case{Profile::Fill, AdTimings::kLoadSeconds, true, true, true},
                        Case{Profile::Slow, AdTimings::kSlowLoadSeconds, true, true, true},
                        Case{Profile::NoFill, AdTimings::kLoadSeconds, false, false, false},
                        Case{Profile::ShowFail, AdTimings::kLoadSeconds, true, false, false},
                        Case{Profile::NoReward, AdTimings::kLoadSeconds, true, true, false}}) {
    SetUp();
    net->SetProfile(c.profile);
    const char* name = ProfileName(c.profile);
    // The name of a profile must parse back to the same profile, so names can be used to select
    // one.
    EXPECT_EQ(ParseProfile(name), c.profile);
    // Declared before the ad because its handlers hold references to these flags; locals are
    // destroyed in reverse order, so the flags outlive the ad.
    bool answered = false, failedToShow = false, rewarded = false, closed = false;
    auto ad = RewardedAd::Create(*net, "r");
    ad->loaded.Subscribe(this, [&] { answered = true; });
    ad->failedToLoad.Subscribe(this, [&](const AdError&) { answered = true; });
    ad->failedToShow.Subscribe(this, [&](const AdError&) { failedToShow = true; });
    ad->userEarnedReward.Subscribe(this, [&](const Reward&) { rewarded = true; });
    ad->closed.Subscribe(this, [&] { closed = true; });
    ad->LoadAd(AdRequest::Builder().Build());
    // Brackets the answer: 6 frames before the load time there must be none, and the 9 frames that
    // follow end about 3 frames past it. A Slow load that answered at the normal time would fail
    // the first check.
    StepSeconds(c.loadSeconds - 0.1);
    EXPECT_FALSE(answered) << name;
    StepSeconds(0.15);
    EXPECT_TRUE(answered) << name;
    EXPECT_EQ(ad->IsLoaded(), c.loads) << name;
    // Called even when the load failed. In the NoFill row this is what raises failedToShow, so
    // showing an ad that is not loaded reports an error instead of passing silently.
    ad->Show();
    StepSeconds(AdTimings::kShowSeconds + 0.1);
    EXPECT_EQ(failedToShow, !c.shows) << name;
    EXPECT_EQ(closed, c.shows) << name;
    EXPECT_EQ(rewarded, c.rewards) << name;
  }
  // An unknown name gives an empty result and does not fall back to some profile, even when it is
  // one letter away from "fill".
  EXPECT_FALSE(ParseProfile("full"));
}

TEST_F(AdNetworkTest, OfflineLoadsFailWithANetworkError) {
  e->services().reachability = engine::NetworkReachability::NotReachable;
  std::string message;
  // This format has no object to subscribe to before the load ends, so success and failure share
  // one callback: a failure passes a null ad together with the error.
  AppOpenAd::Load(*net, "a", ScreenOrientation::Portrait, AdRequest::Builder().Build(),
                  [&](std::shared_ptr<AppOpenAd> ad, const AdError* error) {
                    EXPECT_FALSE(ad);
                    message = error ? error->message : "";
                  });
  StepSeconds(AdTimings::kLoadSeconds + 0.05);
  EXPECT_EQ(message, "Network error.");
}

TEST_F(AdNetworkTest, ASecondFullScreenShowFailsWhileOneIsOnScreen) {
  std::shared_ptr<AppOpenAd> first;
  std::shared_ptr<AppOpenAd> second;
  for (auto* slot : {&first, &second}) {
    // The slot pointer is captured by value. The callback runs frames later, when the loop
    // variable is gone, and a reference to it would dangle.
    AppOpenAd::Load(*net, "a", ScreenOrientation::Portrait, AdRequest::Builder().Build(),
                    [slot](std::shared_ptr<AppOpenAd> ad, const AdError*) { *slot = ad; });
  }
  StepSeconds(AdTimings::kLoadSeconds + 0.05);
  ASSERT_TRUE(first && second);
  std::string error;
  second->failedToPresent.Subscribe(this, [&](const AdError& err) { error = err.message; });
  first->Show();
  second->Show();
  // The refusal is an event like the others, so it reaches the handler at the next poll and not
  // inside the second Show.
  Step();
  EXPECT_EQ(error, "Another ad is showing.");
}

// Destroy means different things before and during a show. A load still pending is cancelled and
// its handler never runs, while a show already started keeps going, so the player still gets the
// reward and the game still hears that the ad was dismissed.
TEST_F(AdNetworkTest, DestroyDropsAPendingLoadButAnAdvertisementOnScreenFinishesItsShow) {
  auto pending = InterstitialAd::Create(*net, "i");
  bool loaded = false;
  pending->loaded.Subscribe(this, [&] { loaded = true; });
  pending->LoadAd(AdRequest::Builder().Build());
  pending->Destroy();
  StepSeconds(AdTimings::kLoadSeconds + 0.1);
  EXPECT_FALSE(loaded);

  std::shared_ptr<RewardedInterstitialAd> ad;
  RewardedInterstitialAd::Load(
      *net, "ri", AdRequest::Builder().Build(),
      [&](std::shared_ptr<RewardedInterstitialAd> a, const AdError*) { ad = a; });
  StepSeconds(AdTimings::kLoadSeconds + 0.05);
  ASSERT_TRUE(ad);
  bool rewarded = false;
  bool dismissed = false;
  ad->dismissed.Subscribe(this, [&] { dismissed = true; });
  ad->Show([&](const Reward&) { rewarded = true; });
  // Must follow Show, since it is the started show that survives. Once the last reference here is
  // dropped too, the callbacks can arrive only if the network itself holds the ad.
  ad->Destroy();
  ad.reset();  // dropped: the pending show keeps it alive
  StepSeconds(AdTimings::kShowSeconds + 0.1);
  EXPECT_TRUE(rewarded);
  EXPECT_TRUE(dismissed);
}

// A second call replaces the first one's callback instead of queueing behind it, so the first
// counter stays at 0. It reaches 1 later through a third call, made once initialisation is
// complete.
TEST_F(AdNetworkTest, InitialiseCalledAgainWhilePendingCompletesOnceForTheLatestCall) {
  int first = 0;
  int second = 0;
  net->Initialize([&](const InitializationStatus&) { ++first; });
  net->Initialize([&](const InitializationStatus&) { ++second; });
  EXPECT_FALSE(net->initialized());
  Step(3);
  EXPECT_TRUE(net->initialized());
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  net->Initialize([&](const InitializationStatus&) { ++first; });
  Step();
  EXPECT_EQ(first, 1) << "after completion a call completes again";
}

}  // namespace
}  // namespace sdk::ads

namespace sdk::ads {
namespace {

TEST(AdStandInTest, ShownBannersAndAFullScreenAdvertisementAreDrawnOverTheInterface) {
  auto e = test::MakeEngine();
  engine::InstallUi(*e);
  AdNetwork& net = AdNetwork::Of(*e);
  const auto topLayer = [&]() -> const engine::UiLayer* {
    for (const auto& l : e->Singleton<engine::UiDrawList>().layers) {
      if (l.sortingOrder == 1 << 20) return &l;
    }
    return nullptr;
  };
  auto banner = BannerView::Create(net, "b", AdSize::SmartBanner, AdPosition::Top);
  banner->LoadAd(AdRequest::Builder().Build());
  banner->Show();
  auto rewarded = RewardedAd::Create(net, "r");
  rewarded->LoadAd(AdRequest::Builder().Build());
  // Half a second, which is still short of the load time; the 35 frames after it bring the total
  // to 65 and carry both loads past it.
  test::StepFrames(*e, 30);
  EXPECT_EQ(topLayer(), nullptr) << "nothing on screen before the loads";
  test::StepFrames(*e, 35);
  const engine::UiLayer* layer = topLayer();
  ASSERT_NE(layer, nullptr);
  // Interface coordinates grow upwards, so the top edge of the screen is its height and the
  // highest vertex should lie exactly there.
  const float top = static_cast<float>(e->screen().height);
  float highest = 0.0f;
  for (const auto& v : e->Singleton<engine::UiDrawList>().vertices)
    highest = std::max(highest, v.position.y);
  EXPECT_FLOAT_EQ(highest, top) << "the strip sits at the top";
  const size_t bannerOnly = e->Singleton<engine::UiDrawList>().vertices.size();
  rewarded->Show();
  test::StepFrames(*e, 2);
  // A plain rectangle takes 4 vertices. Requiring more than 4 extra shows that something besides a
  // bare panel was drawn.
  EXPECT_GT(e->Singleton<engine::UiDrawList>().vertices.size(), bannerOnly + 4)
      << "the panel and its text";
  test::StepFrames(*e, static_cast<int>(AdTimings::kShowSeconds * 60) + 5);
  EXPECT_EQ(e->Singleton<engine::UiDrawList>().vertices.size(), bannerOnly);
}

/// Whether the frame's stand-in layer holds a vertex of this colour.
bool DrawsColour(engine::Engine& e, const glm::vec4& colour) {
  // Goes from layer to batch to index range to vertex, so a colour counts only when a drawn index
  // refers to it. The comparison is exact on all four channels.
  const auto& list = e.Singleton<engine::UiDrawList>();
  for (const auto& l : list.layers) {
    if (l.sortingOrder != 1 << 20) continue;
    for (const auto& b : l.batches) {
      for (uint32_t i = 0; i < b.indexCount; ++i) {
        if (glm::all(glm::equal(list.vertices[list.indices[b.firstIndex + i]].color, colour))) {
          return true;
        }
      }
    }
  }
  return false;
}

TEST(AdStandInTest, BannersSitInsideTheSafeAreaClearOfANotch) {
  auto e = test::MakeEngine();
  engine::InstallUi(*e);
  e->screen().safeAreaInsets = {88, 21, 44, 0};  // left, bottom, right, top
  e->screen().Resize(1280, 720);
  AdNetwork& net = AdNetwork::Of(*e);
  auto strip = BannerView::Create(net, "b", AdSize::SmartBanner, AdPosition::Top);
  auto box = BannerView::Create(net, "m", AdSize::MediumRectangle, AdPosition::BottomLeft);
  for (auto* b : {strip.get(), box.get()}) {
    b->LoadAd(AdRequest::Builder().Build());
    b->Show();
  }
  test::StepFrames(*e, 70);
  ASSERT_EQ(net.bannerRects().size(), 2u);
  // Rectangles are left, bottom, right, top. The strip runs from 88 to 1280 - 44 = 1236 and hangs
  // from 720, 50 high, so its bottom is 670. The box starts at the safe corner (88, 21) and ends
  // at 88 + 300 = 388 and 21 + 250 = 271.
  EXPECT_EQ(net.bannerRects()[0], glm::vec4(88, 670, 1236, 720))
      << "the strip across the safe width";
  EXPECT_EQ(net.bannerRects()[1], glm::vec4(88, 21, 388, 271)) << "the box in the safe corner";
}

struct StandInCase {
  const char* what;
  bool banner;       // a top strip on screen
  bool box;          // the 300x250 box at the bottom left
  const char* full;  // a full-screen format shown, or null
  // The expected texts in drawing order, banners before the full-screen card. In the last row the
  // strip gives the first two and the rewarded card the other three.
  std::vector<std::string> words;
};

TEST(AdStandInTest, EachStandInIsABorderedColouredCardLabelledTestAd) {
  const StandInCase cases[] = {
      {"top strip", true, false, nullptr, {"Test Ad", "This is a test banner"}},
      {"box", false, true, nullptr, {"Test Ad", "Test Ad", "300 x 250"}},
      {"interstitial", false, false, "interstitial", {"Test Ad", "Test Ad", "Interstitial"}},
      {"rewarded over a strip",
       true,
       false,
       "rewarded",
       {"Test Ad", "This is a test banner", "Test Ad", "Test Ad", "Rewarded video"}},
  };
  for (const StandInCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto e = test::MakeEngine();
    engine::InstallUi(*e);
    AdNetwork& net = AdNetwork::Of(*e);
    std::vector<std::shared_ptr<BannerView>> banners;
    if (c.banner)
      banners.push_back(BannerView::Create(net, "b", AdSize::SmartBanner, AdPosition::Top));
    if (c.box) {
      banners.push_back(
          BannerView::Create(net, "m", AdSize::MediumRectangle, AdPosition::BottomLeft));
    }
    for (auto& b : banners) {
      b->LoadAd(AdRequest::Builder().Build());
      b->Show();
    }
    std::shared_ptr<InterstitialAd> interstitial;
    std::shared_ptr<RewardedAd> rewarded;
    // Wrapped in a string to compare the text and not the pointers. A non-null value other than
    // "interstitial" takes the rewarded branch.
    if (c.full && std::string(c.full) == "interstitial") {
      interstitial = InterstitialAd::Create(net, "i");
      interstitial->LoadAd(AdRequest::Builder().Build());
    } else if (c.full) {
      rewarded = RewardedAd::Create(net, "r");
      rewarded->LoadAd(AdRequest::Builder().Build());
    }
    test::StepFrames(*e, 70);
    // The full-screen ad is shown after the 70 frames because it has to be loaded first, unlike
    // the banners, whose Show may come before their load ends.
    if (interstitial) interstitial->Show();
    if (rewarded) rewarded->Show();
    test::StepFrames(*e, 2);
    EXPECT_EQ(net.standInWords(), c.words);
    EXPECT_TRUE(DrawsColour(*e, detail::AdStandIns::kBorder));
    EXPECT_TRUE(DrawsColour(*e, detail::AdStandIns::kBadge));
    // Border and badge belong to every card, but the fill tells the kinds apart. Checking for
    // equality also catches a fill that appears when its kind is not on screen.
    EXPECT_EQ(DrawsColour(*e, detail::AdStandIns::kBannerFill), c.banner || c.box);
    EXPECT_EQ(DrawsColour(*e, detail::AdStandIns::kFullScreenFill), c.full != nullptr);
    EXPECT_FALSE(DrawsColour(*e, {0.55f, 0.55f, 0.55f, 0.95f})) << "no grey box";
  }
}

}  // namespace
}  // namespace sdk::ads
