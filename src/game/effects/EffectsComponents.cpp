/*
 * Pairs each effect behaviour's C++ type with a string name in the process-wide component
 * registry, so that objects can be given these behaviours by name. It must run before anything
 * looks those names up.
 */
#include "game/effects/EffectsComponents.h"

#include "engine/scene/ComponentRegistry.h"
#include "game/effects/GlowBehaviours.h"
#include "game/effects/InterfaceEffects.h"
#include "game/effects/LampFlicker.h"
#include "game/effects/MotionBehaviours.h"
#include "game/effects/PlaceMood.h"

namespace game {

// Each string repeats its class name letter for letter, including the triple l of bgScrollling.
// The string is separate from the C++ identifier: renaming a class here does not require a new
// string, and changing the string breaks data that uses the old one.
void RegisterEffectsComponents() {
  auto& r = engine::ComponentRegistry::Global();
  r.Register<LoopRotate>("LoopRotate");
  r.Register<ObjectRotation>("ObjectRotation");
  r.Register<Rotation>("Rotation");
  r.Register<ArrowEffect>("ArrowEffect");
  r.Register<RepeatTexture>("RepeatTexture");
  r.Register<BillboardBar>("BillboardBar");
  r.Register<EmissionM>("EmissionM");
  r.Register<EmissionSM>("EmissionSM");
  r.Register<DestroyObject>("DestroyObject");
  r.Register<DisableObject>("DisableObject");
  r.Register<ButtonEffect>("ButtonEffect");
  r.Register<ScaleBtnEffect>("ScaleBtnEffect");
  r.Register<DownArrowEffect>("DownArrowEffect");
  r.Register<LeftArrowEffect>("LeftArrowEffect");
  r.Register<ScrollScript>("ScrollScript");
  r.Register<bgScrollling>("bgScrollling");
  r.Register<UISlideIn>("UISlideIn");
  r.Register<ScaleIcons>("ScaleIcons");
  r.Register<SafeAreaDetection>("SafeAreaDetection");
  r.Register<SafeAreaPanel>("SafeAreaPanel");
  r.Register<Drag>("Drag");
  r.Register<BlinkEffect>("BlinkEffect");
  r.Register<SlideEffect>("SlideEffect");
  r.Register<LampFlicker>("LampFlicker");
  r.Register<PlaceMood>("PlaceMood");
}

}  // namespace game
