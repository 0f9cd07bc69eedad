#pragma once

namespace engine {

class InputScript;

/// The QA input-script actions of the interface:
///   click {target}: a scripted finger presses the centre of the first active, interactable
///     button of that object name (or path) and lifts after "for" (default 0.1 s); the press
///     goes through pointer routing, so whatever covers the button takes it instead.
///   drag {from: [x, y], to: [x, y], for}: one finger lands at `from`, moves evenly to `to` over
///     `for` seconds of real time and lifts there (screen pixels, origin bottom left).
///   slider {target, value}: sets the first active slider of that name (raises onValueChanged).
/// A click or slider whose target is missing at its time is logged as a warning.
void RegisterUiInputActions(InputScript& script);

}  // namespace engine
