/*
 * Copies an object tree in two passes, then runs the creation pass on the result. The first pass
 * builds the objects and components and records which original each came from; the second copies
 * field values and redirects references through that record. They are separate because a field may
 * refer to something cloned later in the walk. The creation pass comes last, so hooks see filled
 * fields.
 */
#include "engine/scene/Instantiate.h"

#include <unordered_map>

#include "engine/core/World.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Reflect.h"
#include "engine/services/Log.h"

namespace engine {

namespace {

using Remap = std::unordered_map<const Object*, Object*>;

GameObject* CloneTree(World& world, const GameObject& src, Transform* parent, Scene* scene,
                      Remap& remap, std::vector<std::pair<Component*, Component*>>& pairs,
                      bool isRoot) {
  GameObject* copy =
      world.NewObject(isRoot ? src.name() + "(Clone)" : src.name(), scene, parent, false);
  copy->SetTag(src.tag());
  copy->SetLayer(src.layer());
  detail::ObjectAccess::SetActiveSelf(*copy, src.activeSelf());
  Transform& t = copy->transform();
  t.SetLocalPosition(src.transform().localPosition());
  t.SetLocalRotation(src.transform().localRotation());
  t.SetLocalScale(src.transform().localScale());
  remap[&src] = copy;
  remap[&src.transform()] = &copy->transform();
  for (const auto& c : src.components()) {
    // The new object already has its Transform, whose values were set above. A component being
    // destroyed gets no remap entry, so a copied reference to it is not redirected.
    if (c.get() == &src.transform() || c->isDestroying()) continue;
    const auto* reg = ComponentRegistry::Global().Find(std::type_index(typeid(*c)));
    if (!reg || !reg->create) {
      world.log().Warning("Instantiate: " + std::string(c->typeName()) + " on " + src.path() +
                          " is not a registered component type and is not copied");
      continue;
    }
    Component* dst =
        detail::ObjectAccess::Attach(*copy, reg->create(), reg->name.c_str(), reg->hooks);
    if (auto* sb = dynamic_cast<const Behaviour*>(c.get())) {
      detail::ObjectAccess::SetEnabled(*static_cast<Behaviour*>(dst), sb->enabled());
    }
    remap[c.get()] = dst;
    pairs.emplace_back(c.get(), dst);
  }
  for (Transform* child : src.transform().children()) {
    if (child->gameObject().isDestroying()) continue;
    CloneTree(world, child->gameObject(), &copy->transform(), scene, remap, pairs, false);
  }
  return copy;
}

void RemapField(void* field, const FieldType& type, const Remap& remap) {
  switch (type.kind) {
    case FieldKind::Ref: {
      Object* target = type.refGet(field);
      // A null reference or a target outside the copied tree has no entry and stays as copied.
      auto it = remap.find(target);
      if (it != remap.end()) type.refSet(field, it->second);
      return;
    }
    case FieldKind::Event: {
      auto* event = static_cast<Event*>(field);
      // Only bindings are carried into the rebuilt event, so run-time listeners do not reach the
      // copy.
      Event rebuilt;
      for (const Event::Binding& b : event->bindings()) {
        auto it = remap.find(b.target.get());
        if (it == remap.end()) {
          rebuilt.AddBinding(b);
          continue;
        }
        auto* target = static_cast<Component*>(it->second);
        // The stored call takes no target and cannot be redirected, so the operation is looked up
        // again by name on the cloned component.
        const OperationInfo info = FindOperation(*target, b.operation);
        auto call = info.call;
        const EventArg arg = b.arg;
        rebuilt.AddBinding({Ref<Component>(target), b.operation, arg, [call, arg] { call(arg); }});
      }
      *event = std::move(rebuilt);
      return;
    }
    case FieldKind::Array:
      if (type.element->kind == FieldKind::Ref || type.element->kind == FieldKind::Event ||
          type.element->kind == FieldKind::Array) {
        const size_t n = type.size(field);
        for (size_t i = 0; i < n; ++i) RemapField(type.at(field, i), *type.element, remap);
      }
      return;
    default: return;
  }
}

}  // namespace

GameObject* InstantiateObject(World& world, const GameObject& original, Transform* parent) {
  Remap remap;
  std::vector<std::pair<Component*, Component*>> pairs;
  GameObject* copy = CloneTree(world, original, parent, &world.activeScene(), remap, pairs, true);
  // With no parent, local and world pose are the same, so the copy takes the original's world
  // pose: local x 2 under an unrotated, unscaled parent at x 10 becomes 12. Scale stays the local
  // one.
  if (!parent) {
    copy->transform().SetLocalPosition(original.transform().position());
    copy->transform().SetLocalRotation(original.transform().rotation());
  }
  for (auto& [src, dst] : pairs) {
    std::vector<FieldInfo> from = CollectFields(*src);
    std::vector<FieldInfo> to = CollectFields(*dst);
    // Fields pair up by position, as both components have the same type. Remapping must follow the
    // copy, which would otherwise overwrite it.
    for (size_t i = 0; i < from.size() && i < to.size(); ++i) {
      to[i].type->copy(to[i].ptr, from[i].ptr);
      RemapField(to[i].ptr, *to[i].type, remap);
    }
  }
  world.RunCreationPass({copy});
  return copy;
}

}  // namespace engine
