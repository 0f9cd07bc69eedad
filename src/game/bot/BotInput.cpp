#include "game/bot/BotInput.h"

#include "engine/qa/InputScript.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/UiInputActions.h"
#include "kit/fps/FpsInputActions.h"
#include "kit/touch/TouchInputActions.h"

namespace game::bot {

BotInput::BotInput(engine::Engine& engine) : engine_(engine) {}
BotInput::~BotInput() = default;

void BotInput::Give(engine::Value line) {
  const double now = engine_.time().realtimeSinceStartup();
  line.Set("at", now);
  // One short script per line: its own hold bookkeeping ends the line's "for" on time, and the
  // actions are the very ones a QA script registers.
  auto script = std::make_unique<engine::InputScript>();
  engine::RegisterEngineInputActions(*script);
  engine::RegisterUiInputActions(*script);
  kit::touch::RegisterTouchInputActions(*script);
  kit::fps::RegisterFpsInputActions(*script);
  std::string error;
  if (!script->Parse(line.Dump(), "autoplay", &error)) {
    engine_.log().Error("autoplay: " + error);
    return;
  }
  script->Apply(engine_, now);
  if (!script->finished()) live_.push_back(std::move(script));
}

void BotInput::Update() {
  const double now = engine_.time().realtimeSinceStartup();
  for (size_t i = 0; i < live_.size();) {
    live_[i]->Apply(engine_, now);
    if (live_[i]->finished()) {
      live_.erase(live_.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
}

}  // namespace game::bot
