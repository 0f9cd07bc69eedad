// Levels 5 and 6 as stored in the gameplay scene, played in process: the key put out at random,
// level 6's doors and the friend in the cage; and the key directors on a faulty key list.
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/runtime/Engine.h"
#include "game/GameTestSupport.h"
#include "game/core/PlayerPrefs.h"
#include "game/levels/L5Script.h"
#include "game/levels/L6Script.h"
#include "kit/fps/Pickup.h"
#include "support/TestSupport.h"

namespace game {
namespace {

struct KeyLevel {
  int level;
  const char* lockId;
  std::array<const char*, 5> spots;
};

const KeyLevel kKeyLevels[] = {
    {5, "HallDoorKey", {"TVCabinet", "KitchenCounter", "Sideboard", "HatBox", "HallConsole"}},
    {6,
     "RingDoorKey",
     {"BedsideTable", "BathSink", "MirrorTable", "KitchenIsland", "CarouselHorse"}},
};

const char* const kLevel6Doors[] = {"StoreRoomDoor", "BathroomDoor", "ClownBedroomDoor"};

/// The gameplay scene of one level with the engine's random source seeded, as `--seed` does.
class KeyLevelScene : public gametest::LevelScene {
 protected:
  void LoadSeeded(int level, uint64_t seed) {
    e_.reset();
    warnings_.clear();
    e_ = gametest::MakeGameEngine();
    e_->log().AddSink([this](engine::LogLevel l, std::string_view line) {
      if (l != engine::LogLevel::Info) warnings_.emplace_back(line);
    });
    e_->random().Seed(seed);
    _PlayerPrefs::SetCurrentLevelNumber(level);
    _PlayerPrefs::SetLevelNumber(level);
    e_->scenes().LoadNow("2_Gameplay");
    Step(1);
  }
  std::string Root(int level) { return "Levels/Level" + std::to_string(level); }
  engine::GameObject* Key(int level, const std::string& spot) {
    return Find(Root(level) + "/KeySpots/" + spot + "/Key");
  }
  engine::BoxCollider* DoorBox(const std::string& door) {
    engine::GameObject* pivot = Find("World/ClownHouse/Doors/" + door);
    return pivot ? pivot->GetComponent<engine::BoxCollider>() : nullptr;
  }

