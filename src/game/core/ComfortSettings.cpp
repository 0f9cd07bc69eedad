/*
 * Reads and writes the comfort settings straight through the current engine's preference store,
 * with no cached copy, so a written value is what the next read sees. The getters repair what they
 * find: an absent or unusable value becomes a default or is brought into range, and the store
 * itself is left as it was.
 */
#include "game/core/ComfortSettings.h"

#include <algorithm>
#include <cmath>

#include "engine/runtime/Engine.h"

namespace game {

namespace {

engine::Prefs& Store() {
  return engine::Engine::Current().prefs();
}
bool GetFlag(const char* key, bool fallback) {
  return Store().HasKey(key) ? Store().GetInt(key) != 0 : fallback;
}
void SetFlag(const char* key, bool x) {
  Store().SetInt(key, x ? 1 : 0);
}

}  // namespace

float ComfortSettings::Brightness() {
  if (!Store().HasKey(kBrightnessKey)) return kDefaultBrightness;
  const float x = Store().GetFloat(kBrightnessKey);
  // Tested before the clamp because std::clamp hands NaN back unchanged. A finite 3.0 reads as
  // 2.5.
  if (!std::isfinite(x)) return kDefaultBrightness;
  return std::clamp(x, kMinBrightness, kMaxBrightness);
}
void ComfortSettings::SetBrightness(float x) {
  // A value that is not finite is dropped, and the stored one stays.
  if (!std::isfinite(x)) return;
  Store().SetFloat(kBrightnessKey, std::clamp(x, kMinBrightness, kMaxBrightness));
}
bool ComfortSettings::Calibrated() {
  return GetFlag(kCalibratedKey, false);
}
void ComfortSettings::SetCalibrated(bool x) {
  SetFlag(kCalibratedKey, x);
}
bool ComfortSettings::InvertLook() {
  return GetFlag(kInvertLookKey, false);
}
void ComfortSettings::SetInvertLook(bool x) {
  SetFlag(kInvertLookKey, x);
}
int ComfortSettings::FrameCap() {
  if (!Store().HasKey(kFrameCapKey)) return 60;
  const int fps = Store().GetInt(kFrameCapKey);
  // A stored 45, for example, reads as 60.
  return fps == 30 || fps == 60 || fps == 0 ? fps : 60;
}
void ComfortSettings::SetFrameCap(int fps) {
  Store().SetInt(kFrameCapKey, fps == 30 || fps == 0 ? fps : 60);
}
ComfortSettings::Quality ComfortSettings::GetQuality() {
  // A stored 0 alone means Low; an absent key or another number reads as High.
  return Store().HasKey(kQualityKey) && Store().GetInt(kQualityKey) == 0 ? Quality::Low
                                                                         : Quality::High;
}
void ComfortSettings::SetQuality(Quality q) {
  Store().SetInt(kQualityKey, static_cast<int>(q));
}
bool ComfortSettings::Captions() {
  return GetFlag(kCaptionsKey, false);
}
void ComfortSettings::SetCaptions(bool x) {
  SetFlag(kCaptionsKey, x);
}
bool ComfortSettings::ReducedMotion() {
  return GetFlag(kReducedMotionKey, false);
}
void ComfortSettings::SetReducedMotion(bool x) {
  SetFlag(kReducedMotionKey, x);
}

}  // namespace game
