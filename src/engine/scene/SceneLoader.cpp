/*
 * Builds scene objects from JSON in three steps. Builder first walks the object lists, pulling in
 * included files and prefabs through SceneLoader::Parse, and fills plain fields at once while
 * queueing references and event bindings. ResolveAll then settles the queue, when every object of
 * the build exists and can be found by path. Last, Build runs the world's creation pass on the
 * roots. A SceneError in the first two steps removes all that was built and is passed on to the
 * caller.
 */
#include "engine/scene/SceneLoader.h"

#include <cassert>
#include <deque>
#include <fstream>
#include <sstream>

#include "engine/core/Layers.h"
#include "engine/core/MathUtil.h"
#include "engine/core/World.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/JsonDoc.h"
#include "engine/scene/Reflect.h"

namespace engine {

using json = JsonValue;

namespace {

// Includes, prefabs and children all add to the same depth. The top list is depth 0 and an object
// at depth 16 fails, which also ends a prefab or include cycle.
constexpr int kMaxNesting = 16;

/// Where in the content an error is: kept cheap to copy, spelled out only on an error.
struct Where {
  const std::string* file = nullptr;  // interned by the builder, lives through the build
  const GameObject* object = nullptr;
  std::string component;
  std::string field;

  std::string Describe() const {
    std::string s = file ? *file : std::string("?");
    if (object) s += ": object '" + object->path() + "'";
    if (!component.empty()) s += ", component '" + component + "'";
    if (!field.empty()) s += ", field '" + field + "'";
    return s;
  }
};

// The place is turned into text before the throw, so the message does not depend on objects that
// Build removes while handling the error.
[[noreturn]] void Fail(const Where& where, const std::string& what) {
  throw SceneError(where.Describe() + ": " + what);
}

std::string ShowValue(const json& v) {
  return v.Dump(60);
}

const char* KindName(const json& v) {
  switch (v.type()) {
    case JsonValue::Type::Null: return "null";
    case JsonValue::Type::Bool: return "a boolean";
    case JsonValue::Type::Int:
    case JsonValue::Type::Float: return "a number";
    case JsonValue::Type::String: return "a string";
    case JsonValue::Type::Array: return "an array";
    case JsonValue::Type::Object: return "an object";
  }
  return "something else";
}

float ToFloat(const json& v, const Where& where) {
  if (!v.isNumber())
    Fail(where, std::string("expected a number, got ") + KindName(v) + " " + ShowValue(v));
  return v.asFloat();
}

// The length must match exactly; missing numbers are not filled in and extra ones are not dropped.
template <int N>
glm::vec<N, float> ToVec(const json& v, const Where& where) {
  if (!v.isArray() || v.size() != N) {
    Fail(where, "expected an array of " + std::to_string(N) + " numbers, got " + ShowValue(v));
  }
  glm::vec<N, float> out;
  for (int i = 0; i < N; ++i) out[i] = ToFloat(v[static_cast<size_t>(i)], where);
  return out;
}

// Accepts a hex string, three numbers (alpha becomes 1) or four numbers. Hex digits are scaled to
// 0..1, while array numbers are taken as they are.
glm::vec4 ToColor(const json& v, const Where& where) {
  if (v.isString()) {
    // "#rrggbb" or "#rrggbbaa"
    const std::string s = v.str();
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
      unsigned long bits = 0;
      try {
        bits = std::stoul(s.substr(1), nullptr, 16);
      } catch (...) {
        Fail(where, "bad colour " + ShowValue(v));
      }
      // Six digits get an opaque alpha byte, so both forms unpack alike: "#ff8000" reads as
      // 0xff8000, becomes 0xff8000ff and gives red 1, green 128/255, blue 0, alpha 1.
      if (s.size() == 7) bits = (bits << 8) | 0xFF;
      return {((bits >> 24) & 0xFF) / 255.0f, ((bits >> 16) & 0xFF) / 255.0f,
              ((bits >> 8) & 0xFF) / 255.0f, (bits & 0xFF) / 255.0f};
    }
    Fail(where, "expected a colour \"#rrggbb\" or [r, g, b, a], got " + ShowValue(v));
  }
  if (v.isArray() && v.size() == 3) {
    const glm::vec3 c = ToVec<3>(v, where);
    return {c, 1.0f};
  }
  return ToVec<4>(v, where);
}

// A reference waiting for ResolveAll, since its path may name an object that is built later.
// context is the object that relative paths start from; null means the scene's roots.
struct PendingRef {
  void* field;
  const FieldType* type;
  std::string path;
  GameObject* context;
  Where where;
};

// Bindings waiting for ResolveAll, for the same reason as references. bindings is a view into its
// document, which therefore has to stay alive until then.
struct PendingEvent {
  Event* field;
  json bindings;
  GameObject* context;
  Where where;
};

// Holds the state of one Build call. BuildList and BuildObject call each other down the tree, and
// objects and components go through ApplyObjectKeys, ApplyComponents and Fill. ResolveAll must
// come after the whole walk, because a path may point anywhere in the scene.
class Builder {
 public:
  Builder(World& world, AssetRegistry& assets, SceneLoader& loader, Scene& scene)
      : world_(world), assets_(assets), loader_(loader), scene_(scene) {}

