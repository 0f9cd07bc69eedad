#pragma once

#include <string>
#include <vector>

namespace engine {

class GameObject;

/// A loaded scene: its name, its build index (-1 for the surviving-objects scene and scenes
/// made in code) and its root objects in order.
class Scene {
 public:
  Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}

  const std::string& name() const { return name_; }
  int buildIndex() const { return buildIndex_; }
  const std::vector<GameObject*>& rootObjects() const { return roots_; }

 private:
  friend class World;
  friend class GameObject;
  friend class Transform;
  void AddRoot(GameObject* go) { roots_.push_back(go); }
  void RemoveRoot(GameObject* go);

  std::string name_;
  int buildIndex_;
  std::vector<GameObject*> roots_;
};

}  // namespace engine
