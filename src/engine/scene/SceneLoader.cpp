#include "engine/scene/SceneLoader.h"

#include <fstream>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/MathUtil.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Reflect.h"

namespace engine {

using nlohmann::json;

namespace {

constexpr int kMaxNesting = 16;

struct Where {
  std::string file;
  std::string object;
  std::string component;
  std::string field;

  std::string Describe() const {
    std::string s = file;
    if (!object.empty()) s += ": object '" + object + "'";
    if (!component.empty()) s += ", component '" + component + "'";
    if (!field.empty()) s += ", field '" + field + "'";
    return s;
  }
};

[[noreturn]] void Fail(const Where& where, const std::string& what) {
  throw SceneError(where.Describe() + ": " + what);
}

std::string Show(const json& v) {
  std::string s = v.dump();
  if (s.size() > 60) s = s.substr(0, 57) + "...";
  return s;
}

const char* KindName(const json& v) {
  switch (v.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::boolean:
      return "a boolean";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float:
      return "a number";
    case json::value_t::string:
      return "a string";
    case json::value_t::array:
      return "an array";
    case json::value_t::object:
      return "an object";
    default:
      return "something else";
  }
}

float ToFloat(const json& v, const Where& where) {
  if (!v.is_number()) Fail(where, std::string("expected a number, got ") + KindName(v) + " " + Show(v));
  return v.get<float>();
}

template <int N>
glm::vec<N, float> ToVec(const json& v, const Where& where) {
  if (!v.is_array() || v.size() != N) {
    Fail(where, "expected an array of " + std::to_string(N) + " numbers, got " + Show(v));
  }
  glm::vec<N, float> out;
  for (int i = 0; i < N; ++i) out[i] = ToFloat(v[static_cast<size_t>(i)], where);
  return out;
}

glm::vec4 ToColor(const json& v, const Where& where) {
  if (v.is_string()) {
    // "#rrggbb" or "#rrggbbaa"
    const std::string s = v.get<std::string>();
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
      unsigned long bits = 0;
      try {
        bits = std::stoul(s.substr(1), nullptr, 16);
      } catch (...) {
        Fail(where, "bad colour " + Show(v));
      }
      if (s.size() == 7) bits = (bits << 8) | 0xFF;
      return {((bits >> 24) & 0xFF) / 255.0f, ((bits >> 16) & 0xFF) / 255.0f,
              ((bits >> 8) & 0xFF) / 255.0f, (bits & 0xFF) / 255.0f};
    }
    Fail(where, "expected a colour \"#rrggbb\" or [r, g, b, a], got " + Show(v));
  }
  if (v.is_array() && v.size() == 3) {
    const glm::vec3 c = ToVec<3>(v, where);
    return {c, 1.0f};
  }
  return ToVec<4>(v, where);
}

struct PendingRef {
  void* field;
  const FieldType* type;
  std::string path;
  GameObject* context;
  Where where;
};

struct PendingEvent {
  Event* field;
  const json* spec;
  GameObject* context;
  Where where;
};

class Builder {
 public:
  Builder(Engine& engine, SceneLoader& loader, Scene& scene)
      : engine_(engine), loader_(loader), scene_(scene) {}

  void BuildList(const json& list, Transform* parent, GameObject* context, const std::string& file,
                 int depth, std::vector<GameObject*>* roots) {
    if (!list.is_array()) Fail({file}, "expected an array of objects, got " + Show(list));
    for (const json& entry : list) {
      if (entry.is_object() && entry.contains("include")) {
        const json& inc = entry["include"];
        if (!inc.is_string()) Fail({file}, "\"include\" names a file, got " + Show(inc));
        if (depth >= kMaxNesting) Fail({file}, "includes nest too deep (a cycle?) at " + Show(inc));
        const std::string path = "scenes/" + inc.get<std::string>();
        auto doc = loader_.Parse(path);
        Keep(doc);
        if (!doc->is_object() || !doc->contains("objects")) {
          Fail({path}, "an included file holds {\"objects\": [...]}");
        }
        BuildList((*doc)["objects"], parent, context, path, depth + 1, roots);
        continue;
      }
      GameObject* go = BuildObject(entry, parent, context, file, depth);
      if (roots) roots->push_back(go);
    }
  }