  // Builds the entries in order under parent. roots is passed for the scene's top list and handed
  // on to its includes, so it collects just the objects the creation pass starts from; nested
  // lists pass null.
  void BuildList(const json& list, Transform* parent, GameObject* context, const std::string& file,
                 int depth, std::vector<GameObject*>* roots) {
    if (!list.isArray()) Fail({&file}, "expected an array of objects, got " + ShowValue(list));
    for (const json& entry : list) {
      // An include puts the other file's objects in this entry's place, with the same parent,
      // context and roots. Just the file name changes, so errors name the included file.
      if (entry.isObject() && entry.Has("include")) {
        const json& inc = entry.Get("include");
        if (!inc.isString()) Fail({&file}, "\"include\" names a file, got " + ShowValue(inc));
        if (depth >= kMaxNesting)
          Fail({&file}, "includes nest too deep (a cycle?) at " + ShowValue(inc));
        const std::string& path = Intern("scenes/" + inc.str());
        auto doc = loader_.Parse(path);
        // Queued event bindings still point into this document, so the builder shares ownership of
        // it.
        Keep(doc);
        if (!doc->root().isObject() || !doc->root().Has("objects")) {
          Fail({&path}, "an included file holds {\"objects\": [...]}");
        }
        BuildList(doc->root().Get("objects"), parent, context, path, depth + 1, roots);
        continue;
      }
      GameObject* go = BuildObject(entry, parent, context, file, depth);
      if (roots) roots->push_back(go);
    }
  }

