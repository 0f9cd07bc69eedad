/*
 * Fills the process-wide table through which scene data names the engine's component types. Each
 * call gives a type and its name; the template derives the factory and hook mask from the type.
 */
#include "engine/scene/EngineComponents.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SafeArea.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace engine {

// The calls may stand in any order, but names must be unique: registering another type as "Button"
// later would silently take over that entry.
void RegisterEngineComponents() {
  auto& r = ComponentRegistry::Global();
  // Register leaves `create` empty for exactly this type, so code using the entry must test it
  // before calling.
  r.Register<Transform>("Transform");
  r.Register<Camera>("Camera");
  r.Register<Light>("Light");
  r.Register<MeshRenderer>("MeshRenderer");
  r.Register<SkinnedMeshRenderer>("SkinnedMeshRenderer");
  r.Register<ParticleSystem>("ParticleSystem");
  r.Register<RenderSettings>("RenderSettings");
  // Not the same type as Transform, so this entry does get a factory.
  r.Register<RectTransform>("RectTransform");
  r.Register<Canvas>("Canvas");
  r.Register<CanvasScaler>("CanvasScaler");
  r.Register<CanvasGroup>("CanvasGroup");
  r.Register<SafeArea>("SafeArea");
  r.Register<Image>("Image");
  r.Register<RawImage>("RawImage");
  r.Register<Text>("Text");
  r.Register<Button>("Button");
  r.Register<Slider>("Slider");
  r.Register<AudioSource>("AudioSource");
  r.Register<AudioListener>("AudioListener");
  r.Register<BoxCollider>("BoxCollider");
  r.Register<SphereCollider>("SphereCollider");
  r.Register<CapsuleCollider>("CapsuleCollider");
  r.Register<MeshCollider>("MeshCollider");
  r.Register<Rigidbody>("Rigidbody");
  r.Register<CharacterController>("CharacterController");
  r.Register<NavMeshAgent>("NavMeshAgent");
  // Lookup by name is exact and case-sensitive: "Animator" finds this entry, "animator" yields
  // null. Renaming a string therefore breaks scene data that uses the old one.
  r.Register<Animator>("Animator");
}

}  // namespace engine
