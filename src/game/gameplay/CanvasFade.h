#pragma once

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {
class CanvasGroup;
}

namespace game {

/// Moves a canvas group's alpha linearly from `start` to `end` over `lerpTime` seconds of game
/// time (standing still while time is stopped), one step per frame, ending on the step where the
/// whole time has passed. Ends early when the group is destroyed.
engine::Routine LerpCanvasGroupAlpha(engine::Ref<engine::CanvasGroup> cg, float start, float end,
                                     float lerpTime);

}  // namespace game
