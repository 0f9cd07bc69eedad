// Rendering cost of a gameplay-sized view: a house of 12 rooms (static walls, floors and
// ceilings), 150 props, 3 walking characters of 60 body parts in 6 materials (as the clown is
// built), 8 lights, fog and 100 UI quads, drawn at 1280 × 720 into a hidden context on the
// software rasteriser with two threads. Targets: 60 frames per second or more, at most 150 draw
// calls. The argument turns the merging of characters off (0) or on (1).
// GREASEPAINT_RENDER_BENCH_PNG=FILE saves the last frame for a look.
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "Offscreen.h"
#include "engine/anim/Animator.h"
#include "engine/modules/EngineComponents.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFactory.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/render/UiDrawList.h"
#include "engine/runtime/Engine.h"

namespace {

using engine::GameObject;
using engine::Material;

// Fills the caller's engine with the view, then poses it frame by frame. Build() has to run once
// before the first Animate(), which dereferences the camera and reads the character list that
// Build() sets; a second Build() would add a second house on top of the first.
class HouseScene {
 public:
  explicit HouseScene(engine::Engine& e) : e_(e) {}

  // The mesh's name doubles as the object's name. `pos` is local to `parent` when there is one and
  // a world position otherwise; `scale` is local in both cases.
  GameObject* Part(const char* mesh, const std::shared_ptr<Material>& m, glm::vec3 pos,
                   glm::vec3 scale, bool isStatic, engine::Transform* parent = nullptr) {
    GameObject* go = e_.CreateObject(mesh, parent);
    if (parent) {
      go->transform().SetLocalPosition(pos);
    } else {
      go->transform().SetPosition(pos);
    }
    go->transform().SetLocalScale(scale);
    go->SetStatic(isStatic);
    auto* r = go->AddComponent<engine::MeshRenderer>();
    // Looked up by name, so the built-in meshes must be registered with the engine's assets before
    // Build() runs.
    r->mesh.ptr = e_.assets().Find<engine::Mesh>(mesh);
    r->SetSharedMaterial(m);
    return go;
  }

  void Build() {
    auto mat = [](const char* name, glm::vec3 c) {
      return std::make_shared<Material>(name, glm::vec4(c, 1.0f), true);
    };
    // A wallpaper texture, tiled.
    auto paper = std::make_shared<engine::Texture>(64, 64);
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 64; ++x) {
        // Stripes 8 pixels wide: x 0 to 7 gives 1.0, x 8 to 15 gives 0.85, and so on, eight
        // stripes over the 64 pixels.
        const float stripe = ((x / 8) % 2) ? 0.85f : 1.0f;
        paper->SetPixel(x, y, {stripe, stripe * 0.95f, stripe * 0.85f, 1});
      }
    }
    paper->Apply();
    std::vector<std::shared_ptr<Material>> walls, floors;
    // Three wall and three floor materials, shared by the rooms; the same index picks the pair
    // that goes together.
    for (int i = 0; i < 3; ++i) {
      auto w = mat("Wall", {0.55f + 0.1f * i, 0.5f, 0.42f});
      w->mainTexture.ptr = paper;
      w->SetTextureScale("_MainTex", {3, 1});
      walls.push_back(w);
      floors.push_back(mat("Floor", {0.35f, 0.25f + 0.05f * i, 0.18f}));
    }
    auto ceiling = mat("Ceiling", {0.6f, 0.6f, 0.58f});
    std::vector<std::shared_ptr<Material>> props;
    for (int i = 0; i < 8; ++i)
      props.push_back(mat("Prop", {0.3f + 0.08f * i, 0.4f, 0.6f - 0.05f * i}));

