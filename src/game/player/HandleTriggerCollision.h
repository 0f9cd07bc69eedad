#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/scene/Reflect.h"

namespace engine {
class GameObject;
}

namespace game {

/// A trigger volume marked with the kind of task object it stands for (`obj`). It reacts to no
/// contact; besides `obj` it keeps a scene object and a flag of its own (cleared before its
/// first frame) that nothing reads.
class HandleTriggerCollision final : public engine::Behaviour {
 public:
  /// The kinds of task objects; in scene data by name ("Bottle"). The game's own name for it.
  enum class objectType {  // NOLINT(readability-identifier-naming)
    None = 0,
    Bottle = 1,
    Nappi = 2,
    Bed = 3,
    TV = 4,
    Feed = 5,
    Talisman = 6
  };

  objectType obj = objectType::None;

  /// Before the first frame: clears the flag.
  void Start() override;
  void Reflect(engine::Reflector& r) override;

 private:
  engine::Ref<engine::GameObject> temp_;
  bool once_ = false;
};

}  // namespace game

template <>
struct engine::EnumTraits<game::HandleTriggerCollision::objectType> {
  static constexpr const char* name = "objectType";
  static constexpr EnumValue values[] = {{"None", 0}, {"Bottle", 1}, {"Nappi", 2},   {"Bed", 3},
                                         {"TV", 4},   {"Feed", 5},   {"Talisman", 6}};
};