  GameObject* BuildObject(const json& obj, Transform* parent, GameObject* context,
                          const std::string& file, int depth) {
    Where where{file};
    if (!obj.is_object()) Fail(where, "expected an object, got " + Show(obj));
    if (depth >= kMaxNesting) Fail(where, "objects nest too deep (a prefab cycle?)");

    GameObject* go = nullptr;
    if (obj.contains("prefab")) {
      const json& name = obj["prefab"];
      if (!name.is_string()) Fail(where, "\"prefab\" names a prefab, got " + Show(name));
      const std::string path = "prefabs/" + name.get<std::string>() + ".json";
      auto doc = loader_.Parse(path);
      Keep(doc);
      // Inside the prefab, paths start at its own root.
      go = BuildObject(*doc, parent, nullptr, path, depth + 1);
      ApplyObjectKeys(*go, obj, where, /*isPrefabInstance=*/true);
      where.object = go->path();
      if (obj.contains("components")) {
        ApplyComponents(*go, obj["components"], context, where, /*overridePrefab=*/true);
      }
      if (obj.contains("overrides")) {
        const json& ov = obj["overrides"];
        if (!ov.is_object()) Fail(where, "\"overrides\" maps child paths to component lists");
        for (auto it = ov.begin(); it != ov.end(); ++it) {
          Transform* target = it.key() == "." ? &go->transform() : go->transform().Find(it.key());
          if (!target) Fail(where, "override names no child '" + it.key() + "' of the prefab");
          Where w{file, target->gameObject().path()};
          ApplyComponents(target->gameObject(), it.value(), context, w, /*overridePrefab=*/true);
        }
      }
      if (obj.contains("children")) {
        BuildList(obj["children"], &go->transform(), context, file, depth + 1, nullptr);
      }
      return go;
    }

    if (!obj.contains("name") || !obj["name"].is_string()) {
      const std::string under = parent ? " (a child of '" + parent->gameObject().path() + "')" : "";
      Fail(where, "every object needs a \"name\"" + under + ", got " + Show(obj));
    }
    go = engine_.NewObject(obj["name"].get<std::string>(), &scene_, parent, false);
    built_.push_back(go);
    GameObject* ctx = context ? context : nullptr;
    // A prefab file's root is its own context.
    const bool prefabRoot = file.rfind("prefabs/", 0) == 0 && !context;
    if (prefabRoot) ctx = go;
    ApplyObjectKeys(*go, obj, where, false);
    where.object = go->path();
    if (obj.contains("components")) {
      ApplyComponents(*go, obj["components"], ctx, where, /*overridePrefab=*/false);
    }
    if (obj.contains("children")) {
      BuildList(obj["children"], &go->transform(), ctx, file, depth + 1, nullptr);
    }
    return go;
  }

  void ApplyObjectKeys(GameObject& go, const json& obj, Where where, bool isPrefabInstance) {
    where.object = go.path();
    static const char* kKeys[] = {"name",     "tag",      "layer",      "active",
                                  "position", "rotation", "scale",      "components",
                                  "children", "prefab",   "overrides",  "static"};
    for (auto it = obj.begin(); it != obj.end(); ++it) {
      bool known = false;
      for (const char* k : kKeys) known = known || it.key() == k;
      if (!known) {
        Fail(where, "unknown key '" + it.key() +
                        "' (an object has name, tag, layer, active, static, position, rotation, "
                        "scale, components, children, prefab, overrides)");
      }
    }
    if (isPrefabInstance && obj.contains("name")) {
      if (!obj["name"].is_string()) Fail(where, "\"name\" must be a string");
      go.SetName(obj["name"].get<std::string>());
    }
    if (obj.contains("tag")) {
      if (!obj["tag"].is_string()) Fail(where, "\"tag\" must be a string");
      go.SetTag(obj["tag"].get<std::string>());
    }
    if (obj.contains("layer")) {
      const json& l = obj["layer"];
      int layer = -1;
      if (l.is_number_integer()) layer = l.get<int>();
      if (l.is_string()) layer = LayerFromName(l.get<std::string>());
      if (layer < 0 || layer >= kLayerCount) Fail(where, "unknown layer " + Show(l));
      go.SetLayer(layer);
    }
    if (obj.contains("active")) {
      if (!obj["active"].is_boolean()) Fail(where, "\"active\" must be true or false");
      detail::ObjectAccess::SetActiveSelf(go, obj["active"].get<bool>());
    }
    if (obj.contains("static") && !obj["static"].is_boolean()) {
      Fail(where, "\"static\" must be true or false");
    }
    Transform& t = go.transform();
    if (obj.contains("position")) t.SetLocalPosition(ToVec<3>(obj["position"], where));
    if (obj.contains("rotation")) t.SetLocalRotation(QuatFromEuler(ToVec<3>(obj["rotation"], where)));
    if (obj.contains("scale")) {
      const json& s = obj["scale"];
      t.SetLocalScale(s.is_number() ? glm::vec3(s.get<float>()) : ToVec<3>(s, where));
    }
  }