    // 4 × 3 rooms of 6 × 3 × 6 m; each wall has a door gap in the middle.
    const float room = 6.0f, height = 3.0f, t = 0.2f;
    for (int rz = 0; rz < 3; ++rz) {
      for (int rx = 0; rx < 4; ++rx) {
        // The room's centre at floor level: x is -9, -3, 3 or 9 and z is 0, 6 or 12.
        const glm::vec3 c((rx - 1.5f) * room, 0.0f, rz * room);
        // Neighbouring rooms differ by one in rx or rz, so they never get the same wall and floor
        // pair.
        const int k = (rx + rz) % 3;
        // Slabs are placed by their centres: half a thickness down puts the floor's top at y = 0,
        // and half a thickness up puts the ceiling's underside at y = 3.
        Part("Box", floors[k], c + glm::vec3(0, -t / 2, 0), {room, t, room}, true);
        Part("Box", ceiling, c + glm::vec3(0, height + t / 2, 0), {room, t, room}, true);
        for (int side = 0; side < 4; ++side) {
          // Sides 0 and 1 run along x at z offsets of -3 and +3 m; sides 2 and 3 run along z at
          // the same offsets in x.
          const bool alongX = side < 2;
          const float off = (side % 2 ? 1.0f : -1.0f) * room / 2;
          for (int half = -1; half <= 1; half += 2) {
            // Each piece is (6 - 1.2) / 2 = 2.4 m long and centred 0.6 + 1.2 = 1.8 m from the
            // middle, so it covers 0.6 to 3.0 m and the gap between the two stays open.
            const float seg = (room - 1.2f) / 2;  // leaves a 1.2 m door
            const float along = half * (0.6f + seg / 2);
            const glm::vec3 p = alongX ? c + glm::vec3(along, height / 2, off)
                                       : c + glm::vec3(off, height / 2, along);
            const glm::vec3 s = alongX ? glm::vec3(seg, height, t) : glm::vec3(t, height, seg);
            Part("Box", walls[k], p, s, true);
          }
          // Closes the wall above the door: 0.8 m tall and centred at 2.6 m, it spans 2.2 to 3.0
          // m, leaving an opening 2.2 m high.
          const glm::vec3 lintel =
              alongX ? c + glm::vec3(0, height - 0.4f, off) : c + glm::vec3(off, height - 0.4f, 0);
          Part("Box", walls[k], lintel,
               alongX ? glm::vec3(1.2f, 0.8f, t) : glm::vec3(t, 0.8f, 1.2f), true);
        }
        // Props: furniture (static) and a few loose things (not static).
        const char* shapes[] = {"Box", "Cylinder", "Sphere", "Box", "Capsule", "Cone"};
        for (int i = 0; i < 12; ++i) {
          // A formula instead of random numbers, so each run gets the same layout. The sine and
          // cosine keep prop centres within 2 m of the room's centre on each axis, short of the
          // walls at 3 m.
          const float a = static_cast<float>(i) * 2.4f + rx + rz;
          const glm::vec3 p = c + glm::vec3(std::sin(a) * 2.0f, 0.4f, std::cos(a * 1.3f) * 2.0f);
          // Props 0, 4 and 8 of each room, 36 of the 144 in the house.
          const bool loose = i % 4 == 0;
          Part(shapes[i % 6], props[(i + k) % 8], p, glm::vec3(0.4f + 0.05f * (i % 5)), !loose);
        }
        // Lights two rooms in each row: rx 0 and 3 in the first, 2 and 3 in the second, 1 and 3 in
        // the third.
        if ((rx + rz) % 3 == 0 || rx == 3) {
          GameObject* lamp = e_.CreateObject("Lamp");
          lamp->transform().SetPosition(c + glm::vec3(0, height - 0.5f, 0));
          auto* l = lamp->AddComponent<engine::Light>();
          l->color = {1.0f, 0.85f, 0.6f, 1};
          l->intensity = 1.6f;
          l->range = 7.0f;
        }
      }
    }
    // Three characters on a humanoid rig, 60 parts in 6 materials each, walking.
    const std::shared_ptr<Material> looks[] = {
        mat("StripeA", {0.7f, 0.1f, 0.1f}),  mat("StripeB", {0.9f, 0.85f, 0.7f}),
        mat("Red", {0.8f, 0.05f, 0.05f}),    mat("White", {0.95f, 0.95f, 0.9f}),
        mat("Black", {0.05f, 0.05f, 0.05f}), mat("Hair", {0.9f, 0.4f, 0.1f})};
    const char* partShapes[] = {"Capsule", "Sphere", "Cylinder", "Box"};
    for (int i = 0; i < 3; ++i) {
      GameObject* root = e_.CreateObject("Character");
      root->transform().SetPosition({-4.0f + 4.0f * i, 0, 4.0f + 2.0f * i});
      characters_.push_back(root);
      std::vector<engine::Transform*> bones;
      // Adds a joint at an offset from its parent and returns it for the next joint to hang from.
      // It also records the joint in `bones`, whose order decides which body parts it gets below.
      const auto bone = [&](const char* name, engine::Transform* parent, glm::vec3 at) {
        GameObject* go = e_.CreateObject(name, parent);
        go->transform().SetLocalPosition(at);
        bones.push_back(&go->transform());
        return &go->transform();
      };
      engine::Transform* hips = bone("Hips", &root->transform(), {0, 1.0f, 0});
      engine::Transform* spine = bone("Spine", hips, {0, 0.1f, 0});
      engine::Transform* chest = bone("Chest", spine, {0, 0.2f, 0});
      engine::Transform* neck = bone("Neck", chest, {0, 0.25f, 0});
      bone("Head", neck, {0, 0.08f, 0});
      for (float side : {-1.0f, 1.0f}) {
        const bool left = side < 0;
        engine::Transform* upperArm =
            bone(left ? "LeftUpperArm" : "RightUpperArm", chest, {side * 0.2f, 0.22f, 0});
        engine::Transform* lowerArm =
            bone(left ? "LeftLowerArm" : "RightLowerArm", upperArm, {0, -0.3f, 0});
        bone(left ? "LeftHand" : "RightHand", lowerArm, {0, -0.27f, 0});
        engine::Transform* upperLeg =
            bone(left ? "LeftUpperLeg" : "RightUpperLeg", hips, {side * 0.1f, -0.04f, 0});
        engine::Transform* lowerLeg =
            bone(left ? "LeftLowerLeg" : "RightLowerLeg", upperLeg, {0, -0.45f, 0});
        bone(left ? "LeftFoot" : "RightFoot", lowerLeg, {0, -0.43f, 0});
      }
      // Deals 60 parts round the 17 bones: the first nine get four parts, the other eight get
      // three.
      for (int p = 0; p < 60; ++p) {
        engine::Transform* on = bones[static_cast<size_t>(p) % bones.size()];
        // The division is done in integers, giving the round: parts 0 to 16 get 0, parts 51 to 59
        // get 3. Later rounds sit farther from the joint and are smaller, 0.12 m down to 0.06 m.
        const float k = static_cast<float>(p / static_cast<int>(bones.size()));
        Part(partShapes[p % 4], looks[p % 6], {0.03f * k, -0.06f * k, 0.02f * k},
             glm::vec3(0.12f - 0.02f * k), false, on);
      }
      auto* animator = root->AddComponent<engine::Animator>();
      animator->defaultState = i == 1 ? "Run" : "Walk";
    }
    GameObject* settings = e_.CreateObject("RenderSettings");
    auto* rs = settings->AddComponent<engine::RenderSettings>();
    rs->ambientLight = {0.16f, 0.16f, 0.2f, 1};
    rs->fog = true;
    rs->fogColor = {0.02f, 0.02f, 0.035f, 1};
    // The camera stands near x = -9, so the house's far wall at x = 12 is about 21 m off, just
    // inside the distance where the fog ends.
    rs->fogStartDistance = 4;
    rs->fogEndDistance = 22;

