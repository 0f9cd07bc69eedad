/*
 * Makes the level components known to the engine by name and plugs level behaviour into two hooks
 * owned by other parts of the game. The hooks let the game controller and the chasing clown reach
 * a level's director without naming its class. Both look the director up when they run, so
 * registration can come before any level exists.
 */
#include "game/levels/LevelComponents.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/scene/ComponentRegistry.h"
#include "game/clown/ClownHandler1.h"
#include "game/gameplay/Game_Controller.h"
#include "game/levels/L10Collider.h"
#include "game/levels/L10Script.h"
#include "game/levels/L1Collider.h"
#include "game/levels/L1Script.h"
#include "game/levels/L2Collider.h"
#include "game/levels/L2Script.h"
#include "game/levels/L4Collider.h"
#include "game/levels/L4Script.h"
#include "game/levels/L5Script.h"
#include "game/levels/L6Script.h"
#include "game/levels/L7Collider.h"
#include "game/levels/L7Script.h"
#include "game/levels/L8Collider.h"
#include "game/levels/L8Script.h"
#include "game/levels/L9Collider.h"
#include "game/levels/L9Script.h"
#include "game/levels/WindowHandler.h"

namespace game {

void RegisterLevelComponents() {
  auto& r = engine::ComponentRegistry::Global();
  // The string is the key a type is registered under, so renaming the C++ class alone leaves that
  // key unchanged.
  r.Register<L1Collider>("L1Collider");
  r.Register<L1Script>("L1Script");
  r.Register<L2Collider>("L2Collider");
  r.Register<L2Script>("L2Script");
  r.Register<L4Collider>("L4Collider");
  r.Register<L4Script>("L4Script");
  r.Register<L5Script>("L5Script");
  r.Register<L6Script>("L6Script");
  r.Register<L7Collider>("L7Collider");
  r.Register<L7Script>("L7Script");
  r.Register<L8Collider>("L8Collider");
  r.Register<L8Script>("L8Script");
  r.Register<L9Collider>("L9Collider");
  r.Register<L9Script>("L9Script");
  r.Register<L10Collider>("L10Collider");
  r.Register<L10Script>("L10Script");
  r.Register<WindowHandler>("WindowHandler");
  // Without a level 1 director the hook returns an empty routine instead of starting the window
  // prompt.
  Game_Controller::windowTask = []() -> engine::Routine {
    L1Script* director = L1Script::Static.get();
    return director ? director->ActiveWindow() : engine::Routine{};
  };
  ClownHandler1::hideFriend = [] {
    // Both the director and its animator reference must be present; otherwise the catch hides
    // nothing.
    if (L8Script* director = L8Script::Static.get(); director && director->kid) {
      director->kid->gameObject().SetActive(false);
    }
  };
}

}  // namespace game
