#pragma once

#include <string>

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace kit::fps {

class InteractionManager;

/// The first-person HUD, on a screen-space canvas (the game hides it by disabling that Canvas):
/// a crosshair in the centre that grows and turns `crosshairActiveColor` while an interactable
/// is aimed at, the prompt of what is aimed at just above it ("Open", "Pick up Key", "Locked"),
/// and the carried items as a line of names along the top. Elements left unset are made in
/// code under the HUD's object ("Crosshair", "Prompt", "Items"); a Canvas and CanvasScaler are
/// added when the object has none. Refreshed each LateUpdate, after the aim and any use.
class FirstPersonHud final : public engine::Behaviour {
 public:
  /// Whose aim and inventory are shown; the active InteractionManager when unset.
  engine::Ref<InteractionManager> interaction;
  engine::Ref<engine::Image> crosshair;
  engine::Ref<engine::Text> prompt;
  engine::Ref<engine::Text> items;
  glm::vec4 crosshairColor{1.0f, 1.0f, 1.0f, 0.55f};
  glm::vec4 crosshairActiveColor{1.0f, 0.85f, 0.3f, 1.0f};
  float crosshairSize = 8.0f;
  float crosshairActiveSize = 16.0f;

  /// The prompt shown now ("" when none).
  std::string promptText() const;
  /// The item line shown now.
  std::string itemsText() const;
  /// True while the crosshair shows that something usable is aimed at.
  bool aiming() const { return aiming_; }

  void Awake() override;
  void LateUpdate() override;
  void Reflect(engine::Reflector& r) override;

 private:
  void BuildMissing();
  bool aiming_ = false;
};

}  // namespace kit::fps
