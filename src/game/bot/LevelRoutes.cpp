#include "game/bot/LevelRoutes.h"

#include <algorithm>
#include <initializer_list>

#include "engine/runtime/Engine.h"
#include "game/bot/BotInput.h"
#include "game/core/GameManager.h"
#include "kit/fps/FpsInputActions.h"
#include "kit/fps/SwingDoor.h"

namespace game::bot {

namespace {

bool Shown(engine::Engine& e, const std::string& nameOrPath) {
  return kit::fps::FindInputTarget(e, nameOrPath) != nullptr;
}

std::function<bool(engine::Engine&)> IsShown(std::string nameOrPath) {
  return [p = std::move(nameOrPath)](engine::Engine& e) { return Shown(e, p); };
}
std::function<bool(engine::Engine&)> IsGone(std::string nameOrPath) {
  return [p = std::move(nameOrPath)](engine::Engine& e) { return !Shown(e, p); };
}

Step ControlBack(double timeout) {
  return WaitFor("the player's controls", PlayerInControl, timeout);
}
Step Won(double timeout) {
  return WaitFor("the win", LevelWon, timeout);
}

/// Checks that every name is active now; false with the missing ones in `whyNot`.
bool Needs(engine::Engine& e, std::initializer_list<const char*> names, std::string* whyNot) {
  std::string missing;
  for (const char* n : names) {
    if (!Shown(e, n)) missing += std::string(missing.empty() ? "" : ", ") + n;
  }
  if (missing.empty()) return true;
  *whyNot = "the level has no active " + missing;
  return false;
}

/// The spot object (the key's parent) of the one active level key, "" when there is none.
std::string KeySpot(engine::Engine& e) {
  engine::GameObject* key = e.Find("Key");
  const engine::Transform* spot = key ? key->transform().parent() : nullptr;
  return spot ? spot->gameObject().name() : std::string();
}

Route LevelOne(engine::Engine& e) {
  const float w = static_cast<float>(e.screen().width);
  const float h = static_cast<float>(e.screen().height);
  // The first drag of the look area arms the window 3 s later.
  return {
      WaitFor("the look area", IsShown("UI/MobileControls/LookArea"), 5.0),
      Pause(0.5),
      Give("look around", {{"do", "drag"},
                           {"from", {w * 0.5f, h * 0.5f}},
                           {"to", {w * 0.5f + 300.0f * w / 1280.0f, h * 0.5f}},
                           {"for", 0.5}}),
      WaitFor("the window prompt", IsShown("Player/MainCamera/WindowAim"), 8.0),
      Use("WindowOpener",
          [](engine::Engine& en, engine::GameObject&) {
            return !Shown(en, "Player/MainCamera/WindowAim") || Shown(en, "Levels/Level1/Exit");
          }),
      // The street cut scene; the controls come back with the key objective.
      ControlBack(40.0),
      Leg("Drawer2"),
      Use("Drawer2", Opened),
      WaitFor("the key in the drawer", IsShown("Key"), 2.0),
      Use("Key", Taken),
      Leg("BedroomDoor"),
      Use("BedroomDoor", Opened),
      Leg("Exit", Into()),
      Won(8.0),
  };
}

Route LevelTwo() {
  return {
      ControlBack(5.0),
      Leg("L2Collider", Into()),
      Click("Hide", 5.0),
      WaitFor("the hide", IsGone("Hide"), 3.0),
      // The truck's cut scene seen from behind the counter; the button comes back at its end.
      WaitFor("the end of the cut scene", IsShown("Hide"), 40.0),
      Pause(0.3),
      Click("Hide", 2.0),
      WaitFor("the dropped map", IsShown("Map"), 3.0),
      ControlBack(3.0),
      Leg("Map"),
      Use("Map", Taken),
      Won(8.0),
  };
}

Route LevelThree() {
  return {ControlBack(5.0), Leg("Exit", Into()), Won(8.0)};
}

Route LevelFour() {
  return {
      ControlBack(5.0),
      Leg("ShedDoor"),
      Use("ShedDoor", Opened),
      Leg("TruckKey"),
      Use("TruckKey", Taken),
      // The truck's door swings out: it is opened from the ramp, clear of the leaf.
      Leg("RearRamp", LegOptions{.hold = false, .reach = 0.8f}),
      Use("TruckDoor", Opened, "RearRamp"),
      Leg("MainDoorKey"),
      Use("MainDoorKey", Taken),
      Leg("MainDoor"),
      Use("MainDoor", Opened),
      // The navigation mesh stops at the porch: the last metres go straight through the door.
      Leg("PorchBulb", LegOptions{.hold = false, .reach = 1.0f}),
      Pause(0.5),
      Push("Exit", 1.2),
      Won(8.0),
  };
}

Route LevelFive() {
  return {
      ControlBack(5.0),        Leg("HideHallStatue"),   Leg("Key"),
      Use("Key", Taken),       Leg("HideCostumeRoom"),  Leg("HallDoor"),
      Use("HallDoor", Opened), Leg("Exit", Into(true)), Won(8.0),
  };
}

Route LevelSix(engine::Engine& e) {
  const std::string spot = KeySpot(e);
  Route r{ControlBack(5.0)};
  if (spot == "BedsideTable" || spot == "BathSink") {
    // A key in the south wing, which the clown never enters: straight there and back.
    r.insert(r.end(), {Leg("Key", false), Use("Key", Taken), Leg("RingDoor", false),
                       Use("RingDoor", Opened), Leg("Exit", Into())});
  } else {
    r.insert(r.end(),
             {Leg("HideCostumeRoom"), Leg("Key"), Use("Key", Taken), Leg("HideCostumeRoom"),
              Leg("RingDoor"), Use("RingDoor", Opened), Leg("Exit", Into(true))});
  }
  r.push_back(Won(8.0));
  return r;
}

/// Clicks the keypad's button for `digit` under either naming of its keys.
Step KeypadPress(const std::string& key) {
  return {"press keypad " + key, [key](BotContext& c) {
            const std::string name =
                Shown(c.engine, "KeypadDigit" + key) ? "KeypadDigit" + key : "Key" + key;
            c.input.Give({{"do", "click"}, {"target", name}});
            return StepStatus::Done;
          }};
}

Route LevelSeven() {
  const auto keypadShown = [](engine::Engine& en) {
    return Shown(en, "KeypadDigit1") || Shown(en, "Key1");
  };
  Route r{
      ControlBack(5.0),
      Leg("Keypad", false),
      Use("Keypad",
          [keypadShown](engine::Engine& en, engine::GameObject&) { return keypadShown(en); }),
      Pause(0.4),
  };
  for (const char* digit : {"1", "3", "5", "8"}) {
    r.push_back(KeypadPress(digit));
    r.push_back(Pause(0.3));
  }
  r.push_back({"press keypad Enter", [](BotContext& c) {
                 // Harmless when the code was taken at the fourth digit.
                 if (Shown(c.engine, "KeypadEnter"))
                   c.input.Give({{"do", "click"}, {"target", "KeypadEnter"}});
                 return StepStatus::Done;
               }});
  r.push_back(WaitFor(
      "the cage's lock to open",
      [](engine::Engine& en) {
        engine::GameObject* door = en.Find("SecurityDoor");
        auto* swing = door ? door->GetComponent<kit::fps::SwingDoor>() : nullptr;
        return swing && !swing->lockedExternally;
      },
      3.0));
  r.push_back(WaitFor(
      "the keypad to close", [keypadShown](engine::Engine& en) { return !keypadShown(en); }, 3.0));
  r.push_back(Use("SecurityDoor", Opened));
  r.push_back(Won(8.0));
  return r;
}

Route LevelEight() {
  // The friend follows 1.5 m behind with a solid body, and in the costume room it ends up
  // between the player and the way out, pinning the player against the mirror table. The
  // hold is made in the south corridor instead, 2 m past doorway B by the bathroom door (the
  // clown never comes in there), with the friend behind, deeper in the wing.
  return {
      ControlBack(5.0),
      Leg("BathroomDoor"),
      Leg("SideDoor"),
      Use("SideDoor", Opened),
      // Out through the side door the chase begins: no more holding, run for the gate.
      Leg("L8Collider", Into()),
      Leg("Exit", Into()),
      Won(20.0),
  };
}

}  // namespace

bool LevelWon(engine::Engine&) {
  return GameManager::Instance().win;
}

Route LevelRoute(engine::Engine& e, int level, std::string* whyNot) {
  switch (level) {
    case 1:
      if (!Needs(e, {"WindowOpener", "Drawer2", "BedroomDoor"}, whyNot)) return {};
      return LevelOne(e);
    case 2:
      if (!Needs(e, {"L2Collider"}, whyNot)) return {};
      return LevelTwo();
    case 3:
      if (!Needs(e, {"Exit"}, whyNot)) return {};
      return LevelThree();
    case 4:
      if (!Needs(e,
                 {"ShedDoor", "TruckKey", "RearRamp", "TruckDoor", "MainDoorKey", "MainDoor",
                  "PorchBulb", "Exit"},
                 whyNot)) {
        return {};
      }
      return LevelFour();
    case 5:
      if (!Needs(e, {"HideHallStatue", "HideCostumeRoom", "Key", "HallDoor", "Exit"}, whyNot))
        return {};
      return LevelFive();
    case 6:
      if (!Needs(e, {"HideCostumeRoom", "Key", "RingDoor", "Exit"}, whyNot)) return {};
      return LevelSix(e);
    case 7:
      if (!Needs(e, {"Keypad", "SecurityDoor"}, whyNot)) return {};
      return LevelSeven();
    case 8:
      if (!Needs(e, {"BathroomDoor", "SideDoor", "L8Collider", "Exit"}, whyNot)) return {};
      return LevelEight();
    default: *whyNot = "there is no level " + std::to_string(level); return {};
  }
}

}  // namespace game::bot