  // Builds one entry and everything below it. For a prefab entry the result is the prefab's own
  // root with the instance's changes applied on top, not a wrapper around it. The order is prefab,
  // object keys, components, overrides, then extra children, so the instance's values replace
  // those of the prefab.
  GameObject* BuildObject(const json& obj, Transform* parent, GameObject* context,
                          const std::string& file, int depth) {
    Where where{&file};
    if (!obj.isObject()) Fail(where, "expected an object, got " + ShowValue(obj));
    if (depth >= kMaxNesting) Fail(where, "objects nest too deep (a prefab cycle?)");

    GameObject* go = nullptr;
    if (obj.Has("prefab")) {
      const json& name = obj.Get("prefab");
      if (!name.isString()) Fail(where, "\"prefab\" names a prefab, got " + ShowValue(name));
      const std::string& path = Intern("prefabs/" + name.str() + ".json");
      auto doc = loader_.Parse(path);
      Keep(doc);
      // Inside the prefab, paths start at its own root.
      go = BuildObject(doc->root(), parent, nullptr, path, depth + 1);
      ApplyObjectKeys(*go, obj, where, /*isPrefabInstance=*/true);
      where.object = go;
      if (obj.Has("components")) {
        // These entries were written in the outer file, so their paths use the outer context and
        // not the prefab's root.
        ApplyComponents(*go, obj.Get("components"), context, where, /*overridePrefab=*/true);
      }
      if (obj.Has("overrides")) {
        const json& ov = obj.Get("overrides");
        if (!ov.isObject()) Fail(where, "\"overrides\" maps child paths to component lists");
        for (auto it = ov.begin(); it != ov.end(); ++it) {
          // The key "." means the prefab's root; other keys are paths below it. The prefab is
          // fully built by now, so its descendants can be found.
          Transform* target = it.key() == "." ? &go->transform() : go->transform().Find(it.key());
          if (!target) {
            Fail(where, "override names no child '" + std::string(it.key()) + "' of the prefab");
          }
          Where w{&file, &target->gameObject()};
          // A list sets components; {"components": [...], "children": [...]} also appends
          // children to that descendant.
          const json& value = it.value();
          if (value.isObject()) {
            // Keys are checked before anything is applied, so a misspelt one is reported instead
            // of ignored.
            for (auto k = value.begin(); k != value.end(); ++k) {
              if (k.key() != "components" && k.key() != "children") {
                Fail(w,
                     "an override is a component list or {\"components\": [...], "
                     "\"children\": [...]}, got key '" +
                         std::string(k.key()) + "'");
              }
            }
            if (value.Has("components")) {
              ApplyComponents(target->gameObject(), value.Get("components"), context, w, true);
            }
            if (value.Has("children")) {
              BuildList(value.Get("children"), target, context, file, depth + 1, nullptr);
            }
          } else {
            ApplyComponents(target->gameObject(), value, context, w, /*overridePrefab=*/true);
          }
        }
      }
      // Children listed on the instance are built under the prefab's root, after the prefab's own,
      // and their paths use the outer context.
      if (obj.Has("children")) {
        BuildList(obj.Get("children"), &go->transform(), context, file, depth + 1, nullptr);
      }
      return go;
    }

    if (!obj.Has("name") || !obj.Get("name").isString()) {
      const std::string under = parent ? " (a child of '" + parent->gameObject().path() + "')" : "";
      Fail(where, "every object needs a \"name\"" + under + ", got " + ShowValue(obj));
    }
    // The object is only built here; the creation pass waits until the whole scene has been read
    // and its references resolved.
    go = world_.NewObject(obj.Get("name").str(), &scene_, parent, false);
    // Recorded before the steps below can fail, so that Build can remove it. Prefab instances end
    // up here as well, through the recursive call.
    built_.push_back(go);
    GameObject* ctx = context ? context : nullptr;
    // A prefab file's root is its own context.
    const bool prefabRoot = file.rfind("prefabs/", 0) == 0 && !context;
    if (prefabRoot) ctx = go;
    ApplyObjectKeys(*go, obj, where, false);
    where.object = go;
    if (obj.Has("components")) {
      ApplyComponents(*go, obj.Get("components"), ctx, where, /*overridePrefab=*/false);
    }
    if (obj.Has("children")) {
      BuildList(obj.Get("children"), &go->transform(), ctx, file, depth + 1, nullptr);
    }
    return go;
  }

  // Applies the keys that describe the object itself. A key that is absent changes nothing, so an
  // instance keeps the prefab's value. where is a copy so that the object can be added to it.
  void ApplyObjectKeys(GameObject& go, const json& obj, Where where, bool isPrefabInstance) {
    where.object = &go;
    static const char* kKeys[] = {"name",     "tag",      "layer",     "active",
                                  "position", "rotation", "scale",     "components",
                                  "children", "prefab",   "overrides", "static"};
    // The check covers keys handled elsewhere, such as "children", because the whole entry passes
    // through here.
    for (auto it = obj.begin(); it != obj.end(); ++it) {
      bool known = false;
      for (const char* k : kKeys) known = known || it.key() == k;
      if (!known) {
        Fail(where, "unknown key '" + std::string(it.key()) +
                        "' (an object has name, tag, layer, active, static, position, rotation, "
                        "scale, components, children, prefab, overrides)");
      }
    }
    // A plain object already got its name when it was made; an instance may replace the prefab's.
    if (isPrefabInstance && obj.Has("name")) {
      if (!obj.Get("name").isString()) Fail(where, "\"name\" must be a string");
      go.SetName(obj.Get("name").str());
    }
    if (obj.Has("tag")) {
      if (!obj.Get("tag").isString()) Fail(where, "\"tag\" must be a string");
      go.SetTag(obj.Get("tag").str());
    }
    if (obj.Has("layer")) {
      const json& l = obj.Get("layer");
      // A value that is neither an integer nor a string leaves -1 and fails the range check below.
      // Valid layers run from 0 to kLayerCount - 1.
      int layer = -1;
      if (l.isInt()) layer = l.asInt();
      if (l.isString()) layer = LayerFromName(l.str());
      if (layer < 0 || layer >= kLayerCount) Fail(where, "unknown layer " + ShowValue(l));
      go.SetLayer(layer);
    }
    if (obj.Has("active")) {
      if (!obj.Get("active").isBool()) Fail(where, "\"active\" must be true or false");
      detail::ObjectAccess::SetActiveSelf(go, obj.Get("active").asBool());
    }
    if (obj.Has("static")) {
      if (!obj.Get("static").isBool()) Fail(where, "\"static\" must be true or false");
      go.SetStatic(obj.Get("static").asBool());
    }
    Transform& t = go.transform();
    if (obj.Has("position")) t.SetLocalPosition(ToVec<3>(obj.Get("position"), where));
    if (obj.Has("rotation"))
      t.SetLocalRotation(QuatFromEuler(ToVec<3>(obj.Get("rotation"), where)));
    if (obj.Has("scale")) {
      const json& s = obj.Get("scale");
      // A single number scales all three axes, so 2 gives (2, 2, 2).
      t.SetLocalScale(s.isNumber() ? glm::vec3(s.asFloat()) : ToVec<3>(s, where));
    }
  }

