/*
 * Fades the black overlay by running coroutines on one canvas group. The public calls set the
 * overlay's starting state and start a fade; when its alpha has reached the end value,
 * GameManager's Fade flag decides whether a fade back follows or touches are let through again.
 */
#include "game/gameplay/FadeScript.h"

#include <algorithm>

#include "engine/runtime/Engine.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "game/core/GameManager.h"
#include "game/gameplay/CanvasFade.h"

namespace game {

engine::Ref<FadeScript> FadeScript::Static;

namespace {

/// FadeIn's end value: black after a third of the fade, held to its end.
constexpr float kFadeInEnd = 3.0f;
constexpr float kFadeSeconds = 1.0f;
constexpr float kBlackoutSeconds = 2.5f;
/// Delay of the fade back when GameManager.Fade asked for one.
constexpr float kFadeBackDelay = 1.5f;

}  // namespace

void FadeScript::Awake() {
  Static = this;
}

void FadeScript::Reflect(engine::Reflector& r) {
  r.Field("fadeImg", fadeImg);
  r.Operation("FadeIn", this, &FadeScript::FadeIn);
  r.Operation("FadeOut", this, &FadeScript::FadeOut);
  r.Operation("Blackout", this, &FadeScript::Blackout);
}

bool FadeScript::ShowOverlay() {
  if (!fadeImg) {
    engine().log().Warning(gameObject().path() +
                           ": FadeScript needs fadeImg; fill it in the scene");
    return false;
  }
  fadeImg->gameObject().SetActive(true);
  fadeImg->blocksRaycasts = true;
  // The callers read this alpha as their start value, so a fade to black begins from clear even if
  // an earlier one left the overlay black.
  fadeImg->alpha = 0.0f;
  return true;
}

void FadeScript::FadeIn() {
  if (!ShowOverlay()) return;
  StartCoroutine(FadeCanvasGroup(fadeImg, fadeImg->alpha, kFadeInEnd, kFadeSeconds));
}

void FadeScript::FadeOut() {
  if (!fadeImg) {
    engine().log().Warning(gameObject().path() +
                           ": FadeScript needs fadeImg; fill it in the scene");
    return;
  }
  if (auto* image = fadeImg->gameObject().GetComponent<engine::Image>()) image->SetEnabled(true);
  fadeImg->alpha = 1.0f;
  StartCoroutine(FadeCanvasGroup(fadeImg, fadeImg->alpha, 0.0f, kFadeSeconds));
}

void FadeScript::Blackout() {
  if (!ShowOverlay()) return;
  StartCoroutine(SlowFadeCanvasGroup(fadeImg, fadeImg->alpha, 1.0f, kBlackoutSeconds));
}

engine::Routine FadeScript::FadeCanvasGroup(engine::Ref<engine::CanvasGroup> cg, float start,
                                            float end, float lerpTime) {
  co_await LerpCanvasGroupAlpha(cg, start, end, lerpTime);
  if (!cg) co_return;  // the overlay is gone with its scene
  GameManager& gm = GameManager::Instance();
  if (gm.Fade) {
    // Cleared before FadeOut is scheduled, because FadeOut ends in this same routine and would
    // otherwise schedule itself again. With the flag set, FadeIn ends at 1 s, FadeOut starts at
    // 2.5 s and ends at 3.5 s, and that second ending takes the other branch and releases the
    // touches.
    gm.Fade = false;
    Invoke("FadeOut", kFadeBackDelay);
  } else {
    cg->blocksRaycasts = false;
  }
}

engine::Routine FadeScript::SlowFadeCanvasGroup(engine::Ref<engine::CanvasGroup> cg, float start,
                                                float end, float lerpTime) {
  // Awaiting the common routine gives Blackout the same ending, including the scheduled fade back.
  co_await FadeCanvasGroup(std::move(cg), start, end, lerpTime);
}

}  // namespace game
