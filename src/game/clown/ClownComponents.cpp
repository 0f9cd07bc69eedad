/*
 * Makes the five clown component types known to the registry by name and fills
 * Game_Controller::startPatrol, through which a clown's patrol is switched on from its game object
 * alone.
 */
#include "game/clown/ClownComponents.h"

#include "engine/core/GameObject.h"
#include "engine/scene/ComponentRegistry.h"
#include "game/clown/ClownFootstepsHandler.h"
#include "game/clown/ClownHandler.h"
#include "game/clown/ClownHandler1.h"
#include "game/clown/ClownScare.h"
#include "game/clown/FollowPlayer.h"
#include "game/gameplay/Game_Controller.h"

namespace game {

void RegisterClownComponents() {
  auto& r = engine::ComponentRegistry::Global();
  r.Register<ClownHandler>("ClownHandler");
  r.Register<ClownHandler1>("ClownHandler1");
  r.Register<ClownScare>("ClownScare");
  r.Register<FollowPlayer>("FollowPlayer");
  r.Register<ClownFootstepsHandler>("ClownFootstepsHandler");
  Game_Controller::startPatrol = [](engine::GameObject& clown) {
    // An object without a ClownHandler is left as it is, and the answer is false.
    auto* patrol = clown.GetComponent<ClownHandler>();
    if (patrol) patrol->SetEnabled(true);
    return patrol != nullptr;
  };
}

}  // namespace game