  /// Adds the listed components. On a prefab instance (`overridePrefab`) an entry whose type
  /// the prefab object already has sets that component's fields instead; a plain object gets
  /// every entry, so it may hold several components of one type.
  void ApplyComponents(GameObject& go, const json& list, GameObject* context, const Where& where,
                       bool overridePrefab) {
    if (!list.isArray()) Fail(where, "\"components\" is an array");
    for (const json& entry : list) {
      if (!entry.isObject() || !entry.Has("type") || !entry.Get("type").isString()) {
        Fail(where, "a component entry is {\"type\": \"Name\", fields…}, got " + ShowValue(entry));
      }
      const std::string type = entry.Get("type").str();
      Where w = where;
      w.component = type;
      // Rejected before the registry lookup, so the message can point to the object keys that do
      // this job.
      if (type == "Transform") Fail(w, "set the transform with position, rotation and scale");
      const auto* reg = ComponentRegistry::Global().Find(type);
      if (!reg) Fail(w, "unknown component type '" + type + "'");
      Component* c = nullptr;
      if (overridePrefab) {
        for (auto& existing : go.components()) {
          // Compares the exact runtime type, so a derived component does not match its base. When
          // the prefab object holds several of the type, the first one is set.
          if (std::type_index(typeid(*existing)) == reg->type) {
            c = existing.get();
            break;
          }
        }
      }
      if (!c) {
        // A type may be registered without a create function; its fields can still be overridden
        // on a prefab that has it.
        if (!reg->create) Fail(w, "this component type cannot be added from scene data");
        c = detail::ObjectAccess::Attach(go, reg->create(), reg->name.c_str(), reg->hooks);
      }
      Fill(*c, entry, w, context);
    }
  }

  // Sets the fields named in the entry and leaves the others at their present value, be it the
  // default or the prefab's. Keys that match no field are errors, apart from "type" and "enabled".
  void Fill(Component& c, const json& entry, const Where& where, GameObject* context) {
    // Comparing two counts avoids the name search below in the usual case. With fields "speed" and
    // "sped" in the entry and just "speed" described, expected is 2 and used is 1, so the search
    // runs and reports "sped".
    size_t expected = 0;
    for (auto it = entry.begin(); it != entry.end(); ++it) {
      if (it.key() != "type" && it.key() != "enabled") ++expected;
    }
    if (entry.Has("enabled")) {
      // Just components derived from Behaviour can be switched on or off.
      auto* b = dynamic_cast<Behaviour*>(&c);
      if (!b) Fail(where, "this component has no enabled switch");
      if (!entry.Get("enabled").isBool()) Fail(where, "\"enabled\" must be true or false");
      detail::ObjectAccess::SetEnabled(*b, entry.Get("enabled").asBool());
    }
    std::vector<FieldInfo> fields = CollectFields(c);
    size_t used = 0;
    for (const FieldInfo& f : fields) {
      // "type" and "enabled" belong to the component entry itself.
      assert(std::string_view(f.name) != "type" && std::string_view(f.name) != "enabled" &&
             "a component field may not be called type or enabled");
      const json value = entry.Get(f.name);
      // An absent key is skipped, but an explicit null exists and goes on to FillValue, where it
      // clears references and assets.
      if (!value.exists()) continue;
      ++used;
      Where w = where;
      w.field = f.name;
      FillValue(f.ptr, *f.type, value, w, context);
    }
    if (used != expected) {
      // A repeated key also makes the counts differ, but then no unknown name turns up and the
      // entry passes; Get has used the first value.
      for (auto it = entry.begin(); it != entry.end(); ++it) {
        if (it.key() == "type" || it.key() == "enabled") continue;
        bool found = false;
        for (const FieldInfo& f : fields) found = found || it.key() == f.name;
        if (found) continue;
        std::string names;
        for (const FieldInfo& f : fields)
          names += (names.empty() ? "" : ", ") + std::string(f.name);
        Where w = where;
        w.field = std::string(it.key());
        Fail(w, "unknown field (" + std::string(c.typeName()) +
                    " has: " + (names.empty() ? "no fields" : names) + ")");
      }
    }
  }

