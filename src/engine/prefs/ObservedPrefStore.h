#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "engine/prefs/PrefStore.h"

namespace engine {

/// Another store with a call after every write: for a platform that must do more before a write
/// counts as kept (a page copies its files to the browser's storage). Reads and writes go to the
/// wrapped store unchanged; `afterWrite` runs, on the caller's thread, once the wrapped store
/// has written: after each Set of a store that writes at once, after each Flush that wrote of
/// one that holds its writes for Flush.
class ObservedPrefStore final : public PrefStore {
 public:
  ObservedPrefStore(std::unique_ptr<PrefStore> inner, std::function<void()> afterWrite)
      : inner_(std::move(inner)), afterWrite_(std::move(afterWrite)) {}

  int GetInt(std::string_view key) const override { return inner_->GetInt(key); }
  float GetFloat(std::string_view key) const override { return inner_->GetFloat(key); }
  std::string GetString(std::string_view key) const override { return inner_->GetString(key); }
  bool HasKey(std::string_view key) const override { return inner_->HasKey(key); }

  void SetInt(std::string_view key, int value) override {
    inner_->SetInt(key, value);
    Written();
  }
  void SetFloat(std::string_view key, float value) override {
    inner_->SetFloat(key, value);
    Written();
  }
  void SetString(std::string_view key, std::string_view value) override {
    inner_->SetString(key, value);
    Written();
  }

  bool Flush() override {
    const bool wrote = inner_->Flush();
    if (wrote && afterWrite_) afterWrite_();
    return wrote;
  }
  bool writePending() const override { return inner_->writePending(); }

  PrefStore& inner() { return *inner_; }

 private:
  void Written() {
    if (afterWrite_ && !inner_->writePending()) afterWrite_();
  }

  std::unique_ptr<PrefStore> inner_;
  std::function<void()> afterWrite_;
};

}  // namespace engine
