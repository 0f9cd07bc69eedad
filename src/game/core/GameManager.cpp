/*
 * Fetches the record from the current engine, which owns it.
 */
#include "game/core/GameManager.h"

#include "engine/runtime/Engine.h"

namespace game {

GameManager& GameManager::Instance() {
  return engine::Engine::Current().Singleton<GameManager>();
}

}  // namespace game
