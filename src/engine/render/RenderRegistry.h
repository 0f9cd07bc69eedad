#pragma once

// The render components of one engine in flat lists. Internal to src/engine/render: the render
// components register themselves here and the renderer reads the lists; game code never
// includes it.

#include <cstdint>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class Animator;
class Behaviour;
class Engine;
class RenderListing;
class Transform;

/// Every enabled camera, light, render settings and renderer of an engine, one list per kind.
/// The components register themselves (OnEnable adds, OnDisable leaves, a component that goes
/// without OnDisable leaves as it goes), so the renderer never walks the object tree or
/// casts a component to find them.
///
/// Refresh() puts each list in tree order: the loaded scene's roots, then the surviving scene's,
/// depth first, each object's components in their order — the order a walk of the tree meets
/// them, which the frame's draws (equal sort keys, cameras of equal depth, the first
/// RenderSettings, the lights a draw picks) depend on. Each entry keeps its path from the scene
/// root (each step's index among its siblings); Refresh checks the paths against the tree, takes
/// a path afresh only where one no longer holds (an object added, moved, reordered, its scene
/// changed) and sorts only then. It also marks the entries whose object the walk would reach:
/// active in the hierarchy, neither it nor an ancestor being destroyed, in the loaded or the
/// surviving scene.
class RenderRegistry {
 public:
  enum Kind : uint32_t { kMeshes, kSkinned, kParticles, kCameras, kLights, kSettings, kKinds };

  /// One level of an entry's path from its scene root down to its object.
  struct Step {
    const Transform* node = nullptr;  // compared, never followed
    uint32_t index = 0;               // among the scene's roots (first step) or its siblings
    uint32_t components = 0;          // the object's component count when the path was taken
  };

  struct Entry {
    Behaviour* component = nullptr;  // null: removed, its slot not yet compacted
    RenderListing* listing = nullptr;
    std::vector<Step> path;  // scene root first, the component's object last
    uint32_t componentIndex = 0;
    uint32_t scene = 0;  // 0: the loaded scene, 1: the surviving scene, 2: neither (not drawn)
    bool keyed = false;  // a path was taken since the entry was added
    bool shown = false;  // as of the last Refresh (see the class comment)
    /// Mesh renderers: the first Animator of the nearest object on the path that has one (the
    /// character the renderer may be a body part of), and that object's step; -1 without one.
    Ref<Animator> animator;
    int32_t animatorStep = -1;
  };

  RenderRegistry() = default;
  RenderRegistry(const RenderRegistry&) = delete;
  RenderRegistry& operator=(const RenderRegistry&) = delete;
  /// Lets go of the components still listed (their listings no longer call back).
  ~RenderRegistry();

  /// The registry of `e`, made on first use.
  static RenderRegistry& Of(Engine& e);

  /// Lists `component` (of the list's kind) until `listing` leaves (RenderListing::Leave, or
  /// as it goes).
  void Add(Kind kind, Behaviour& component, RenderListing& listing);
  void Remove(RenderListing& listing);

  /// Brings every list into tree order and updates each entry's `shown`.
  void Refresh(Engine& e);
  /// One kind's entries, in tree order as of the last Refresh; removed ones have no component.
  const std::vector<Entry>& entries(Kind kind) const { return lists_[kind].entries; }
  /// Paths taken since the registry was made (each costs a look through the entry's siblings).
  uint64_t pathsTaken() const { return pathsTaken_; }

  template <class T>
  static T& As(const Entry& e) {
    return *static_cast<T*>(e.component);
  }

 private:
  struct List {
    std::vector<Entry> entries;
    size_t holes = 0;
  };
  static void Compact(List& list);
  void TakePath(Entry& e, Engine& engine, bool findAnimator);

  List lists_[kKinds];
  uint64_t pathsTaken_ = 0;
};

}  // namespace engine
