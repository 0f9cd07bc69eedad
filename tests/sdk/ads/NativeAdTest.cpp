// The native ad loader on the simulated network: answers per profile and when offline, a loader
// the caller dropped, the drawn textures and texts of an advertisement, and the registration
// of its display objects.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/render/Texture.h"
#include "engine/runtime/Engine.h"
#include "sdk/ads/AdNetwork.h"
#include "sdk/ads/NativeAd.h"
#include "support/TestSupport.h"
#include "support/TraceEvents.h"

namespace sdk::ads {
namespace {

// Runs the native loader on a fresh engine and network, with time moved by stepping frames. Tests
// compare what the handlers receive with what the trace recorded, so a load that answers twice, or
// not at all, shows up on either side.
class NativeAdTest : public ::testing::Test {
 protected:
  void SetUp() override {
    e.reset();  // table cases start over with a fresh engine
    e = test::MakeEngine();
    net = &AdNetwork::Of(*e);
  }
  void Step(int frames = 1) { test::StepFrames(*e, frames); }
  void StepSeconds(double s) { Step(static_cast<int>(s * 60.0 + 0.5)); }
  // Returns whole trace entries and not just their names, because the tests also read fields such
  // as the error text, the asset and the unit.
  std::vector<nlohmann::json> NativeTrace(const std::string& event) const {
    std::vector<nlohmann::json> out;
    for (const auto& ev : test::CapturedEvents(e->trace(), "ad_sdk")) {
      if (ev["format"] == "native" && ev["event"] == event) out.push_back(ev);
    }
    return out;
  }

  std::unique_ptr<engine::Engine> e;
  AdNetwork* net = nullptr;
};

// Each row loads once through a loader that goes out of scope straight away, then checks for
// exactly one answer, of the right kind and not too early. ShowFail loads normally because that
// profile affects showing, and no show takes place here.
TEST_F(NativeAdTest, ADroppedLoaderAnswersOnceAfterTheProfilesLoadTimeOrFailsWithItsReason) {
  struct Case {
    const char* name;
    Profile profile;
    bool online;
    bool forNative;
    double answerSeconds;
    const char* error;  // null: loads
  };
  for (const Case& c : {
           Case{"fill", Profile::Fill, true, true, AdTimings::kLoadSeconds, nullptr},
           Case{"slow", Profile::Slow, true, true, AdTimings::kSlowLoadSeconds, nullptr},
           Case{"nofill", Profile::NoFill, true, true, AdTimings::kLoadSeconds, "No fill."},
           Case{"offline", Profile::Fill, false, true, AdTimings::kLoadSeconds, "Network error."},
           Case{"showfail loads", Profile::ShowFail, true, true, AdTimings::kLoadSeconds, nullptr},
           Case{"no native format", Profile::Fill, true, false, AdTimings::kLoadSeconds,
                "No ad format requested."},
       }) {
    SetUp();
    net->SetProfile(c.profile);
    if (!c.online) e->services().reachability = engine::NetworkReachability::NotReachable;
    std::vector<std::shared_ptr<NativeAd>> loaded;
    std::vector<AdError> failed;
    {
      AdLoader::Builder builder(*net, "native-unit");
      // Without this call the loader has no format to ask for. That is not rejected at once: the
      // load still waits the normal time and then fails through the same event as the other
      // errors.
      if (c.forNative) builder.ForNativeAd();
      std::shared_ptr<AdLoader> loader = builder.Build();
      loader->onNativeAdLoaded.Subscribe(
          this, [&](const NativeAdEventArgs& args) { loaded.push_back(args.nativeAd); });
      loader->onAdFailedToLoad.Subscribe(this, [&](const AdError& err) { failed.push_back(err); });
      // The pending load has to keep the loader and its subscriptions alive, since the last
      // reference held here ends with this block.
      loader->LoadAd(AdRequest::Builder().Build());
    }  // the caller keeps nothing
    // Stops 6 frames before the answer is due. The 12 frames that follow end about 6 past it, so
    // the answer has to fall inside that window.
    StepSeconds(c.answerSeconds - 0.1);
    EXPECT_TRUE(loaded.empty() && failed.empty()) << c.name << ": not before the load time";
    StepSeconds(0.2);
    // Long enough for even a slow load to finish, so a repeated or late second answer would make
    // the size checks below fail.
    StepSeconds(AdTimings::kSlowLoadSeconds);  // and nothing more afterwards
    if (c.error) {
      ASSERT_EQ(failed.size(), 1u) << c.name;
      EXPECT_TRUE(loaded.empty()) << c.name;
      EXPECT_EQ(failed[0].message, c.error) << c.name;
      ASSERT_EQ(NativeTrace("failed").size(), 1u) << c.name;
      EXPECT_EQ(NativeTrace("failed")[0]["error"], c.error) << c.name;
    } else {
      ASSERT_EQ(loaded.size(), 1u) << c.name;
      EXPECT_TRUE(failed.empty()) << c.name;
      ASSERT_TRUE(loaded[0]) << c.name;
      EXPECT_EQ(loaded[0]->adUnit(), "native-unit") << c.name;
      EXPECT_EQ(NativeTrace("loaded").size(), 1u) << c.name;
    }
    // The request is traced once whether it succeeds or fails, including when no format was
    // requested.
    EXPECT_EQ(NativeTrace("load").size(), 1u) << c.name;
    // An empty queue means no pending event is left to hold the dropped loader.
    EXPECT_EQ(net->pendingEvents(), 0u) << c.name << ": the loader is released";
  }
}

TEST_F(NativeAdTest, NoFillFailsWithCodeThreeInItsTextForm) {
  net->SetProfile(Profile::NoFill);
  std::string text;
  // The builder is a temporary that ends with this statement; the loader it built does not depend
  // on it.
  auto loader = AdLoader::Builder(*net, "u").ForNativeAd().Build();
  loader->onAdFailedToLoad.Subscribe(this, [&](const AdError& err) { text = err.ToString(); });
  loader->LoadAd(AdRequest::Builder().Build());
  StepSeconds(AdTimings::kLoadSeconds + 0.05);
  EXPECT_EQ(text, "Code: 3, Message: No fill.");
}

// One loader serves several loads. The second starts after the first has answered, and both ads
// stay held, so their identity and response ids can be compared.
TEST_F(NativeAdTest, EveryLoadGivesANewAdvertisementWithDrawnTexturesAndItsTexts) {
  auto loader = AdLoader::Builder(*net, "u").ForNativeAd().Build();
  std::vector<std::shared_ptr<NativeAd>> ads;
  loader->onNativeAdLoaded.Subscribe(
      this, [&](const NativeAdEventArgs& a) { ads.push_back(a.nativeAd); });
  loader->LoadAd(AdRequest::Builder().Build());
  StepSeconds(AdTimings::kLoadSeconds + 0.05);
  loader->LoadAd(AdRequest::Builder().Build());
  StepSeconds(AdTimings::kLoadSeconds + 0.05);
  ASSERT_EQ(ads.size(), 2u);
  EXPECT_NE(ads[0], ads[1]);
  EXPECT_NE(ads[0]->responseId(), ads[1]->responseId());

  const NativeAd& ad = *ads[1];
  EXPECT_EQ(ad.GetHeadlineText(), "Sample headline");
  EXPECT_EQ(ad.GetCallToActionText(), "Install");
  EXPECT_EQ(ad.GetAdvertiserText(), "Sample advertiser");
  // Compares pointers: asking twice must return the same texture and not draw a new one per call.
  EXPECT_EQ(ad.GetIconTexture(), ad.GetIconTexture()) << "one texture per advertisement";

  std::shared_ptr<engine::Texture> icon = ad.GetIconTexture();
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->width(), 64);
  EXPECT_EQ(icon->height(), 64);
  EXPECT_NE(icon->GetPixel(32, 32), icon->GetPixel(0, 0)) << "a pattern, not a flat square";
  EXPECT_EQ(icon->GetPixel(0, 0).a, 1.0f) << "the icon is opaque";

