#pragma once

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace engine {
class AudioSource;
class Text;
}  // namespace engine

namespace game {

/// Captions for the sound cues a deaf or muted player would miss: while
/// ComfortSettings::Captions() is on (read at every sound, so the switch acts at once), each
/// sound the mixer starts is looked up by its clip's name and, when it is a cue, its caption
/// ("[footsteps nearby]") is shown in `text` for `seconds` of real time. Only sounds that
/// played are captioned: the captions hear what AudioSource::Play starts, nothing else. A
/// sound placed in the world (spatialBlend over one half) is captioned only within its cue's
/// reach of the listener. Lines stack, newest at the bottom, at most `maxLines`; a cue heard
/// again while shown moves to the bottom with a fresh time instead of showing twice. The text
/// is set with Text::SetText, so every change is traced as `text`.
class SoundCaptions final : public engine::Behaviour {
 public:
  engine::Ref<engine::Text> text;
  float seconds = 2.5f;
  int maxLines = 3;

  /// The caption of a sound played by `source` as the listener hears it now; empty when it is
  /// not a cue or is too far off.
  static std::string CaptionFor(const engine::AudioSource& source);

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void Reflect(engine::Reflector& r) override;

 private:
  struct Line {
    std::string words;
    double until = 0.0;
  };
  void Heard(const engine::AudioSource& source);
  void Show();

  std::vector<Line> lines_;
  int observer_ = 0;
};

}  // namespace game
