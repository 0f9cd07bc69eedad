#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/scene/JsonDoc.h"

namespace engine {

class AssetRegistry;
class World;
class GameObject;
class Scene;

/// Bad scene content: the message names the file, the object, the component and the field.
class SceneError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Reads scene and prefab files (JSON) and builds their objects. Files are parsed once and
/// kept, so reloading a scene only builds.
///
/// A scene file is {"objects": [OBJECT…]}. An OBJECT is
///   {"name": "Door", "tag": "Player", "layer": "Ignore Raycast", "active": false,
///    "position": [x, y, z], "rotation": [x, y, z], "scale": [x, y, z],
///    "components": [{"type": "Light", "enabled": false, "<field>": value…}],
///    "children": [OBJECT…]}
/// (a type may be listed more than once: the object gets each)
/// or {"prefab": "clown", …} (assets/prefabs/clown.json, with the keys here applied on top:
/// name, transform, active, tag, layer; components of a type the prefab root has override its
/// fields, others are added; "children" are appended; "overrides": {"Head/Nose": [{"type": …}]}
/// sets fields on the prefab's descendants), or {"include": "levels/level1.json"} (the objects
/// of that file, built in place).
/// References are paths of object names: from the scene root in scene and included files, from
/// the prefab's root in prefab files ("." is that root, "/A/B" is always from the scene root).
class SceneLoader {
 public:
  SceneLoader(World& world, AssetRegistry& assets, std::filesystem::path assetDir);

  /// Parses a file (cached); throws SceneError when it cannot be read or is not JSON.
  std::shared_ptr<const JsonDoc> Parse(const std::string& relativePath);
  /// Builds a parsed scene document into `scene` and runs its creation pass. On a SceneError
  /// nothing of the document is left in the scene and no component of it was called.
  void Build(const JsonValue& doc, const std::string& label, Scene& scene);

  const std::filesystem::path& assetDir() const { return assetDir_; }

 private:
  World& world_;
  AssetRegistry& assets_;
  std::filesystem::path assetDir_;
  std::map<std::string, std::shared_ptr<const JsonDoc>> cache_;
};

}  // namespace engine