  std::shared_ptr<engine::Texture> logo = ad.GetAdChoicesLogoTexture();
  ASSERT_TRUE(logo);
  EXPECT_EQ(logo->width(), 16);
  // Three sample points tell the logo's parts apart: a far corner that is transparent, a point at
  // the left edge on the opaque triangle, and one further in whose colour differs because the mark
  // covers it.
  EXPECT_EQ(logo->GetPixel(15, 15).a, 0.0f) << "clear outside the triangle";
  EXPECT_EQ(logo->GetPixel(1, 8).a, 1.0f) << "the triangle";
  EXPECT_NE(logo->GetPixel(5, 10), logo->GetPixel(1, 8)) << "the mark on the triangle";
}

TEST_F(NativeAdTest, RegistrationsAreRecordedInCallOrderAndTracedAndAMissingObjectIsRefused) {
  // Built directly, without a load, so the unit and response id are known values that the trace
  // can be checked against.
  auto ad = std::make_shared<NativeAd>(net->core(), "u", "native-test");
  e->scenes().LoadFromText("S", R"({"objects": [{"name": "Icon"}, {"name": "Headline"}]})");
  Step();
  engine::GameObject* icon = test::FindPath(*e, "Icon");
  engine::GameObject* headline = test::FindPath(*e, "Headline");
  ASSERT_TRUE(icon && headline);
  EXPECT_TRUE(ad->RegisterHeadlineTextGameObject(headline));
  EXPECT_TRUE(ad->RegisterIconImageGameObject(icon));
  // A null object returns false and leaves nothing behind, in the list or in the trace. Five calls
  // therefore give four entries, and index 2 is the call to action that came after the refused
  // logo.
  EXPECT_FALSE(ad->RegisterAdChoicesLogoGameObject(nullptr));
  // An object may stand for more than one asset: the headline object is registered a second time
  // here, and the icon object just below.
  EXPECT_TRUE(ad->RegisterCallToActionGameObject(headline));
  EXPECT_TRUE(ad->RegisterAdvertiserTextGameObject(icon));

  const auto& regs = ad->registrations();
  ASSERT_EQ(regs.size(), 4u);
  EXPECT_EQ(regs[0].asset, NativeAsset::Headline);
  EXPECT_EQ(regs[0].objectName, "Headline");
  EXPECT_EQ(regs[1].asset, NativeAsset::IconImage);
  EXPECT_EQ(regs[2].asset, NativeAsset::CallToAction);
  EXPECT_EQ(regs[3].asset, NativeAsset::Advertiser);
  EXPECT_EQ(regs[3].objectName, "Icon");

  const auto traced = NativeTrace("register");
  ASSERT_EQ(traced.size(), 4u);
  // The trace uses its own lower-case asset names, so IconImage appears as "icon" and CallToAction
  // as "call_to_action".
  EXPECT_EQ(traced[1]["asset"], "icon");
  EXPECT_EQ(traced[1]["object"], "Icon");
  EXPECT_EQ(traced[1]["unit"], "u");
  EXPECT_EQ(traced[1]["response"], "native-test");
  EXPECT_EQ(traced[2]["asset"], "call_to_action");
}

}  // namespace
}  // namespace sdk::ads
