/*
 * Passes each set to the store first and then, only while tracing is enabled, writes a "prefs"
 * event with the key and value as given, before the store's UTF-8 cleaning.
 */
#include "engine/prefs/Prefs.h"

#include "engine/services/Trace.h"

namespace engine {

void Prefs::SetInt(std::string_view key, int value) {
  store_.SetInt(key, value);
  if (trace_.enabled()) trace_.Write("prefs", {{"key", key}, {"value", value}});
}

void Prefs::SetFloat(std::string_view key, float value) {
  store_.SetFloat(key, value);
  if (trace_.enabled()) trace_.Write("prefs", {{"key", key}, {"value", value}});
}

void Prefs::SetString(std::string_view key, std::string_view value) {
  store_.SetString(key, value);
  if (trace_.enabled()) trace_.Write("prefs", {{"key", key}, {"value", value}});
}

}  // namespace engine
