// The comfort settings as the player meets them: the MORE SETTINGS panel of the title screen's
// settings and of the pause panel, the first start's brightness card, and what reaches the
// renderer.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/render/ParticleBudget.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/GameTestSupport.h"
#include "game/core/BrightnessCalibration.h"
#include "game/core/ComfortPanel.h"
#include "game/core/ComfortSettings.h"
#include "game/core/ComfortView.h"
#include "game/frontend/MainMenu.h"

namespace game {
namespace {

// Every test starts with its own engine from MakeGameEngine, so no setting carries over from
// another test. The tests reach the settings in two ways, through e->prefs() and through the
// static ComfortSettings calls, and expect both to see the same store.
class Comfort : public ::testing::Test {
 protected:
  void SetUp() override { e = gametest::MakeGameEngine(); }
  void Load(const char* scene) {
    // One frame runs after the load, so a test first looks at the scene when its objects have had
    // a frame.
    e->scenes().LoadNow(scene);
    Step();
  }
  void Step(int frames = 1) { test::StepFrames(*e, frames, 1.0 / 60.0); }
  // A missing object is recorded as a failure, but null still comes back and the test goes on, so
  // callers check the result before relying on it. Where an object is expected to be absent, the
  // tests call test::FindPath directly, as this helper would fail them.
  engine::GameObject* Find(const std::string& path) {
    engine::GameObject* found = test::FindPath(*e, path);
    if (!found) ADD_FAILURE() << "no object at " << path;
    return found;
  }
  /// Presses a button the way its onClick runs for a player.
  void Press(const std::string& path) {
    engine::GameObject* go = Find(path);
    // A failed ASSERT leaves only this helper, not the test that called it; the test goes on as if
    // the button had been pressed.
    ASSERT_NE(go, nullptr);
    ASSERT_TRUE(go->activeInHierarchy()) << path << " is not shown";
    // The callback is invoked directly, without a pointer or a hit test. The check above therefore
    // stands in for the player's view: a button on a hidden panel can't be pressed here.
    go->GetComponent<engine::Button>()->onClick.Invoke();
    Step();
  }
  // The text on a row's button. The row's name appears twice in the path: Quality is read from
  // Quality/BtnQuality/Label under the window. A missing label gives an empty string, so the
  // comparison fails without a crash.
  std::string Value(const std::string& row) {
    engine::GameObject* label = Find(std::string(ComfortPanel::kCanvasName) + "/Backdrop/Window/" +
                                     row + "/Btn" + row + "/Label");
    return label ? label->GetComponent<engine::Text>()->text() : "";
  }
  // Looked up anew on every call, because a scene load or a new engine replaces the menu. Needs
  // the title scene to be loaded: a null from Find would be dereferenced.
  MainMenu& menu() { return *Find("Menu")->GetComponent<MainMenu>(); }
  /// The title screen past the first start's policy panel, with the settings open.
  void OpenTitleSettings() {
    Load("0_MainMenu");
    // The policy comes first and the settings second, each with a frame of its own to take effect.
    menu().BtnAccept();
    Step();
    menu().BtnSetting();
    Step();
  }