  /// Adds the listed components. On a prefab instance (`overridePrefab`) an entry whose type
  /// the prefab object already has sets that component's fields instead; a plain object gets
  /// every entry, so it may hold several components of one type.
  void ApplyComponents(GameObject& go, const json& list, GameObject* context, Where where,
                       bool overridePrefab) {
    if (!list.is_array()) Fail(where, "\"components\" is an array");
    for (const json& entry : list) {
      if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string()) {
        Fail(where, "a component entry is {\"type\": \"Name\", fields…}, got " + Show(entry));
      }
      const std::string type = entry["type"].get<std::string>();
      Where w = where;
      w.component = type;
      if (type == "Transform") Fail(w, "set the transform with position, rotation and scale");
      const auto* reg = ComponentRegistry::Global().Find(type);
      if (!reg) Fail(w, "unknown component type '" + type + "'");
      Component* c = nullptr;
      if (overridePrefab) {
        for (auto& existing : go.components()) {
          if (std::type_index(typeid(*existing)) == reg->type) {
            c = existing.get();
            break;
          }
        }
      }
      if (!c) {
        if (!reg->create) Fail(w, "this component type cannot be added from scene data");
        c = detail::ObjectAccess::Attach(go, reg->create(), reg->name.c_str(), reg->hooks);
      }
      Fill(*c, entry, w, context);
    }
  }

  void Fill(Component& c, const json& entry, const Where& where, GameObject* context) {
    size_t expected = 0;
    for (auto it = entry.begin(); it != entry.end(); ++it) {
      if (it.key() != "type" && it.key() != "enabled") ++expected;
    }
    if (entry.contains("enabled")) {
      auto* b = dynamic_cast<Behaviour*>(&c);
      if (!b) Fail(where, "this component has no enabled switch");
      if (!entry["enabled"].is_boolean()) Fail(where, "\"enabled\" must be true or false");
      detail::ObjectAccess::SetEnabled(*b, entry["enabled"].get<bool>());
    }
    std::vector<FieldInfo> fields = CollectFields(c);
    size_t used = 0;
    for (const FieldInfo& f : fields) {
      auto it = entry.find(f.name);
      if (it == entry.end()) continue;
      ++used;
      Where w = where;
      w.field = f.name;
      FillValue(f.ptr, *f.type, *it, w, context);
    }
    if (used != expected) {
      for (auto it = entry.begin(); it != entry.end(); ++it) {
        if (it.key() == "type" || it.key() == "enabled") continue;
        bool found = false;
        for (const FieldInfo& f : fields) found = found || it.key() == f.name;
        if (found) continue;
        std::string names;
        for (const FieldInfo& f : fields) names += (names.empty() ? "" : ", ") + std::string(f.name);
        Where w = where;
        w.field = it.key();
        Fail(w, "unknown field (" + std::string(c.typeName()) + " has: " +
                    (names.empty() ? "no fields" : names) + ")");
      }
    }
  }

