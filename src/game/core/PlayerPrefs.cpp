/*
 * Maps typed getter and setter pairs onto string keys in the running engine's preference store.
 * Integer pairs go through two file-local helpers, while the sensitivity pair calls the store
 * directly because it holds a float. Values pass through with no range check, so callers must keep
 * to the documented ranges.
 */
#include "game/core/PlayerPrefs.h"

#include "engine/runtime/Engine.h"

namespace game {

namespace {

// Looks the engine up on each call instead of keeping a reference, so an engine must be current
// before a preference is read or written.
engine::Prefs& Store() {
  return engine::Engine::Current().prefs();
}
void SetInt(const char* key, int x) {
  Store().SetInt(key, x);
}
int GetInt(const char* key) {
  return Store().GetInt(key);
}

}  // namespace

void _PlayerPrefs::SetLevelNumber(int x) {
  SetInt("Level", x);
}
int _PlayerPrefs::GetLevelNumber() {
  return GetInt("Level");
}
// The key differs from the method name; changing the string would make a level saved under the old
// key read as unset.
void _PlayerPrefs::SetCurrentLevelNumber(int x) {
  SetInt("levelConditions", x);
}
int _PlayerPrefs::GetCurrentLevelNumber() {
  return GetInt("levelConditions");
}
void _PlayerPrefs::SetPolicy(int x) {
  SetInt("Policy", x);
}
int _PlayerPrefs::GetPolicy() {
  return GetInt("Policy");
}
void _PlayerPrefs::SetRateUs(int x) {
  SetInt("Rate", x);
}
int _PlayerPrefs::GetRateUs() {
  return GetInt("Rate");
}
void _PlayerPrefs::SetVibration(int x) {
  SetInt("Vibration", x);
}
int _PlayerPrefs::GetVibration() {
  return GetInt("Vibration");
}
void _PlayerPrefs::SetSound(int x) {
  SetInt("Sound", x);
}
int _PlayerPrefs::GetSound() {
  return GetInt("Sound");
}
void _PlayerPrefs::SetMusic(int x) {
  SetInt("Music", x);
}
int _PlayerPrefs::GetMusic() {
  return GetInt("Music");
}
void _PlayerPrefs::SetSenstivity(float x) {
  Store().SetFloat("Senstivity", x);
}
float _PlayerPrefs::GetSenstivity() {
  return Store().GetFloat("Senstivity");
}
void _PlayerPrefs::SetCoins(int x) {
  SetInt("Coins", x);
}
int _PlayerPrefs::GetCoins() {
  return GetInt("Coins");
}
void _PlayerPrefs::SetMode(int x) {
  SetInt("Mode", x);
}
int _PlayerPrefs::GetMode() {
  return GetInt("Mode");
}
void _PlayerPrefs::SetWeapon(int x) {
  SetInt("Weapon", x);
}
int _PlayerPrefs::GetWeapon() {
  return GetInt("Weapon");
}
void _PlayerPrefs::SetSinglePlay(int x) {
  SetInt("SinglePlay", x);
}
int _PlayerPrefs::GetSinglePlay() {
  return GetInt("SinglePlay");
}

}  // namespace game
