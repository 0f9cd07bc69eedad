#pragma once

#include <string>
#include <string_view>

#include "engine/prefs/PrefStore.h"

namespace engine {

class Trace;

/// The game's view of the preference store: every write goes to the store at once (it reads
/// back at once) and is written to the trace as a `prefs` event; the engine flushes the store at
/// the end of every frame, on focus loss and at shutdown, so a write made in a frame is on disk
/// when the frame ends.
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
  /// Makes the writes so far durable (PrefStore::Flush).
  bool Flush() { return store_.Flush(); }

  PrefStore& store() { return store_; }

 private:
  PrefStore& store_;
  Trace& trace_;
};

}  // namespace engine
