#include "game/gameplay/Game_Controller.h"

#include <string>

#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshBuilder.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Reflect.h"
#include "game/core/PlayerPrefs.h"
#include "game/gameplay/GamePlayScript.h"
#include "kit/fps/FirstPersonLook.h"

namespace game {

bool (*Game_Controller::startPatrol)(engine::GameObject& clown) = nullptr;
engine::Routine (*Game_Controller::windowTask)() = nullptr;

engine::Ref<Game_Controller> Game_Controller::Static;

namespace {

constexpr int kLevelCount = 8;

bool IsPlayableLevel(int level) {
  return level >= 1 && level <= kLevelCount;
}

/// Horizontal cell of the navigation mesh in the clown house's levels: its 1.0 m doorways stay
/// open only with cells finer than the engine's default (docs/clown-house.md).
constexpr float kHouseNavCellSize = 0.1f;

}  // namespace

void Game_Controller::Awake() {
  Static = this;
  SetInitial();
}

void Game_Controller::Start() {
  once = false;
  // The screen is kept awake by the application for the whole run (see GamePlayScript).
  LevelsSetting();
}

void Game_Controller::Reflect(engine::Reflector& r) {
  r.Field("lPlay", lPlay);
  r.Field("levelPositions", levelPositions);
  r.Field("clownPositions", clownPositions);
  r.Field("cameras", cameras);
  r.Field("player", player);
  r.Field("mainCamera", mainCamera);
  r.Field("clown", clown);
  r.Field("mainDoor1", mainDoor1);
  r.Field("mainDoor2", mainDoor2);
  r.Field("doors", doors);
  r.Operation("Drag", this, &Game_Controller::Drag);
}

engine::GameObject* Game_Controller::Slot(const std::vector<engine::Ref<engine::GameObject>>& list,
                                          const char* field, int index) {
  if (index < 0 || static_cast<size_t>(index) >= list.size() || !list[static_cast<size_t>(index)]) {
    engine().log().Warning(gameObject().path() + ": Game_Controller has no object in " + field +
                           " slot " + std::to_string(index) + "; fill it in the scene");
    return nullptr;
  }
  return list[static_cast<size_t>(index)].get();
}

void Game_Controller::SetInitial() {
  int level = _PlayerPrefs::GetCurrentLevelNumber();
  if (!IsPlayableLevel(level)) {
    // A hand-edited or damaged store: rather than an empty world, the first level, stored so
    // that everything reading the level after this creation step agrees.
    engine().log().Warning(gameObject().path() + ": stored current level " + std::to_string(level) +
                           " is not a level from 1 to 8; playing level 1");
    level = 1;
    _PlayerPrefs::SetCurrentLevelNumber(level);
  }
  const int slot = level - 1;
  engine::NavMeshBuilder::Of(engine()).settings.cellSize =
      level >= 5 ? kHouseNavCellSize : engine::NavMeshSettings{}.cellSize;
  if (engine::GameObject* root = Slot(lPlay, "lPlay", slot)) root->SetActive(true);
  if (engine::GameObject* marker = Slot(levelPositions, "levelPositions", slot)) {
    PositonPlayer(player, marker->transform().localPosition(),
                  marker->transform().localEulerAngles());
  }
  if (engine::GameObject* marker = Slot(clownPositions, "clownPositions", slot)) {
    PositonPlayer(clown, marker->transform().localPosition(),
                  marker->transform().localEulerAngles());
  }
}

void Game_Controller::PositonPlayer(engine::GameObject* obj, const glm::vec3& pos,
                                    const glm::vec3& rot) {
  if (!obj) {
    engine().log().Warning(gameObject().path() +
                           ": Game_Controller.PositonPlayer has no object to place; fill player "
                           "and clown in the scene");
    return;
  }
  obj->transform().SetLocalPosition(pos);
  obj->transform().SetEulerAngles(rot);
  // The look turns the body about world up and the camera about its x: give it the marker's
  // heading and pitch, so its next frame keeps this pose.
  if (auto* look = obj->GetComponent<kit::fps::FirstPersonLook>())
    look->SetLookAngles(rot.y, rot.x);
}

void Game_Controller::SwitchOnDoor(int index) {
  if (engine::GameObject* door = Slot(doors, "doors", index)) door->SetActive(true);
}

void Game_Controller::LevelsSetting() {
  const int level = _PlayerPrefs::GetCurrentLevelNumber();
  if (!IsPlayableLevel(level)) return;  // stored after SetInitial repaired it: leave it be

  if (level == 3 || level == 4) {
    if (clown) clown->SetActive(false);
  }
  switch (level) {
    case 1:
    case 2:
    case 3:
    case 4:
      SwitchOnDoor(0);
      SwitchOnDoor(2);
      SwitchOnDoor(4);
      break;
    case 5:
      SwitchOnDoor(1);
      SwitchOnDoor(2);
      SwitchOnDoor(4);
      break;
    case 6:
      SwitchOnDoor(1);
      SwitchOnDoor(3);
      SwitchOnDoor(4);
      break;
    default:  // 7, 8
      SwitchOnDoor(1);
      SwitchOnDoor(3);
      SwitchOnDoor(5);
      break;
  }
  if (level >= 5) {
    // The clown hunts: its navigation agent first, then its patrol.
    if (!clown) {
      engine().log().Warning(
          gameObject().path() +
          ": Game_Controller has no clown to hunt with; fill clown in the scene");
    } else {
      if (auto* agent = clown->GetComponent<engine::NavMeshAgent>()) {
        agent->SetEnabled(true);
      } else {
        engine().log().Warning(clown->path() + ": the clown has no NavMeshAgent to hunt with");
      }
      if (!startPatrol || !startPatrol(*clown)) {
        engine().log().Warning(clown->path() + ": the clown has no ClownHandler to hunt with");
      }
    }
  }
}

void Game_Controller::Drag() {
  if (_PlayerPrefs::GetCurrentLevelNumber() != 1 || once) return;
  once = true;
  if (GamePlayScript* gameplay = GamePlayScript::Static.get(); gameplay && gameplay->textBg) {
    gameplay->StartCoroutine(gameplay->FadeCanvasGroup(gameplay->textBg, 1.0f, 0.0f, 1.0f));
  }
  // Then the window prompt, run as a routine of the level set-up: 3 s, then the window is armed.
  if (windowTask) StartCoroutine(windowTask());
}

}  // namespace game