  // Writes v to the field at ptr, which must have the C++ type that type describes, since the
  // casts below are unchecked. References and events are only queued here; an array calls this
  // again for each element.
  void FillValue(void* ptr, const FieldType& type, const json& v, const Where& where,
                 GameObject* context) {
    switch (type.kind) {
      case FieldKind::Bool:
        if (!v.isBool()) Fail(where, std::string("expected true or false, got ") + ShowValue(v));
        *static_cast<bool*>(ptr) = v.asBool();
        return;
      case FieldKind::Int:
        // The number must be written as an integer: 3 is accepted, while 3.0 parses as Float and
        // is refused.
        if (!v.isInt()) Fail(where, std::string("expected an integer, got ") + ShowValue(v));
        *static_cast<int*>(ptr) = v.asInt();
        return;
      case FieldKind::Float: *static_cast<float*>(ptr) = ToFloat(v, where); return;
      case FieldKind::String:
        if (!v.isString()) Fail(where, std::string("expected a string, got ") + ShowValue(v));
        *static_cast<std::string*>(ptr) = v.str();
        return;
      case FieldKind::Vec2: *static_cast<glm::vec2*>(ptr) = ToVec<2>(v, where); return;
      case FieldKind::Vec3: *static_cast<glm::vec3*>(ptr) = ToVec<3>(v, where); return;
      // Four-component fields are read as colours, so hex strings and three numbers work here too.
      case FieldKind::Vec4: *static_cast<glm::vec4*>(ptr) = ToColor(v, where); return;
      case FieldKind::Enum: {
        if (!v.isString())
          Fail(where, std::string("expected a ") + type.typeName + " name, got " + ShowValue(v));
        const std::string name = v.str();
        // The data holds the enum's name, not its number, so values can be renumbered without
        // touching scene files.
        for (const EnumValue& e : type.enumValues) {
          if (name == e.name) {
            type.setEnum(ptr, e.value);
            return;
          }
        }
        std::string names;
        for (const EnumValue& e : type.enumValues)
          names += (names.empty() ? "" : ", ") + std::string(e.name);
        Fail(where,
             "unknown " + std::string(type.typeName) + " '" + name + "' (one of: " + names + ")");
      }
      case FieldKind::Ref:
        if (v.isNull()) {
          type.refSet(ptr, nullptr);
          return;
        }
        if (!v.isString())
          Fail(where,
               "expected a path to a " + std::string(type.typeName) + ", got " + ShowValue(v));
        // Keeping the address of type is fine because FieldTypeOf has one static instance per C++
        // type.
        refs_.push_back({ptr, &type, v.str(), context, where});
        return;
      case FieldKind::Asset: {
        if (v.isNull()) {
          type.assetSet(ptr, {}, nullptr);
          return;
        }
        if (!v.isString())
          Fail(where,
               "expected the name of a " + std::string(type.typeName) + ", got " + ShowValue(v));
        const std::string name = v.str();
        // Looked up at once, since assets come from the registry and do not depend on objects
        // still to be built.
        auto asset = assets_.Find(type.assetType, name);
        if (!asset) Fail(where, "unknown " + std::string(type.typeName) + " '" + name + "'");
        type.assetSet(ptr, name, std::move(asset));
        return;
      }
      case FieldKind::Event:
        if (!v.isArray())
          Fail(where, "expected a list of bindings [{\"target\": path, \"op\": name}], got " +
                          ShowValue(v));
        events_.push_back({static_cast<Event*>(ptr), v, context, where});
        return;
      case FieldKind::Array: {
        if (!v.isArray()) Fail(where, std::string("expected an array, got ") + ShowValue(v));
        // Sized before the loop, because growing it while filling could move elements whose
        // addresses are already in refs_.
        type.resize(ptr, v.size());
        for (size_t i = 0; i < v.size(); ++i) {
          Where w = where;
          // Nested arrays add one index per level, so an error can name "grid[1][0]".
          w.field += "[" + std::to_string(i) + "]";
          FillValue(type.at(ptr, i), *type.element, v[i], w, context);
        }
        return;
      }
    }
  }

