#pragma once

#include <string>

#include "game/bot/BotSteps.h"

namespace engine {
class Engine;
}

namespace game::bot {

/// The route that wins `level` as it stands in the loaded gameplay scene (read when the level
/// has just been set up: which key was drawn, whether the house is there). An empty route, with
/// the reason in `whyNot`, when the bot cannot play that level: its content lacks an object the
/// route needs.
Route LevelRoute(engine::Engine& engine, int level, std::string* whyNot);

/// True once the level has been won (its win panel follows).
bool LevelWon(engine::Engine& engine);

}  // namespace game::bot
