/*
 * Enters each gameplay behaviour type in the global component registry under a text name equal to
 * its class name, which lets a scene refer to it by that text; renaming one breaks scenes that
 * hold the old name.
 */
#include "game/gameplay/GameplayComponents.h"

#include "engine/scene/ComponentRegistry.h"
#include "game/gameplay/DreadSound.h"
#include "game/gameplay/FadeScript.h"
#include "game/gameplay/GamePlayScript.h"
#include "game/gameplay/Game_Controller.h"
#include "game/gameplay/SoundCaptions.h"
#include "game/gameplay/TimeHandler.h"

namespace game {

void RegisterGameplayComponents() {
  auto& r = engine::ComponentRegistry::Global();
  r.Register<GamePlayScript>("GamePlayScript");
  r.Register<Game_Controller>("Game_Controller");
  r.Register<FadeScript>("FadeScript");
  r.Register<TimeHandler>("TimeHandler");
  r.Register<DreadSound>("DreadSound");
  r.Register<SoundCaptions>("SoundCaptions");
}

}  // namespace game
