#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/SceneLoader.h"

namespace engine {

class AssetRegistry;
class World;
class Scene;

/// Progress of an asynchronous scene load: rises to 0.9 while the file is read and parsed and
/// reaches 1 with isDone once the new scene has replaced the old one.
class AsyncOperation {
 public:
  float progress() const { return progress_; }
  bool isDone() const { return done_; }

 private:
  friend class SceneManager;
  float progress_ = 0.0f;
  bool done_ = false;
};

/// Scenes by name and build index ("assets/scenes/build.json" lists them in order), and their
/// loading. Loads requested during a frame are applied at its end:
/// - a synchronous load replaces the scene at the end of the requesting frame;
/// - an asynchronous load parses at the end of the requesting frame (progress 0.9) and
///   replaces the scene at the end of the next one; the old scene keeps running until then.
///   A request made between frames counts as made in the next frame;
/// - a later request replaces a pending one (the last one wins); repeating the pending
///   request (same scene, same mode) changes nothing;
/// - a name not in the build list is logged and ignored: the current scene stays.
/// Objects marked to survive are kept; every other object is destroyed (OnDisable, OnDestroy)
/// before the new scene's creation pass.
class SceneManager {
 public:
  /// `fail` ends the run when a due load finds bad content (the engine's Fail).
  SceneManager(World& world, AssetRegistry& assets, std::filesystem::path assetDir,
               std::function<void(const std::string& message)> fail);

  /// Reads the build list; throws SceneError when it is missing or malformed.
  void ReadBuildList();
  const std::vector<std::string>& buildList() const { return build_; }
  int BuildIndexOf(std::string_view name) const;

  void LoadScene(std::string_view name);
  void LoadScene(int buildIndex);
  std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);
  std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);

  Scene& GetActiveScene();
  bool loadPending() const { return pending_ != nullptr; }

  /// Replaces the active scene now (start-up, tests). Throws SceneError on bad content.
  void LoadNow(std::string_view name);
  /// Builds a scene from a JSON text now (tests). Throws SceneError on bad content.
  void LoadFromText(std::string_view name, std::string_view json);

  /// End-of-frame step of the engine: applies a due load. Bad content ends the run (`fail`).
  void ApplyPending();

  SceneLoader& loader() { return loader_; }

  /// Runs `fn` after every scene load, once the new scene is built and its creation pass has
  /// run: a module lets go there of what only the scene that has gone was using.
  void AddLoadedHook(std::function<void()> fn) { loadedHooks_.push_back(std::move(fn)); }

 private:
  struct Pending {
    std::string name;
    bool async = false;
    bool parsed = false;  // an async load has had its parsing end of frame
    std::shared_ptr<const JsonDoc> doc;
    std::shared_ptr<AsyncOperation> op;
  };
  void Request(std::string name, bool async, std::shared_ptr<AsyncOperation> op);
  void Replace(const std::string& name, const JsonValue& doc);

  World& world_;
  std::function<void(const std::string& message)> fail_;
  SceneLoader loader_;
  std::vector<std::string> build_;
  std::unique_ptr<Pending> pending_;
  std::vector<std::function<void()>> loadedHooks_;
};

}  // namespace engine
