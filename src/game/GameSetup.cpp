/*
 * Start-up wiring in two steps: component types are registered once, then each new engine gets its
 * assets and modules. Both are plain call sequences that keep no state here and report no failure
 * to the caller.
 */
#include "game/GameSetup.h"

#include "engine/modules/EngineComponents.h"
#include "engine/physics/Physics.h"
#include "engine/render/MaterialLibrary.h"
#include "engine/render/MeshFactory.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/UiModule.h"
#include "game/ads/PromotionComponents.h"
#include "game/clown/ClownComponents.h"
#include "game/core/ComfortView.h"
#include "game/core/CoreComponents.h"
#include "game/effects/EffectsComponents.h"
#include "game/frontend/FrontendComponents.h"
#include "game/frontend/MenuSprites.h"
#include "game/gameplay/FocusPause.h"
#include "game/gameplay/GameplayComponents.h"
#include "game/gameplay/LookFeel.h"
#include "game/levels/LevelComponents.h"
#include "game/player/GameKitHooks.h"
#include "game/player/PlayerComponents.h"
#include "kit/fps/FpsKit.h"
#include "kit/touch/DeviceInputFeed.h"
#include "kit/touch/TouchKit.h"
#include "kit/touch/VirtualInput.h"

namespace game {

void RegisterGameComponents() {
  // The engine's types go first, then the kits', then the game's own.
  engine::RegisterEngineComponents();
  kit::touch::RegisterTouchKitComponents();
  kit::fps::RegisterFpsKitComponents();
  RegisterCoreComponents();
  RegisterGameplayComponents();
  RegisterPlayerComponents();
  RegisterClownComponents();
  RegisterEffectsComponents();
  RegisterFrontendComponents();
  RegisterPromotionComponents();
  RegisterLevelComponents();
}

void InstallGameModules(engine::Engine& e) {
  engine::RegisterBuiltInMeshes(e.assets());
  engine::RegisterProceduralTextures(e.assets());
  kit::touch::RegisterTouchKitSprites(e.assets());
  RegisterMenuSprites(e.assets());
  // Runs with default UiSettings, so the default font comes from the path given there. Repeating
  // it on the same engine does nothing.
  engine::InstallUi(e);
  // The returned object is not needed here; the call stands after InstallUi to keep the virtual
  // input behind touch routing.
  kit::touch::VirtualInput::Of(e);
  kit::touch::InstallDeviceInputFeed(e);
  LookFeel::ApplyStick(e);
  FocusPause::Install(e);
  engine::InstallPhysics(e);
  InstallGameKitHooks(e);
  ComfortView::Install(e);
}

}  // namespace game
