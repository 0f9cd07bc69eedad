/*
 * Turns load requests into scene changes made at a fixed moment. LoadScene and LoadSceneAsync only
 * check the name or index against the build list and fill the single pending slot; ApplyPending
 * later parses the file and swaps the scene, in one call for a synchronous load and over two for
 * an asynchronous one. LoadNow and LoadFromText bypass the slot and swap at once. ReadBuildList
 * has to run before requests are made, because an empty list refuses them.
 */
#include "engine/scene/SceneManager.h"

#include "engine/core/World.h"
#include "engine/services/Log.h"
#include "engine/services/Trace.h"

namespace engine {

SceneManager::SceneManager(World& world, AssetRegistry& assets, std::filesystem::path assetDir,
                           std::function<void(const std::string& message)> fail)
    : world_(world), fail_(std::move(fail)), loader_(world, assets, std::move(assetDir)) {}

void SceneManager::ReadBuildList() {
  auto doc = loader_.Parse("scenes/build.json");
  const JsonValue scenes = doc->root().Get("scenes");
  if (!scenes.isArray()) {
    throw SceneError("scenes/build.json: expected {\"scenes\": [\"0_MainMenu\", ...]}");
  }
  build_.clear();
  for (const JsonValue n : scenes) {
    if (!n.isString()) throw SceneError("scenes/build.json: scene names are strings");
    build_.push_back(n.str());
  }
}

// The first match wins. The -1 for an unlisted name makes Request refuse it, while LoadNow and
// LoadFromText carry on and hand it to CreateScene as the index.
int SceneManager::BuildIndexOf(std::string_view name) const {
  for (size_t i = 0; i < build_.size(); ++i) {
    if (build_[i] == name) return static_cast<int>(i);
  }
  return -1;
}

Scene& SceneManager::GetActiveScene() {
  return world_.activeScene();
}

void SceneManager::Request(std::string name, bool async, std::shared_ptr<AsyncOperation> op) {
  if (world_.trace().enabled()) {
    world_.trace().Write("scene_load", {{"name", name}, {"mode", async ? "async" : "sync"}});
  }
  if (BuildIndexOf(name) < 0) {
    world_.log().Error("scene '" + name +
                       "' is not in the build list (scenes/build.json); staying in " +
                       world_.activeScene().name());
    return;
  }
  if (pending_ && pending_->name == name && pending_->async == async) return;
  pending_ = std::make_unique<Pending>();
  pending_->name = std::move(name);
  pending_->async = async;
  pending_->op = std::move(op);
}

void SceneManager::LoadScene(std::string_view name) {
  Request(std::string(name), false, nullptr);
}

void SceneManager::LoadScene(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= static_cast<int>(build_.size())) {
    world_.log().Error("no scene has build index " + std::to_string(buildIndex));
    return;
  }
  LoadScene(build_[static_cast<size_t>(buildIndex)]);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name) {
  // Returns the handle already in the slot: Request leaves the slot alone for a repeat, so a fresh
  // handle would never advance.
  if (pending_ && pending_->name == name && pending_->async && pending_->op) return pending_->op;
  auto op = std::make_shared<AsyncOperation>();
  Request(std::string(name), true, op);
  return op;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= static_cast<int>(build_.size())) {
    world_.log().Error("no scene has build index " + std::to_string(buildIndex));
    return std::make_shared<AsyncOperation>();
  }
  return LoadSceneAsync(build_[static_cast<size_t>(buildIndex)]);
}

void SceneManager::Replace(const std::string& name, const JsonValue& doc) {
  // The new scene becomes active before Build, so components called in its creation pass already
  // get it from GetActiveScene. The old one is unloaded by then, so a SceneError from Build leaves
  // the new scene active.
  world_.UnloadScene(world_.activeScene());
  Scene* scene = world_.CreateScene(name, BuildIndexOf(name));
  world_.SetActiveScene(scene);
  loader_.Build(doc, "scenes/" + name + ".json", *scene);
  if (world_.trace().enabled()) world_.trace().Write("scene_loaded", {{"name", name}});
  for (size_t i = 0; i < loadedHooks_.size(); ++i) loadedHooks_[i]();  // a hook may add one
}

void SceneManager::LoadNow(std::string_view name) {
  // Parsing comes first, so an unreadable file throws while the old scene is still in place.
  auto doc = loader_.Parse("scenes/" + std::string(name) + ".json");
  Replace(std::string(name), doc->root());
}

void SceneManager::LoadFromText(std::string_view name, std::string_view json) {
  std::string error;
  auto doc = JsonDoc::Parse(json, &error);
  if (!doc) throw SceneError(std::string(name) + ": not valid JSON: " + error);
  Replace(std::string(name), doc->root());
}

void SceneManager::ApplyPending() {
  if (!pending_) return;
  try {
    if (!pending_->doc) pending_->doc = loader_.Parse("scenes/" + pending_->name + ".json");
    if (pending_->async && !pending_->parsed) {
      pending_->parsed = true;
      if (pending_->op) pending_->op->progress_ = 0.9f;
      return;  // activated at the end of the next frame
    }
    // Emptying the slot before the swap lets a load requested by the creation pass or a hook stay
    // queued for the next call.
    std::unique_ptr<Pending> p = std::move(pending_);
    Replace(p->name, p->doc->root());
    if (p->op) {
      p->op->progress_ = 1.0f;
      p->op->done_ = true;
    }
  } catch (const SceneError& e) {
    // After a failed parse the request is still in the slot, and the next call would try it again.
    pending_.reset();
    fail_(e.what());
  }
}

}  // namespace engine
