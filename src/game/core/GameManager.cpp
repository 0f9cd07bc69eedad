#include "game/core/GameManager.h"

#include "engine/core/Engine.h"

namespace game {

GameManager& GameManager::Instance() {
  return engine::Engine::Current().Singleton<GameManager>();
}

}  // namespace game
