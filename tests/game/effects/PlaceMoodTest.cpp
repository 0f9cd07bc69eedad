// A place's air: its fog, ambient light and sky while it is on, and the old ones back after.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSettings.h"
#include "engine/runtime/Engine.h"
#include "game/effects/PlaceMood.h"
#include "support/TestSupport.h"

namespace game {
namespace {

// Switches one PlaceMood on and off through its object's active flag and reads the render settings
// and the main camera after each switch. The old values are set first and all differ from the
// mood's, so a check can tell which side is in force. Every switch is followed by one stepped
// frame before anything is read.
TEST(PlaceMood, SetsTheFogAmbientAndSkyWhileOnAndGivesTheOldOnesBackWhenOff) {
  auto e = test::MakeEngine();
  auto* rs = e->CreateObject("RenderSettings")->AddComponent<engine::RenderSettings>();
  rs->fog = true;
  rs->ambientLight = {0.1f, 0.1f, 0.1f, 1.0f};
  rs->fogColor = {0.2f, 0.2f, 0.2f, 1.0f};
  rs->fogStartDistance = 5.0f;
  rs->fogEndDistance = 40.0f;
  engine::GameObject* camObject = e->CreateObject("Main Camera");
  camObject->SetTag("MainCamera");
  auto* cam = camObject->AddComponent<engine::Camera>();
  cam->backgroundColor = {0.3f, 0.3f, 0.3f, 1.0f};

  engine::GameObject* place = e->CreateObject("Level");
  // Off before the component is added, so the frame stepped below runs with the place inactive and
  // must leave the old fog colour alone.
  place->SetActive(false);
  auto* mood = place->AddComponent<PlaceMood>();
  mood->ambientLight = {0.05f, 0.06f, 0.1f, 1.0f};
  mood->fogColor = {0.06f, 0.07f, 0.11f, 1.0f};
  mood->fogStartDistance = 2.0f;
  mood->fogEndDistance = 28.0f;
  test::StepFrames(*e, 1);
  EXPECT_EQ(rs->fogColor, glm::vec4(0.2f, 0.2f, 0.2f, 1.0f)) << "an inactive place changes nothing";

  // The second round catches old values saved wrongly: had the mood kept its own 2 and 28 as the
  // old distances, the second switch off would not give back 5 and 40.
  for (int round = 0; round < 2; ++round) {
    place->SetActive(true);
    test::StepFrames(*e, 1);
    EXPECT_EQ(rs->ambientLight, mood->ambientLight);
    EXPECT_EQ(rs->fogColor, mood->fogColor);
    // The sky takes the fog's colour, so the two must match.
    EXPECT_EQ(cam->backgroundColor, mood->fogColor);
    EXPECT_FLOAT_EQ(rs->fogStartDistance, 2.0f);
    EXPECT_FLOAT_EQ(rs->fogEndDistance, 28.0f);
    EXPECT_TRUE(rs->fog);

    place->SetActive(false);
    test::StepFrames(*e, 1);
    EXPECT_EQ(rs->ambientLight, glm::vec4(0.1f, 0.1f, 0.1f, 1.0f));
    EXPECT_EQ(rs->fogColor, glm::vec4(0.2f, 0.2f, 0.2f, 1.0f));
    EXPECT_EQ(cam->backgroundColor, glm::vec4(0.3f, 0.3f, 0.3f, 1.0f));
    EXPECT_FLOAT_EQ(rs->fogStartDistance, 5.0f);
    EXPECT_FLOAT_EQ(rs->fogEndDistance, 40.0f);
  }
}

}  // namespace
}  // namespace game
