#pragma once

#include <string>
#include <string_view>

#include "engine/prefs/PrefStore.h"

namespace engine {

class Trace;

/// The game's view of the preference store: every write goes to the durable store at once and
/// is written to the trace as a `prefs` event.
class Prefs {
 public:
  Prefs(PrefStore& store, Trace& trace) : store_(store), trace_(trace) {}

  int GetInt(std::string_view key) const { return store_.GetInt(key); }
  float GetFloat(std::string_view key) const { return store_.GetFloat(key); }
  std::string GetString(std::string_view key) const { return store_.GetString(key); }
  bool HasKey(std::string_view key) const { return store_.HasKey(key); }

  void SetInt(std::string_view key, int value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);

  PrefStore& store() { return store_; }

 private:
  PrefStore& store_;
  Trace& trace_;
};

}  // namespace engine
