#include "engine/runtime/Engine.h"

#include <algorithm>
#include <cassert>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/core/World.h"
#include "engine/scene/Instantiate.h"

namespace engine {

Engine* Engine::current_ = nullptr;

namespace {

/// Gives the pages of freed memory back to the system. glibc keeps what a scene freed in its
/// heaps, scattered between live blocks, so without this the resident size of a run only ever
/// grows from level to level.
void ReturnFreedMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace

Engine::Engine(Services services, Config config)
    : config_(std::move(config)),
      services_(std::move(services)),
      random_(services_.seed),
      scheduler_(time_, log_) {
  assert(!current_ && "only one engine may exist at a time");
  current_ = this;
  if (!services_.prefs) services_.prefs = std::make_unique<MemoryPrefStore>();
  if (!services_.urls) services_.urls = std::make_unique<NullUrlOpener>();
  if (!services_.clock) services_.clock = std::make_unique<SystemClock>();
  trace_.BindClock(&time_);
  time_.onTimeScaleChanged = [this](float v) {
    if (trace_.enabled()) trace_.Write("timescale", {{"value", v}});
  };
  log_.AddSink([this](LogLevel level, std::string_view line) {
    if (trace_.enabled()) trace_.Write("log", {{"level", LogLevelName(level)}, {"msg", line}});
  });
  prefs_ = std::make_unique<Prefs>(*services_.prefs, trace_);
  world_ = std::make_unique<World>(*this, scheduler_, log_, trace_);
  scenes_ = std::make_unique<SceneManager>(*world_, assets_, config_.assetDir,
                                           [this](const std::string& message) { Fail(message); });
  // The old scene's objects go at the load, its sounds with the load's hooks, its font sizes
  // after the new scene's first frame: the frame after that hands the freed memory back.
  scenes_->AddLoadedHook([this] { returnMemoryIn_ = 3; });
}

Engine::~Engine() {
  // Tear every object down (OnDisable, OnDestroy), then drop class-wide game state.
  world_.reset();
  prefs_->Flush();  // what OnDestroy wrote
  singletons_.clear();
  current_ = nullptr;
}

Engine& Engine::Current() {
  assert(current_ && "no engine exists");
  return *current_;
}
Engine* Engine::TryCurrent() {
  return current_;
}

bool Engine::OpenURL(std::string_view url) {
  if (trace_.enabled()) trace_.Write("open_url", {{"url", url}});
  return services_.urls->Open(url);
}

// ---- objects ---------------------------------------------------------------------------------

GameObject* Engine::CreateObject(std::string name, Transform* parent) {
  return world_->CreateObject(std::move(name), parent);
}
// While the engine itself goes (its world being torn down), an OnDestroy that destroys what it
// made finds nothing to do: the world takes every object with it.
void Engine::Destroy(GameObject* go) {
  if (world_) world_->Destroy(go);
}
void Engine::Destroy(Component* c) {
  if (world_) world_->Destroy(c);
}
GameObject* Engine::Instantiate(const GameObject& original, Transform* parent) {
  return InstantiateObject(*world_, original, parent);
}
void Engine::DontDestroyOnLoad(GameObject* go) {
  world_->DontDestroyOnLoad(go);
}
GameObject* Engine::Find(std::string_view name) const {
  return world_->Find(name);
}
GameObject* Engine::FindWithTag(std::string_view tag) const {
  return world_->FindWithTag(tag);
}
std::vector<GameObject*> Engine::FindGameObjectsWithTag(std::string_view tag) const {
  return world_->FindGameObjectsWithTag(tag);
}
Scene& Engine::activeScene() {
  return world_->activeScene();
}
Scene& Engine::survivingScene() {
  return world_->survivingScene();
}
size_t Engine::objectCount() const {
  return world_->objectCount();
}

// ---- frames ----------------------------------------------------------------------------------

void Engine::AddSystem(FramePhase phase, std::function<void()> fn) {
  systems_[static_cast<size_t>(phase)].push_back(std::move(fn));
}

void Engine::RunPhase(FramePhase phase) {
  // By index: a system may add another to this phase; it runs from this frame on.
  auto& list = systems_[static_cast<size_t>(phase)];
  for (size_t i = 0; i < list.size(); ++i) {
    auto fn = list[i];
    fn();
  }
}

void Engine::Step(double realDelta) {
  time_.BeginFrame(realDelta);
  RunPhase(FramePhase::InputFeed);
  input_.BeginFrame();
  RunPhase(FramePhase::Input);
  while (time_.NextFixedStep()) RunPhase(FramePhase::FixedStep);
  world_->RunStarts();
  world_->RunUpdates(false);
  scheduler_.ResumeTimed();
  RunPhase(FramePhase::Tweens);
  world_->RunStarts();
  world_->RunUpdates(true);
  RunPhase(FramePhase::Animation);
  RunPhase(FramePhase::PreRender);
  RunPhase(FramePhase::Render);
  scheduler_.ResumeEndOfFrame();
  world_->ProcessDestroys();
  scenes_->ApplyPending();
  world_->ProcessDestroys();
  world_->CompactUpdateLists();
  // Every preference written in this frame (and before the first one) in one write.
  prefs_->Flush();
  trace_.Flush();
  if (returnMemoryIn_ > 0 && --returnMemoryIn_ == 0) ReturnFreedMemory();
}

// ---- quitting --------------------------------------------------------------------------------

void Engine::Shutdown() {
  if (shutDown_) return;
  shutDown_ = true;
  for (auto& b : world_->LiveBehaviours(false)) {
    if (b) b->OnApplicationQuit();
  }
  prefs_->Flush();
  trace_.Flush();
}

void Engine::SetApplicationFocus(bool hasFocus) {
  if (hasFocus == hasFocus_) return;
  hasFocus_ = hasFocus;
  for (auto& b : world_->LiveBehaviours(true)) {
    if (b) b->OnApplicationFocus(hasFocus);
  }
  for (const auto& listener : focusListeners_) listener(hasFocus);
  // A player who switches away may not come back: what the game wrote is kept now.
  if (!hasFocus) prefs_->Flush();
}

void Engine::AddFocusListener(std::function<void(bool hasFocus)> listener) {
  focusListeners_.push_back(std::move(listener));
}

void Engine::Fail(const std::string& message) {
  if (fatalError_.empty()) fatalError_ = message;
  log_.Error(message);
  quitRequested_ = true;
}

}  // namespace engine