  std::unique_ptr<engine::Engine> e;
};

TEST_F(Comfort, TheControlsShowAndWriteEverySetting) {
  OpenTitleSettings();
  Press("MenuCanvas/Setting/Window/" + std::string(ComfortPanel::kOpenerName));
  engine::GameObject* canvas = Find(ComfortPanel::kCanvasName);
  ASSERT_NE(canvas, nullptr);
  EXPECT_TRUE(canvas->activeSelf());
  // A fresh store: the defaults.
  EXPECT_EQ(Value("InvertLook"), "OFF");
  EXPECT_EQ(Value("FrameCap"), "60");
  EXPECT_EQ(Value("Quality"), "HIGH");
  EXPECT_EQ(Value("Captions"), "OFF");
  EXPECT_EQ(Value("ReducedMotion"), "OFF");
  // Filling the slider with the default must not count as a change by the player, so the key is
  // still absent after opening.
  EXPECT_FALSE(e->prefs().HasKey(ComfortSettings::kBrightnessKey)) << "opening writes nothing";

  // One row of the panel with its full circle of presses. stored[i] and shown[i] both belong to
  // press i + 1, so the two lists must have the same length.
  struct Toggle {
    const char* row;
    const char* key;
    std::vector<int> stored;  // after each press
    std::vector<std::string> shown;
  };
  // Each row starts at its default and ends there again. FrameCap goes from 60 to 0, shown as MAX,
  // then to 30 and back to 60.
  const Toggle toggles[] = {
      {"InvertLook", ComfortSettings::kInvertLookKey, {1, 0}, {"ON", "OFF"}},
      {"FrameCap", ComfortSettings::kFrameCapKey, {0, 30, 60}, {"MAX", "30", "60"}},
      {"Quality", ComfortSettings::kQualityKey, {0, 1}, {"LOW", "HIGH"}},
      {"Captions", ComfortSettings::kCaptionsKey, {1, 0}, {"ON", "OFF"}},
      {"ReducedMotion", ComfortSettings::kReducedMotionKey, {1, 0}, {"ON", "OFF"}},
  };
  const std::string window = std::string(ComfortPanel::kCanvasName) + "/Backdrop/Window/";
  for (const Toggle& t : toggles) {
    for (size_t i = 0; i < t.stored.size(); ++i) {
      Press(window + t.row + "/Btn" + t.row);
      EXPECT_EQ(e->prefs().GetInt(t.key), t.stored[i]) << t.row << " press " << i + 1;
      EXPECT_EQ(Value(t.row), t.shown[i]) << t.row << " press " << i + 1;
    }
  }

  auto* slider = Find(window + "Brightness/BrightnessSlider")->GetComponent<engine::Slider>();
  // The slider shows the default although nothing is stored under its key yet.
  EXPECT_FLOAT_EQ(slider->value(), ComfortSettings::kDefaultBrightness);
  // 2.1 is in range and is stored as it is; 9.0 is beyond the top and is stored as kMaxBrightness.
  slider->SetValue(2.1f);
  EXPECT_FLOAT_EQ(e->prefs().GetFloat(ComfortSettings::kBrightnessKey), 2.1f);
  slider->SetValue(9.0f);
  EXPECT_FLOAT_EQ(e->prefs().GetFloat(ComfortSettings::kBrightnessKey),
                  ComfortSettings::kMaxBrightness);

  Press(window + "BtnMoreBack");
  // The canvas is switched off and not destroyed, so the pointer taken on opening still serves.
  EXPECT_FALSE(canvas->activeSelf());
  EXPECT_TRUE(Find("MenuCanvas/Setting")->activeSelf()) << "back to the settings window";
}

TEST_F(Comfort, ThePausePanelOpensTheSamePanelAndClosingThePauseClosesIt) {
  // With the calibration marked as done, the first start's card has no part in this test.
  ComfortSettings::SetCalibrated(true);
  _PlayerPrefs::SetCurrentLevelNumber(7);
  _PlayerPrefs::SetLevelNumber(7);
  Load("2_Gameplay");
  Step(30);
  engine::GameObject* pause = Find("UI/GameplayCanvas/Popups/PausePanel");
  ASSERT_NE(pause, nullptr);
  // The pause panel is switched on directly, so this covers what hangs on the panel and not the
  // key or button that pauses.
  pause->SetActive(true);
  Step();
  Press("UI/GameplayCanvas/Popups/PausePanel/Window/" + std::string(ComfortPanel::kOpenerName));
  engine::GameObject* canvas = Find(ComfortPanel::kCanvasName);
  ASSERT_NE(canvas, nullptr);
  EXPECT_TRUE(canvas->activeSelf());
  Press(std::string(ComfortPanel::kCanvasName) + "/Backdrop/Window/Quality/BtnQuality");
  EXPECT_EQ(ComfortSettings::GetQuality(), ComfortSettings::Quality::Low);
  // Only the pause panel is switched off. The settings panel gets no call of its own and has one
  // frame to follow.
  pause->SetActive(false);  // a key closed the pause
  Step();
  EXPECT_FALSE(canvas->activeSelf());
}

// Both buttons close the card for good; they differ in what they keep. Done keeps the 1.2 the
// slider was moved to, while Skip puts the previewed 2.2 back to the default.
TEST_F(Comfort, TheFirstStartCardWaitsForThePolicyAndEitherButtonEndsIt) {
  struct Case {
    const char* button;
    float moved;
    float kept;  // the brightness stored after the button
  };
  const Case cases[] = {{"BtnCalibrationDone", 1.2f, 1.2f},
                        {"BtnCalibrationSkip", 2.2f, ComfortSettings::kDefaultBrightness}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    // Assigning alone would build the new engine while the old one still lived, so the old one
    // goes first.
    e.reset();  // one engine at a time: a fresh store for each case
    e = gametest::MakeGameEngine();
    Load("0_MainMenu");
    Step(30);
    EXPECT_EQ(test::FindPath(*e, BrightnessCalibration::kCardName), nullptr)
        << "not over the policy panel";
    menu().BtnAccept();
    Step(2);
    engine::GameObject* card = Find(BrightnessCalibration::kCardName);
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->activeSelf());
    EXPECT_FALSE(menu().isPress) << "the card leaves the menu free";
    const std::string f = std::string(BrightnessCalibration::kCardName) + "/Card/";
    auto* slider = Find(f + "CalibrationSlider")->GetComponent<engine::Slider>();
    auto* mark = Find(f + "Patch/Mark")->GetComponent<engine::Image>();
    slider->SetValue(c.moved);
    EXPECT_FLOAT_EQ(ComfortSettings::Brightness(), c.moved) << "the scene shows it at once";
    // The expected grey of the mark comes from the renderer's own curve, so the card's preview has
    // to match what the scene will look like.
    const float shown =
        engine::RenderSystem::BrightnessCurve(BrightnessCalibration::kMarkLevel, c.moved);
    EXPECT_FLOAT_EQ(mark->color.r, shown);
    Press(f + c.button);
    EXPECT_FALSE(card->activeSelf());
    EXPECT_TRUE(ComfortSettings::Calibrated());
    EXPECT_FLOAT_EQ(ComfortSettings::Brightness(), c.kept);
    // The same engine, so the store still holds the calibrated flag. The card came within two
    // frames before; five give it ample time to appear wrongly.
    Load("0_MainMenu");
    Step(5);
    EXPECT_EQ(test::FindPath(*e, BrightnessCalibration::kCardName), nullptr) << "once is enough";
  }
}

TEST_F(Comfort, TheRendererTakesTheStoredPictureSettingsClamped) {
  engine::RenderSystem rs;  // its switches only: no GL needed
  ComfortView::Apply(*e, &rs);
  EXPECT_FLOAT_EQ(rs.brightness, ComfortSettings::kDefaultBrightness);
  EXPECT_EQ(rs.pixelLights, ComfortView::kHighPixelLights);
  EXPECT_FLOAT_EQ(rs.renderScale, 1.0f);
  EXPECT_FLOAT_EQ(e->Singleton<engine::ParticleBudget>().emission, 1.0f);

  struct Stored {
    float value;
    float brightness;
  };
  // Values a slider could not have stored. NaN needs its own case: it compares false with both
  // bounds, so a plain clamp would let it through to the renderer.
  const Stored stored[] = {
      {2.0f, 2.0f},
      {9.0f, ComfortSettings::kMaxBrightness},
      {0.1f, ComfortSettings::kMinBrightness},
      {std::numeric_limits<float>::quiet_NaN(), ComfortSettings::kDefaultBrightness}};
  for (const Stored& s : stored) {
    // Written past ComfortSettings, so the limits must hold when the value is read and not only
    // when it is set.
    e->prefs().SetFloat(ComfortSettings::kBrightnessKey, s.value);  // a hand-edited store
    ComfortView::Apply(*e, &rs);
    EXPECT_FLOAT_EQ(rs.brightness, s.brightness) << "stored " << s.value;
  }

  ComfortSettings::SetQuality(ComfortSettings::Quality::Low);
  ComfortView::Apply(*e, &rs);
  EXPECT_EQ(rs.pixelLights, ComfortView::kLowPixelLights);
  EXPECT_FLOAT_EQ(rs.renderScale, ComfortView::kLowRenderScale);
  EXPECT_FLOAT_EQ(e->Singleton<engine::ParticleBudget>().emission, ComfortView::kLowParticles);
}

// Nothing here calls ComfortView::Apply: the running game has to notice the changed setting by
// itself within one frame, in both directions.
TEST_F(Comfort, TheGameAppliesAChangeInTheNextFrame) {
  Load("0_MainMenu");
  EXPECT_FLOAT_EQ(e->Singleton<engine::ParticleBudget>().emission, 1.0f);
  ComfortSettings::SetQuality(ComfortSettings::Quality::Low);
  Step();
  EXPECT_FLOAT_EQ(e->Singleton<engine::ParticleBudget>().emission, ComfortView::kLowParticles);
  ComfortSettings::SetQuality(ComfortSettings::Quality::High);
  Step();
  EXPECT_FLOAT_EQ(e->Singleton<engine::ParticleBudget>().emission, 1.0f);
}

}  // namespace
}  // namespace game