    GameObject* cam = e_.CreateObject("Main Camera");
    cam->SetTag("MainCamera");
    cam->transform().SetPosition({-9.0f, 1.6f, -2.0f});  // looking through the doors
    camera_ = cam->AddComponent<engine::Camera>();
    camera_->fieldOfView = 65;

    ui_ = std::make_shared<engine::Texture>(16, 16);
  }

  /// Moves the characters and the view; fills 100 interface quads in 4 batches.
  void Animate(int frame) {
    // Time comes from the frame number, not from a clock, so frame n has the same pose however
    // fast the machine draws.
    const float t = static_cast<float>(frame) / 60.0f;
    for (size_t i = 0; i < characters_.size(); ++i) {
      // Only turns each character, 40 degrees a second and 120 degrees apart; the roots stay where
      // Build() put them.
      characters_[i]->transform().SetEulerAngles({0, t * 40.0f + 120.0f * i, 0});
    }
    // The yaw swings between -5 and 45 degrees over about 12.6 s, or 754 frames, so the amount in
    // view changes during a run.
    camera_->transform().SetEulerAngles({5, 20.0f + 25.0f * std::sin(t * 0.5f), 0});

    // The draw list belongs to the engine and outlasts the frame; without the Clear() each frame
    // would add another 100 quads to the last.
    engine::UiDrawList& ui = e_.Singleton<engine::UiDrawList>();
    ui.Clear();
    engine::UiLayer layer;
    for (int b = 0; b < 4; ++b) {
      // The batch starts at the current end of the index list, so it must be made before its quads
      // are added: batch 2 starts at index 300. Alternating the texture with none keeps
      // neighbouring batches different.
      engine::UiBatch batch{
          b % 2 ? ui_.get() : nullptr, static_cast<uint32_t>(ui.indices.size()), 0, false, {}};
      for (int q = 0; q < 25; ++q) {
        const float x = 20.0f + 48.0f * q, y = 20.0f + 60.0f * b;
        // Taken before the corners are added, as the indices count from it: quad 5 of batch 1 has
        // base 120 and the triangles 120, 121, 122 and 120, 122, 123.
        const auto base = static_cast<uint32_t>(ui.vertices.size());
        const glm::vec4 c{1, 1, 1, 0.6f};
        ui.vertices.push_back({{x, y}, {0, 0}, c});
        ui.vertices.push_back({{x + 40, y}, {1, 0}, c});
        ui.vertices.push_back({{x + 40, y + 40}, {1, 1}, c});
        ui.vertices.push_back({{x, y + 40}, {0, 1}, c});
        ui.indices.insert(ui.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        batch.indexCount += 6;
      }
      // Added only once its count has reached 150, because the layer stores a copy.
      layer.batches.push_back(batch);
    }
    ui.layers.push_back(layer);
  }

 private:
  engine::Engine& e_;
  std::vector<GameObject*> characters_;
  engine::Camera* camera_ = nullptr;
  // Batches hold only a raw pointer to this texture, so it has to live as long as the draw list is
  // in use.
  std::shared_ptr<engine::Texture> ui_;
};