  void FillValue(void* ptr, const FieldType& type, const json& v, const Where& where,
                 GameObject* context) {
    switch (type.kind) {
      case FieldKind::Bool:
        if (!v.is_boolean()) Fail(where, std::string("expected true or false, got ") + Show(v));
        *static_cast<bool*>(ptr) = v.get<bool>();
        return;
      case FieldKind::Int:
        if (!v.is_number_integer()) Fail(where, std::string("expected an integer, got ") + Show(v));
        *static_cast<int*>(ptr) = v.get<int>();
        return;
      case FieldKind::Float:
        *static_cast<float*>(ptr) = ToFloat(v, where);
        return;
      case FieldKind::String:
        if (!v.is_string()) Fail(where, std::string("expected a string, got ") + Show(v));
        *static_cast<std::string*>(ptr) = v.get<std::string>();
        return;
      case FieldKind::Vec2:
        *static_cast<glm::vec2*>(ptr) = ToVec<2>(v, where);
        return;
      case FieldKind::Vec3:
        *static_cast<glm::vec3*>(ptr) = ToVec<3>(v, where);
        return;
      case FieldKind::Vec4:
        *static_cast<glm::vec4*>(ptr) = ToColor(v, where);
        return;
      case FieldKind::Enum: {
        if (!v.is_string()) Fail(where, std::string("expected a ") + type.typeName + " name, got " + Show(v));
        const std::string name = v.get<std::string>();
        for (const EnumValue& e : type.enumValues) {
          if (name == e.name) {
            type.setEnum(ptr, e.value);
            return;
          }
        }
        std::string names;
        for (const EnumValue& e : type.enumValues) names += (names.empty() ? "" : ", ") + std::string(e.name);
        Fail(where, "unknown " + std::string(type.typeName) + " '" + name + "' (one of: " + names + ")");
      }
      case FieldKind::Ref:
        if (v.is_null()) {
          type.refSet(ptr, nullptr);
          return;
        }
        if (!v.is_string()) Fail(where, "expected a path to a " + std::string(type.typeName) + ", got " + Show(v));
        refs_.push_back({ptr, &type, v.get<std::string>(), context, where});
        return;
      case FieldKind::Asset: {
        if (v.is_null()) {
          type.assetSet(ptr, {}, nullptr);
          return;
        }
        if (!v.is_string()) Fail(where, "expected the name of a " + std::string(type.typeName) + ", got " + Show(v));
        const std::string name = v.get<std::string>();
        auto asset = engine_.assets().Find(type.assetType, name);
        if (!asset) Fail(where, "unknown " + std::string(type.typeName) + " '" + name + "'");
        type.assetSet(ptr, name, std::move(asset));
        return;
      }
      case FieldKind::Event:
        if (!v.is_array()) Fail(where, "expected a list of bindings [{\"target\": path, \"op\": name}], got " + Show(v));
        events_.push_back({static_cast<Event*>(ptr), &v, context, where});
        return;
      case FieldKind::Array: {
        if (!v.is_array()) Fail(where, std::string("expected an array, got ") + Show(v));
        type.resize(ptr, v.size());
        for (size_t i = 0; i < v.size(); ++i) {
          Where w = where;
          w.field += "[" + std::to_string(i) + "]";
          FillValue(type.at(ptr, i), *type.element, v[i], w, context);
        }
        return;
      }
    }
  }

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
      for (GameObject* root : scene_.rootObjects()) {
        if (root->name() == first) {
          base = root;
          break;
        }
      }
      if (!base) return nullptr;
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
      Object* target = r.type->refFind(*go);
      if (!target) Fail(r.where, "object '" + r.path + "' has no " + r.type->typeName);
      r.type->refSet(r.field, target);
    }
    for (PendingEvent& e : events_) {
      size_t index = 0;
      for (const json& b : *e.spec) {
        Where w = e.where;
        w.field += "[" + std::to_string(index++) + "]";
        BindOne(*e.field, b, e.context, w);
      }
    }
  }

  void BindOne(Event& event, const json& b, GameObject* context, const Where& where) {
    if (!b.is_object() || !b.contains("target") || !b.contains("op") || !b["target"].is_string() ||
        !b["op"].is_string()) {
      Fail(where, "a binding is {\"target\": path, \"op\": name[, \"component\": type][, \"arg\": value]}, got " + Show(b));
    }
    const std::string path = b["target"].get<std::string>();
    const std::string op = b["op"].get<std::string>();
    GameObject* go = Resolve(path, context, where);
    if (!go) Fail(where, "binding to a missing target '" + path + "'");
    std::string wanted;
    if (b.contains("component")) {
      if (!b["component"].is_string()) {
        Fail(where,
             "a binding's \"component\" names a component type, got " + Show(b["component"]));
      }
      wanted = b["component"].get<std::string>();
    }
    for (const auto& c : go->components()) {
      if (!wanted.empty() && wanted != c->typeName()) continue;
      OperationInfo info = FindOperation(*c, op);
      if (!info.call) continue;
      EventArg arg;
      const bool hasArg = b.contains("arg");
      switch (info.arg) {
        case ArgKind::None:
          if (hasArg) Fail(where, "operation '" + op + "' takes no argument");
          break;
        case ArgKind::Int:
          if (!hasArg || !b["arg"].is_number_integer()) Fail(where, "operation '" + op + "' needs an integer \"arg\"");
          arg.i = b["arg"].get<int>();
          break;
        case ArgKind::Float:
          if (!hasArg || !b["arg"].is_number()) Fail(where, "operation '" + op + "' needs a number \"arg\"");
          arg.f = b["arg"].get<float>();
          break;
        case ArgKind::String:
          if (!hasArg || !b["arg"].is_string()) Fail(where, "operation '" + op + "' needs a string \"arg\"");
          arg.s = b["arg"].get<std::string>();
          break;
      }
      auto call = info.call;
      event.AddBinding({Ref<Component>(c.get()), op, arg, [call, arg] { call(arg); }});
      return;
    }
    Fail(where, "binding to a missing operation '" + op + "' on '" + path + "'" +
                    (wanted.empty() ? "" : " (" + wanted + ")"));
  }

  void Keep(std::shared_ptr<const json> doc) { kept_.push_back(std::move(doc)); }

  std::vector<GameObject*>& built() { return built_; }

 private:
  Engine& engine_;
  SceneLoader& loader_;
  Scene& scene_;
  std::vector<GameObject*> built_;
  std::vector<PendingRef> refs_;
  std::vector<PendingEvent> events_;
  std::vector<std::shared_ptr<const json>> kept_;
};

}  // namespace

