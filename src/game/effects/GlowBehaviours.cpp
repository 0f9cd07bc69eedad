/*
 * Runs timed effects as coroutines: two behaviours blink a material keyword and two count down
 * once to remove or switch off their object. The blinkers share the Blink routine, which performs
 * one cycle, and their Glow methods chain the cycles together.
 */
#include "game/effects/GlowBehaviours.h"

#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Reflect.h"

namespace game {

namespace {

constexpr const char* kEmission = "_EMISSION";

/// One lit-then-dark cycle on the renderer's first material; the caller starts the next.
engine::Routine Blink(engine::Ref<engine::Renderer> renderer, float lit, float dark) {
  if (engine::Renderer* r = renderer.get(); r && r->material())
    r->material()->EnableKeyword(kEmission);
  co_await engine::WaitForSeconds{lit};
  // The reference is resolved again after the wait because the renderer may be gone by then. A
  // null renderer or material skips the switch, but the waiting goes on.
  if (engine::Renderer* r = renderer.get(); r && r->material())
    r->material()->DisableKeyword(kEmission);
  co_await engine::WaitForSeconds{dark};
}

}  // namespace

void EmissionM::Reflect(engine::Reflector& r) {
  r.Field("firstDelay", firstDelay);
  r.Field("secondDelay", secondDelay);
}

void EmissionM::OnEnable() {
  skin = gameObject().GetComponent<engine::MeshRenderer>();
  StartCoroutine(Glow());
}

engine::Routine EmissionM::Glow() {
  // The cast to the base renderer type lets one Blink serve both plain and skinned meshes.
  co_await Blink(engine::Ref<engine::Renderer>(skin.get()), firstDelay, secondDelay);
  // Each cycle is a new coroutine rather than a loop, so changed delays take effect from the next
  // cycle.
  StartCoroutine(Glow());
}

void EmissionSM::Reflect(engine::Reflector& r) {
  r.Field("firstDelay", firstDelay);
  r.Field("secondDelay", secondDelay);
}

void EmissionSM::Start() {
  skin = gameObject().GetComponent<engine::SkinnedMeshRenderer>();
  StartCoroutine(Glow());
}

engine::Routine EmissionSM::Glow() {
  // With no skinned renderer found in Start, the cycles continue without touching a material.
  co_await Blink(engine::Ref<engine::Renderer>(skin.get()), firstDelay, secondDelay);
  StartCoroutine(Glow());
}

void DestroyObject::Reflect(engine::Reflector& r) {
  r.Field("time", time);
}

void DestroyObject::Start() {
  StartCoroutine(Countdown());
}

engine::Routine DestroyObject::Countdown() {
  co_await engine::WaitForSeconds{time};
  engine().Destroy(&gameObject());
}

void DisableObject::Reflect(engine::Reflector& r) {
  r.Field("time", time);
}

void DisableObject::Start() {
  StartCoroutine(Countdown());
}

engine::Routine DisableObject::Countdown() {
  co_await engine::WaitForSeconds{time};
  gameObject().SetActive(false);
}

}  // namespace game
