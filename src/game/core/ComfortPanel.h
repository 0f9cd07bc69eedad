#pragma once

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
class Slider;
class Text;
}  // namespace engine

namespace game {

/// The "MORE SETTINGS" panel of the player's comfort settings (ComfortSettings): brightness
/// (a slider), invert look, frame cap (30, 60, MAX), quality (LOW, HIGH), captions and reduced
/// motion (each a button showing its value; a press moves it on and stores it at once).
///
/// Sits on a settings window (the title screen's settings, the pause panel): at Start it puts
/// its opener, "MORE SETTINGS" (`kOpenerName`), into that window where `openerAnchor`,
/// `openerPosition` and `openerSize` say, and builds the panel hidden on a canvas of its own
/// drawn above the window's (`sortingOrder`), a dim backdrop over the whole screen so nothing
/// behind it takes a press. BACK closes it; so does the window going away (the pause panel
/// closed by a key).
class ComfortPanel final : public engine::Behaviour {
 public:
  static constexpr const char* kOpenerName = "BtnMoreSettings";
  static constexpr const char* kCanvasName = "MoreSettingsCanvas";

  glm::vec2 openerAnchor{1.0f, 0.0f};
  glm::vec2 openerPosition{-116.0f, 46.0f};
  glm::vec2 openerSize{200.0f, 56.0f};
  int sortingOrder = 60;

  void Reflect(engine::Reflector& r) override;
  void Start() override;
  void OnDisable() override;
  void OnDestroy() override;

  void Open();
  void Close();
  bool isOpen() const;
  /// The value texts as shown, for the settings now stored.
  static const char* FrameCapText(int fps);

 private:
  void Build();
  void Refresh();

  engine::Ref<engine::GameObject> canvas_;
  engine::Ref<engine::Slider> brightness_;
  engine::Ref<engine::Text> invertLook_, frameCap_, quality_, captions_, reducedMotion_;
  bool refreshing_ = false;
};

}  // namespace game