SceneLoader::SceneLoader(Engine& engine, std::filesystem::path assetDir)
    : engine_(engine), assetDir_(std::move(assetDir)) {}

std::shared_ptr<const json> SceneLoader::Parse(const std::string& relativePath) {
  auto it = cache_.find(relativePath);
  if (it != cache_.end()) return it->second;
  const std::filesystem::path file = assetDir_ / relativePath;
  std::ifstream in(file, std::ios::binary);
  if (!in) throw SceneError(relativePath + ": cannot read " + file.string());
  std::stringstream buffer;
  buffer << in.rdbuf();
  json doc;
  try {
    doc = json::parse(buffer.str());
  } catch (const json::parse_error& e) {
    throw SceneError(relativePath + ": not valid JSON: " + e.what());
  }
  auto shared = std::make_shared<const json>(std::move(doc));
  cache_.emplace(relativePath, shared);
  return shared;
}

void SceneLoader::Build(const json& doc, const std::string& label, Scene& scene) {
  Builder builder(engine_, *this, scene);
  std::vector<GameObject*> roots;
  try {
    if (!doc.is_object() || !doc.contains("objects")) {
      throw SceneError(label + ": a scene file holds {\"objects\": [...]}");
    }
    for (auto it = doc.begin(); it != doc.end(); ++it) {
      if (it.key() != "objects") throw SceneError(label + ": unknown key '" + it.key() + "'");
    }
    builder.BuildList(doc["objects"], nullptr, nullptr, label, 0, &roots);
    builder.ResolveAll();
  } catch (const SceneError&) {
    // Nothing was created, so no component is called: just remove what was built.
    for (GameObject* go : builder.built()) {
      if (!go->transform().parent()) engine_.Destroy(go);
    }
    engine_.ProcessDestroys();
    throw;
  }
  engine_.RunCreationPass(roots);
}

}  // namespace engine