// The platform is declared outside the inner block, so the scene, the engine and its renderer are
// destroyed while the GL context still exists.
void BM_RenderGameplayView(benchmark::State& state) {
  const bool mergeCharacters = state.range(0) != 0;
  auto platform = benchgame::MakeOffscreen(state);
  if (!platform) return;
  std::string error;
  {
    engine::RegisterEngineComponents();
    engine::Engine e(engine::Services::ForTests(), engine::Engine::Config{});
    e.screen().Resize(benchgame::kOffscreenWidth, benchgame::kOffscreenHeight);
    engine::RegisterBuiltInMeshes(e.assets());
    engine::RenderSystem* renderer = engine::RenderSystem::Install(e, &error);
    if (!renderer) {
      state.SkipWithError(error.c_str());
      return;
    }
    // Set before the warm-up, so that the first frame already runs in the mode being measured.
    renderer->mergeCharacters = mergeCharacters;
    HouseScene scene(e);
    scene.Build();
    int frame = 0;
    // Warm up: the first frame merges the static geometry and uploads everything.
    scene.Animate(frame++);
    e.Step(1.0 / 60.0);
    // Waits for the warm-up's GL work, which would otherwise run on into the first timed frame and
    // the CPU count.
    renderer->Finish();
    int maxDraws = 0;
    const double cpuStart = benchgame::ProcessCpuMs();
    for (auto _ : state) {
      scene.Animate(frame++);
      e.Step(1.0 / 60.0);
      renderer->Finish();
      // The view turns, so the worst frame is kept to compare with the draw call target; the
      // triangle count below is the last frame's alone.
      maxDraws = std::max(maxDraws, renderer->stats().drawCalls);
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draw_calls"] = maxDraws;
    // Every thread's CPU time (the rasteriser's too) per frame: steadier than wall time on a
    // loaded machine.
    state.counters["cpu_ms_all_threads"] =
        (benchgame::ProcessCpuMs() - cpuStart) /
        static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    state.counters["triangles"] = renderer->stats().triangles;
    state.counters["static_batches"] = renderer->stats().staticBatches;
    state.counters["merged_characters"] = renderer->stats().characters;
    state.counters["objects"] = static_cast<double>(e.objectCount());
    state.SetLabel(renderer->contextDescription());
    // Read after the loop, so saving the picture adds nothing to the timings or to the CPU
    // counter.
    if (const char* png = std::getenv("GREASEPAINT_RENDER_BENCH_PNG")) {
      renderer->ReadPixels()->SavePng(png, &error);
    }
  }
}
// Real time is used because the rasteriser's threads do much of the work, which the main thread's
// CPU time would miss; it also makes the fps rate one of wall time.
BENCHMARK(BM_RenderGameplayView)
    ->ArgName("merged")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);

}  // namespace
