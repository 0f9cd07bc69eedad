// The captions of the sound cues: what plays is what is captioned, only while the setting is on.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/prefs/Prefs.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/GameTestSupport.h"
#include "game/core/ComfortSettings.h"
#include "game/gameplay/SoundCaptions.h"
#include "support/TestSupport.h"
#include "support/TraceEvents.h"

namespace game {
namespace {

// Builds the least the captions need, without the gameplay scene: a listener, a canvas and one
// text line beneath it that carries SoundCaptions. Tests start sources with Source and read the
// line directly, or its history through TracedCaptions.
class Captions : public ::testing::Test {
 protected:
  void SetUp() override {
    e = gametest::MakeGameEngine();
    e->CreateObject("Ears")->AddComponent<engine::AudioListener>();
    engine::GameObject* canvas = e->CreateObject("Canvas");
    canvas->AddComponent<engine::RectTransform>();
    canvas->AddComponent<engine::Canvas>();
    // Name and parent give the path Canvas/Captions, which TracedCaptions looks for.
    engine::GameObject* line = e->CreateObject("Captions", &canvas->transform());
    line->AddComponent<engine::RectTransform>();
    text = line->AddComponent<engine::Text>();
    captions = line->AddComponent<SoundCaptions>();
    // No scene file fills the reference here, so it is set by hand.
    captions->text = text;
  }

  /// A source playing `clip` (a second of silence) at `distance` metres in front of the ears;
  /// placed in the world unless `flat`.
  engine::AudioSource* Source(const std::string& clip, float distance, bool flat = false) {
    engine::GameObject* go = e->CreateObject(clip + "Source");
    go->transform().SetPosition({0.0f, 0.0f, distance});
    auto* s = go->AddComponent<engine::AudioSource>();
    // Keeps the source silent until a test calls Play, so the moment of the caption is known.
    s->playOnAwake = false;
    s->spatialBlend = flat ? 0.0f : 1.0f;
    s->minDistance = 2.0f;
    // The reach goes beyond the farthest case (12 m), so a missing caption there comes from the
    // caption's own limit, not from the source's range.
    s->maxDistance = 16.0f;
    // 48000 zero samples at 48000 Hz on one channel make the second of silence; the clip's name is
    // what matters to the captions.
    s->clip = {clip, engine::AudioClip::FromSamples(clip, 1, 48000, std::vector<float>(48000))};
    return s;
  }

  // Every value the caption line was given, in order, including the empty text when it was
  // cleared.
  std::vector<std::string> TracedCaptions() {
    std::vector<std::string> out;
    for (const auto& t : test::CapturedEvents(e->trace(), "text")) {
      if (t["path"] == "Canvas/Captions") out.push_back(t["value"]);
    }
    return out;
  }

  std::unique_ptr<engine::Engine> e;
  engine::Text* text = nullptr;
  SoundCaptions* captions = nullptr;
};

// A clip played at a distance in metres, and the exact line expected for it.
struct CueCase {
  const char* clip;
  float distance;
  const char* caption;  // "" for none
};

// Footstep and Footstep1 differ by one character but belong to different walkers, so the clip name
// has to match in full.
TEST_F(Captions, EachCueIsCaptionedByTheSoundThatPlayedAndOnlyWithinItsReach) {
  ComfortSettings::SetCaptions(true);
  const CueCase cases[] = {
      {"clownNotice", 3.0f, "[the clown sees you!]"},
      {"clownLaugh", 3.0f, "[clown laughing]"},
      {"clownBlow", 3.0f, "[heavy breathing]"},
      {"Footstep", 4.0f, "[footsteps nearby]"},
      {"Footstep", 12.0f, ""},  // the clown's steps far off are not "nearby"
      {"Footstep1", 1.0f, ""},  // the player's own steps
      {"DoorCreak", 2.0f, "[door creaks]"},
      {"DoorLocked", 1.0f, "[door is locked]"},
      {"KidCry", 6.0f, "[kid crying]"},
      {"KeypadSuccess", 1.0f, "[keypad: code accepted]"},
      {"KeypadFail", 1.0f, "[keypad: wrong code]"},
      {"click", 1.0f, ""},
  };
  for (const CueCase& c : cases) {
    SCOPED_TRACE(std::string(c.clip) + " at " + std::to_string(c.distance));
    engine::AudioSource* s = Source(c.clip, c.distance);
    test::StepFrames(*e, 1);
    EXPECT_EQ(text->text(), "") << "nothing before the sound";
    s->Play();
    // Checked without stepping a frame: the caption appears within the Play call.
    EXPECT_EQ(text->text(), c.caption);
    test::StepFrames(*e, 200);  // 3.3 s: every caption has gone
    EXPECT_EQ(text->text(), "");
    // Takes the used source out of the scene before the next cue.
    s->gameObject().SetActive(false);
  }
}

TEST_F(Captions, OffByDefaultAndTheSwitchActsAtOnce) {
  Source("clownNotice", 2.0f)->Play();
  test::StepFrames(*e, 2);
  EXPECT_EQ(text->text(), "");
  EXPECT_TRUE(TracedCaptions().empty()) << "off by default: no caption at all";

  ComfortSettings::SetCaptions(true);
  // The notice sound started while captions were off, and switching them on does not caption it
  // afterwards: only the laugh and the creak appear.
  engine::AudioSource* laugh = Source("clownLaugh", 2.0f);
  laugh->Play();
  Source("DoorCreak", 2.0f)->Play();
  EXPECT_EQ(text->text(), "[clown laughing]\n[door creaks]");
  test::StepFrames(*e, 60);
  laugh->Play();  // heard again: one line, moved to the bottom with a fresh time
  EXPECT_EQ(text->text(), "[door creaks]\n[clown laughing]");
  // With the 60 frames before, the creak is 170/60 = 2.8 s old and the laugh 110/60 = 1.8 s, so a
  // caption's life ends between the two.
  test::StepFrames(*e, 110);  // the creak is 2.8 s old, the laugh 1.8 s
  EXPECT_EQ(text->text(), "[clown laughing]");

  ComfortSettings::SetCaptions(false);
  // Shown lines are cleared on the next frame, not by the setter.
  test::StepFrames(*e, 1);
  EXPECT_EQ(text->text(), "") << "switched off, what is shown goes";
  Source("KidCry", 2.0f)->Play();
  EXPECT_EQ(text->text(), "");
  const std::vector<std::string> traced = TracedCaptions();
  ASSERT_FALSE(traced.empty());
  // Each change is traced on its own, so the laugh stands alone before the creak joins it.
  EXPECT_EQ(traced.front(), "[clown laughing]");
  EXPECT_EQ(traced.back(), "");
}

}  // namespace
}  // namespace game