  // Finds an object by path, or returns null. Paths start at context if there is one; a leading
  // '/' or a null context starts at the scene's roots instead. "/Level/Door/Handle" loses its
  // slash, "Level" is matched against the root names, and "Door/Handle" is then looked up below
  // that root.
  GameObject* Resolve(const std::string& path, GameObject* context, const Where& where) {
    if (path == "." && context) return context;
    std::string_view rest = path;
    GameObject* base = context;
    if (!rest.empty() && rest[0] == '/') {
      base = nullptr;
      rest.remove_prefix(1);
    }
    if (!base) {
      const size_t slash = rest.find('/');
      const std::string_view first = rest.substr(0, slash);
      // The first root with the name wins, so a path cannot reach a later root of the same name.
      for (GameObject* root : scene_.rootObjects()) {
        if (root->name() == first) {
          base = root;
          break;
        }
      }
      if (!base) return nullptr;
      // The path was just a root's name, so there is nothing left to look up.
      if (slash == std::string_view::npos) return base;
      rest = rest.substr(slash + 1);
    }
    Transform* t = base->transform().Find(rest);
    return t ? &t->gameObject() : nullptr;
  }

  void ResolveAll() {
    for (PendingRef& r : refs_) {
      GameObject* go = Resolve(r.path, r.context, r.where);
      if (!go) Fail(r.where, "dangling reference: no object at '" + r.path + "'");
      // Gives the object itself for an object reference, or its first component of the wanted
      // type. Null means the object exists but has no such component, hence the separate message.
      Object* target = r.type->refFind(*go);
      if (!target) Fail(r.where, "object '" + r.path + "' has no " + r.type->typeName);
      r.type->refSet(r.field, target);
    }
    for (PendingEvent& e : events_) {
      size_t index = 0;
      for (const json b : e.bindings) {
        Where w = e.where;
        // Adds the binding's position, so the error shows which entry of the list is wrong.
        w.field += "[" + std::to_string(index++) + "]";
        BindOne(*e.field, b, e.context, w);
      }
    }
  }

  // Binds one entry to the first component on the target that describes the operation. "component"
  // narrows the search to one type, which helps when several components share an operation name.
  void BindOne(Event& event, const json& b, GameObject* context, const Where& where) {
    if (!b.isObject() || !b.Has("target") || !b.Has("op") || !b.Get("target").isString() ||
        !b.Get("op").isString()) {
      Fail(where,
           "a binding is {\"target\": path, \"op\": name[, \"component\": type][, \"arg\": "
           "value]}, got " +
               ShowValue(b));
    }
    const std::string path = b.Get("target").str();
    const std::string op = b.Get("op").str();
    GameObject* go = Resolve(path, context, where);
    if (!go) Fail(where, "binding to a missing target '" + path + "'");
    std::string wanted;
    if (b.Has("component")) {
      if (!b.Get("component").isString()) {
        Fail(where, "a binding's \"component\" names a component type, got " +
                        ShowValue(b.Get("component")));
      }
      wanted = b.Get("component").str();
    }
    for (const auto& c : go->components()) {
      if (!wanted.empty() && wanted != c->typeName()) continue;
      OperationInfo info = FindOperation(*c, op);
      if (!info.call) continue;
      EventArg arg;
      const bool hasArg = b.Has("arg");
      // The operation decides the argument type. Once it is found, a missing or wrong argument is
      // an error; later components are not tried.
      switch (info.arg) {
        case ArgKind::None:
          if (hasArg) Fail(where, "operation '" + op + "' takes no argument");
          break;
        case ArgKind::Int:
          if (!hasArg || !b.Get("arg").isInt())
            Fail(where, "operation '" + op + "' needs an integer \"arg\"");
          arg.i = b.Get("arg").asInt();
          break;
        case ArgKind::Float:
          // An integer is accepted for a float argument, but not the other way round.
          if (!hasArg || !b.Get("arg").isNumber())
            Fail(where, "operation '" + op + "' needs a number \"arg\"");
          arg.f = b.Get("arg").asFloat();
          break;
        case ArgKind::String:
          if (!hasArg || !b.Get("arg").isString())
            Fail(where, "operation '" + op + "' needs a string \"arg\"");
          arg.s = b.Get("arg").str();
          break;
      }
      auto call = info.call;
      // The closure reaches the component through a plain pointer. The Ref stored beside it lets
      // Event::Invoke check that the target is still there before calling.
      event.AddBinding({Ref<Component>(c.get()), op, arg, [call, arg] { call(arg); }});
      return;
    }
    // Reached when no component of the target matched both the wanted type and the operation.
    Fail(where, "binding to a missing operation '" + op + "' on '" + path + "'" +
                    (wanted.empty() ? "" : " (" + wanted + ")"));
  }

