/*
 * Fades a canvas group in a coroutine that computes alpha afresh from the elapsed time on each
 * step, so uneven frames add up no error.
 */
#include "game/gameplay/CanvasFade.h"

#include <algorithm>

#include "engine/runtime/Engine.h"
#include "engine/ui/CanvasGroup.h"

namespace game {

engine::Routine LerpCanvasGroupAlpha(engine::Ref<engine::CanvasGroup> cg, float start, float end,
                                     float lerpTime) {
  engine::Time& time = engine::Engine::Current().time();
  const float startedAt = time.time();
  for (;;) {
    engine::CanvasGroup* group = cg.get();
    if (!group) co_return;
    // A zero or negative time gives 1, so the first step sets `end` and finishes without a
    // division by zero.
    const float t = lerpTime > 0.0f ? (time.time() - startedAt) / lerpTime : 1.0f;
    group->alpha = start + (end - start) * std::clamp(t, 0.0f, 1.0f);
    if (t >= 1.0f) co_return;
    co_await engine::WaitForEndOfFrame{};
  }
}

}  // namespace game
