#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/services/Value.h"

namespace engine {
class Engine;
class InputScript;
}  // namespace engine

namespace game::bot {

/// The bot's hands: every input it gives is one input-script line ({"do": …, fields}) stamped
/// with the frame's real time as "at" and applied at once through the same actions a QA script
/// uses (walk, aim, button, axis, click, drag, key, quit), so the trace records it as an `input`
/// event and a run can be replayed from those lines.
class BotInput {
 public:
  explicit BotInput(engine::Engine& engine);
  ~BotInput();
  BotInput(const BotInput&) = delete;
  BotInput& operator=(const BotInput&) = delete;

  /// Applies `line` now; a line the actions refuse is a programmer mistake, logged as an error.
  void Give(engine::Value line);
  /// Ends holds whose time is over ("for" of a button, axis, key or drag); called at the start of
  /// each frame before the bot decides.
  void Update();
  /// True while a hold given earlier is still down.
  bool holding() const { return !live_.empty(); }

 private:
  engine::Engine& engine_;
  std::vector<std::unique_ptr<engine::InputScript>> live_;
};

}  // namespace game::bot