  /// The spots whose key is active.
  std::vector<std::string> ActiveSpots(const KeyLevel& lv) {
    std::vector<std::string> active;
    for (const char* spot : lv.spots) {
      if (Key(lv.level, spot)->activeInHierarchy()) active.emplace_back(spot);
    }
    return active;
  }
};

TEST_F(KeyLevelScene, EachRunPutsOutExactlyOneKeyTheSeedDecidesWhere) {
  for (const KeyLevel& lv : kKeyLevels) {
    std::vector<std::string> firstRun;
    for (uint64_t seed : {1u, 2u, 1u}) {
      LoadSeeded(lv.level, seed);
      for (const char* spot : lv.spots) {
        engine::GameObject* key = Key(lv.level, spot);
        ASSERT_NE(key, nullptr);
        const auto* pickup = key->GetComponent<kit::fps::Pickup>();
        ASSERT_NE(pickup, nullptr) << spot;
        EXPECT_EQ(pickup->itemId, lv.lockId) << spot;
      }
      const std::vector<std::string> active = ActiveSpots(lv);
      ASSERT_EQ(active.size(), 1u) << "level " << lv.level << ", seed " << seed;
      if (firstRun.empty()) {
        firstRun = active;
      } else if (seed == 1) {
        EXPECT_EQ(active, firstRun) << "level " << lv.level << ": seed 1 again, another place";
      }
      EXPECT_TRUE(warnings_.empty()) << warnings_.front();
    }
  }
}

TEST_F(KeyLevelScene, TwentySeedsDrawEachOfTheFiveSpots) {
  // The draw as the director makes it before the first frame, repeated on one loaded level with
  // the random source seeded afresh (a whole scene load per seed would cost seconds).
  for (const KeyLevel& lv : kKeyLevels) {
    LoadSeeded(lv.level, 1);
    std::set<std::string> drawn;
    for (uint64_t seed = 1; seed <= 20; ++seed) {
      for (const char* spot : lv.spots) Key(lv.level, spot)->SetActive(false);
      e_->random().Seed(seed);
      if (lv.level == 5) {
        L5Script::Static->ActiveRandomkey();
      } else {
        L6Script::Static->ActiveRandomkey();
      }
      const std::vector<std::string> active = ActiveSpots(lv);
      ASSERT_EQ(active.size(), 1u) << "level " << lv.level << ", seed " << seed;
      drawn.insert(active.front());
    }
    EXPECT_EQ(drawn.size(), lv.spots.size()) << "level " << lv.level;
  }
}

TEST_F(KeyLevelScene, LevelSixOpensItsThreeDoorsAndSeatsTheSobbingFriend) {
  // The three doors are unusable as the scene leaves them (level 5 shows it) until level 6's
  // director switches their door boxes on.
  for (int level : {5, 6}) {
    LoadSeeded(level, 1);
    for (const char* door : kLevel6Doors) {
      engine::BoxCollider* box = DoorBox(door);
      ASSERT_NE(box, nullptr) << door;
      EXPECT_EQ(box->enabled(), level == 6) << door << " in level " << level;
    }
  }
  L6Script* director = L6Script::Static.get();
  ASSERT_NE(director, nullptr);
  EXPECT_EQ(&director->door1->gameObject(), Find("World/ClownHouse/Doors/StoreRoomDoor"));

  engine::GameObject* friendObj = Find("Levels/Level6/L6Friend");
  ASSERT_NE(friendObj, nullptr);
  EXPECT_EQ(director->kid.get(), friendObj->GetComponent<engine::Animator>());
  EXPECT_EQ(friendObj->GetComponent<engine::Animator>()->currentState(), "Sit");
  EXPECT_EQ(friendObj->tag(), "kid");
  const auto* sob = friendObj->GetComponent<engine::AudioSource>();
  ASSERT_NE(sob, nullptr);
  EXPECT_TRUE(sob->loop);
  EXPECT_TRUE(sob->isPlaying());
  EXPECT_FLOAT_EQ(sob->maxDistance, 12.0f);
  EXPECT_TRUE(warnings_.empty()) << warnings_.front();
}

TEST_F(KeyLevelScene, EveryKeyCanBeAimedAtFromWhereAPlayerStands) {
  // A key buried in the furniture it lies on cannot be taken: the aim ray meets the furniture
  // first. From eye height, 1.2 m away on one of eight sides, some ray must meet the key itself.
  constexpr float kEye = 25.45f + 1.6f;
  constexpr float kAway = 1.2f;
  for (const KeyLevel& lv : kKeyLevels) {
    LoadSeeded(lv.level, 1);
    for (const char* spot : lv.spots) Key(lv.level, spot)->SetActive(true);
    engine::Physics& physics = engine::Physics::Of(*e_);
    physics.SyncTransforms();
    for (const char* spot : lv.spots) {
      engine::GameObject* key = Key(lv.level, spot);
      const glm::vec3 target = key->transform().position();
      bool seen = false;
      for (int side = 0; side < 8 && !seen; ++side) {
        const float a = static_cast<float>(side) * 0.785398f;
        const glm::vec3 eye(target.x + kAway * std::sin(a), kEye, target.z + kAway * std::cos(a));
        engine::RaycastHit hit;
        if (physics.Raycast(engine::Ray{eye, glm::normalize(target - eye)}, 2.5f, &hit)) {
          seen = hit.gameObject == key;
        }
      }
      EXPECT_TRUE(seen) << "level " << lv.level << ": the key at " << spot << " is out of reach";
    }
  }
}

// ---- the directors on a scene of their own ---------------------------------------------------

class KeyDirector : public ::testing::Test {
 protected:
  void SetUp() override {
    e = gametest::MakeGameEngine();
    e->log().AddSink([this](engine::LogLevel level, std::string_view line) {
      if (level == engine::LogLevel::Error) errors.emplace_back(line);
    });
  }
  void Load(const std::string& director) {
    e->scenes().LoadFromText("Keys", R"({"objects": [
      {"name": "Friend", "components": [{"type": "Animator"}]},
      {"name": "DoorA", "components": [{"type": "BoxCollider", "enabled": false}]},
      {"name": "Spots", "children": [{"name": "A", "active": false}, {"name": "B", "active": false}]},
      {"name": "Director", "components": [)" +
                                         director + R"(]}]})");
    test::StepFrames(*e, 3);
  }
  int ActiveSpots() {
    return static_cast<int>(test::FindPath(*e, "Spots/A")->activeSelf()) +
           static_cast<int>(test::FindPath(*e, "Spots/B")->activeSelf());
  }

  std::unique_ptr<engine::Engine> e;
  std::vector<std::string> errors;
};

TEST_F(KeyDirector, AnEmptyKeyListIsLoggedAsAnErrorAndPutsOutNothing) {
  const char* const directors[] = {
      R"({"type": "L5Script", "keys": []})",
      R"({"type": "L6Script", "keys": [], "door1": "DoorA", "kid": "Friend"})",
  };
  for (const char* director : directors) {
    errors.clear();
    Load(director);
    ASSERT_EQ(errors.size(), 1u) << director;
    EXPECT_NE(errors[0].find("keys"), std::string::npos) << errors[0];
    EXPECT_EQ(ActiveSpots(), 0);
  }
  // Level 6's other set-up does not depend on the keys.
  EXPECT_TRUE(test::FindPath(*e, "DoorA")->GetComponent<engine::BoxCollider>()->enabled());
  EXPECT_EQ(test::FindPath(*e, "Friend")->GetComponent<engine::Animator>()->currentState(), "Sit");
  // Calling it again later is just as harmless.
  L6Script::Static->ActiveRandomkey();
  EXPECT_EQ(errors.size(), 2u);
}

TEST_F(KeyDirector, ASlotNamingNoObjectIsLoggedAndTheOthersStayPut) {
  // Two slots, one of them empty: over a few seeds the draw lands on both.
  int emptyDraws = 0;
  for (uint64_t seed = 1; seed <= 8; ++seed) {
    errors.clear();
    e->random().Seed(seed);
    Load(R"({"type": "L5Script", "keys": ["Spots/A", null]})");
    const int active = ActiveSpots();
    EXPECT_EQ(active + static_cast<int>(errors.size()), 1) << "seed " << seed;
    emptyDraws += static_cast<int>(errors.size());
  }
  EXPECT_GT(emptyDraws, 0);
  EXPECT_LT(emptyDraws, 8);
}

}  // namespace
}  // namespace game
