#pragma once

#include <functional>
#include <string>

#include <glm/glm.hpp>

namespace engine {
class Engine;
class GameObject;
class Slider;
class Text;
class Transform;
}  // namespace engine

namespace game {

/// Builds the interface pieces the comfort panels are made of, in the look of the game's own
/// settings window (gold frame, dark inside, cream labels). Every piece is a RectTransform
/// under `parent`, placed by its anchor (min = max = `anchor`), anchoredPosition and size.
class SettingsUi {
 public:
  SettingsUi() = delete;

  static constexpr glm::vec4 kGold{0.788f, 0.635f, 0.153f, 1.0f};
  static constexpr glm::vec4 kInside{0.110f, 0.102f, 0.125f, 1.0f};
  static constexpr glm::vec4 kCream{0.949f, 0.914f, 0.863f, 1.0f};
  static constexpr glm::vec4 kButton{0.165f, 0.149f, 0.188f, 0.878f};

  /// A screen-space canvas of the game's reference size (1280 × 720, width and height matched
  /// half and half) drawn at `sortingOrder`.
  static engine::GameObject* Canvas(engine::Engine& e, const std::string& name, int sortingOrder);
  /// An empty rectangle.
  static engine::GameObject* Rect(engine::Engine& e, const std::string& name,
                                  engine::Transform* parent, glm::vec2 anchor, glm::vec2 position,
                                  glm::vec2 size);
  /// A rectangle stretched over its parent, inset by `inset` on every side.
  static engine::GameObject* Fill(engine::Engine& e, const std::string& name,
                                  engine::Transform* parent, float inset);
  /// A plain coloured image; `blocks` false lets presses through.
  static engine::GameObject* Panel(engine::Engine& e, const std::string& name,
                                   engine::Transform* parent, glm::vec2 anchor, glm::vec2 position,
                                   glm::vec2 size, glm::vec4 color, bool blocks = true);
  /// A text that takes no presses.
  static engine::Text* Label(engine::Engine& e, const std::string& name, engine::Transform* parent,
                             glm::vec2 anchor, glm::vec2 position, glm::vec2 size,
                             const std::string& text, int fontSize, bool centred,
                             glm::vec4 color = kCream);
  /// A button with a centred label; `onClick` runs after the scene's bindings (none). Returns
  /// the label, whose object's parent is the button.
  static engine::Text* Button(engine::Engine& e, const std::string& name, engine::Transform* parent,
                              glm::vec2 anchor, glm::vec2 position, glm::vec2 size,
                              const std::string& text, int fontSize, std::function<void()> onClick);
  /// A horizontal slider from `min` to `max` (track, gold fill, cream handle).
  static engine::Slider* Slider(engine::Engine& e, const std::string& name,
                                engine::Transform* parent, glm::vec2 anchor, glm::vec2 position,
                                glm::vec2 size, float min, float max);
};

}  // namespace game
