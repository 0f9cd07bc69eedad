/*
 * Turns sounds the mixer starts into short on-screen captions. Between OnEnable and OnDisable an
 * observer on the mixer passes each started sound to Heard, which asks CaptionFor for the words,
 * updates the list of lines and redraws. Update drops expired lines. Show rebuilds the whole text
 * from the list, so a change to the list is visible only after Show runs.
 */
#include "game/gameplay/SoundCaptions.h"

#include <algorithm>
#include <array>

#include <glm/glm.hpp>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/Text.h"
#include "game/core/ComfortSettings.h"

namespace game {

namespace {

/// One cue: the clip's name, its caption, and how loud (the listener's distance gain,
/// minDistance / distance) a placed source must be heard for it to be captioned.
struct Cue {
  const char* clip;
  const char* caption;
  // Zero switches the distance test off; 0.05 reaches out to twenty times the source's
  // minDistance.
  float minGain;
};

/// The clown's feet play "Footstep" (the player's own steps are Footstep1..3 and stay
/// uncaptioned); a step is "nearby" within four times its full-volume distance.
constexpr std::array<Cue, 11> kCues = {{
    {"Footstep", "[footsteps nearby]", 0.25f},
    {"clownNotice", "[the clown sees you!]", 0.0f},
    {"clownLaugh", "[clown laughing]", 0.0f},
    {"clownBlow", "[heavy breathing]", 0.0f},
    {"shocking1", "[screech]", 0.0f},
    {"DoorCreak", "[door creaks]", 0.05f},
    {"DoorLocked", "[door is locked]", 0.0f},
    {"KidCry", "[kid crying]", 0.0f},
    {"KidVoice", "[kid calling]", 0.0f},
    {"KeypadSuccess", "[keypad: code accepted]", 0.0f},
    {"KeypadFail", "[keypad: wrong code]", 0.0f},
}};

}  // namespace

std::string SoundCaptions::CaptionFor(const engine::AudioSource& source) {
  const std::string& clip = source.clip.name;
  const auto cue =
      std::find_if(kCues.begin(), kCues.end(), [&](const Cue& c) { return clip == c.clip; });
  if (cue == kCues.end()) return "";
  if (cue->minGain > 0.0f && source.spatialBlend > 0.5f) {
    const engine::AudioListener* listener = engine::AudioMixer::Of(source.engine()).listener();
    // Without a listener no distance can be measured, so a cue with a reach stays silent here,
    // while cues with a zero minGain never get this far and are still captioned.
    if (!listener) return "";
    const float distance =
        glm::length(source.transform().position() - listener->transform().position());
    const float gain =
        engine::AudioSource::DistanceGain(distance, source.minDistance, source.maxDistance);
    if (gain < cue->minGain) return "";
  }
  return cue->caption;
}

void SoundCaptions::OnEnable() {
  // The observer holds a Ref instead of a bare this, so a call arriving after the component is
  // destroyed finds null and does nothing.
  engine::Ref<SoundCaptions> self(this);
  observer_ =
      engine::AudioMixer::Of(engine()).AddPlayObserver([self](const engine::AudioSource& s) {
        if (SoundCaptions* captions = self.get()) captions->Heard(s);
      });
}

void SoundCaptions::OnDisable() {
  engine::AudioMixer::Of(engine()).RemovePlayObserver(observer_);
  observer_ = 0;
  // Update no longer expires lines once the component is disabled, so whatever is showing must be
  // wiped here or it would stay on screen.
  if (!lines_.empty()) {
    lines_.clear();
    Show();
  }
}

void SoundCaptions::Heard(const engine::AudioSource& source) {
  if (!ComfortSettings::Captions()) return;
  const std::string words = CaptionFor(source);
  if (words.empty()) return;
  std::erase_if(lines_, [&](const Line& l) { return l.words == words; });
  // A line heard at 10.0 s with seconds at 2.5 lasts until 12.5. The trim below drops the oldest
  // first and keeps at least the new line, even when maxLines is zero or negative.
  lines_.push_back({words, engine().time().realtimeSinceStartup() + seconds});
  while (static_cast<int>(lines_.size()) > std::max(1, maxLines)) lines_.erase(lines_.begin());
  Show();
}

void SoundCaptions::Update() {
  if (lines_.empty()) return;
  const double now = engine().time().realtimeSinceStartup();
  const size_t before = lines_.size();
  if (!ComfortSettings::Captions()) {
    lines_.clear();
  } else {
    std::erase_if(lines_, [now](const Line& l) { return l.until <= now; });
  }
  // Update only removes lines, so an unchanged count means unchanged text and the redraw is
  // skipped.
  if (lines_.size() != before) Show();
}

void SoundCaptions::Show() {
  engine::Text* t = text.get();
  if (!t) return;
  std::string all;
  for (const Line& l : lines_) all += (all.empty() ? "" : "\n") + l.words;
  // An empty list gives an empty string, which clears the last caption.
  t->SetText(all);
}

void SoundCaptions::Reflect(engine::Reflector& r) {
  r.Field("text", text);
  r.Field("seconds", seconds);
  r.Field("maxLines", maxLines);
}

}  // namespace game