  void Keep(std::shared_ptr<const JsonDoc> doc) { kept_.push_back(std::move(doc)); }
  /// File names live as long as the builder, so errors found late (references) can name them.
  const std::string& Intern(std::string file) { return files_.emplace_back(std::move(file)); }

  std::vector<GameObject*>& built() { return built_; }

 private:
  World& world_;
  AssetRegistry& assets_;
  SceneLoader& loader_;
  Scene& scene_;
  std::vector<GameObject*> built_;
  std::vector<PendingRef> refs_;
  std::vector<PendingEvent> events_;
  std::vector<std::shared_ptr<const JsonDoc>> kept_;
  // A deque, because adding at the end leaves existing strings where they are. The Where records
  // and the callers of Intern hold pointers and references to them, which a growing vector would
  // break.
  std::deque<std::string> files_;
};

}  // namespace

SceneLoader::SceneLoader(World& world, AssetRegistry& assets, std::filesystem::path assetDir)
    : world_(world), assets_(assets), assetDir_(std::move(assetDir)) {}

// Reads and parses a file below the asset directory, or returns the cached document, so a prefab
// used fifty times is parsed once. Failures throw before the cache is touched, so a later call
// tries the file again.
std::shared_ptr<const JsonDoc> SceneLoader::Parse(const std::string& relativePath) {
  auto it = cache_.find(relativePath);
  if (it != cache_.end()) return it->second;
  const std::filesystem::path file = assetDir_ / relativePath;
  std::ifstream in(file, std::ios::binary);
  if (!in) throw SceneError(relativePath + ": cannot read " + file.string());
  std::stringstream buffer;
  buffer << in.rdbuf();
  std::string error;
  auto doc = JsonDoc::Parse(buffer.str(), &error);
  if (!doc) throw SceneError(relativePath + ": not valid JSON: " + error);
  cache_.emplace(relativePath, doc);
  return doc;
}

// Builds the whole document into scene or throws SceneError with the built objects removed. doc
// must stay alive during the call, because queued event bindings are views into it. label stands
// for the file name in error messages.
void SceneLoader::Build(const json& doc, const std::string& label, Scene& scene) {
  Builder builder(world_, assets_, *this, scene);
  std::vector<GameObject*> roots;
  try {
    if (!doc.isObject() || !doc.Has("objects")) {
      throw SceneError(label + ": a scene file holds {\"objects\": [...]}");
    }
    // "objects" is the one key allowed at the top, so a misplaced or misspelt key is reported.
    for (auto it = doc.begin(); it != doc.end(); ++it) {
      if (it.key() != "objects") {
        throw SceneError(label + ": unknown key '" + std::string(it.key()) + "'");
      }
    }
    builder.BuildList(doc.Get("objects"), nullptr, nullptr, builder.Intern(label), 0, &roots);
    builder.ResolveAll();
  } catch (const SceneError&) {
    // Nothing was created, so no component is called: just remove what was built.
    for (GameObject* go : builder.built()) {
      // built() lists parents and children alike; just the objects without a parent are passed to
      // Destroy.
      if (!go->transform().parent()) world_.Destroy(go);
    }
    // Carries out the queued removals now, before the error reaches the caller.
    world_.ProcessDestroys();
    throw;
  }
  // Runs after ResolveAll, so components start with their references and bindings already set. It
  // is outside the try block, so an error thrown from here does not trigger the removal above.
  world_.RunCreationPass(roots);
}

}  // namespace engine
