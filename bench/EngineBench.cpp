// Engine overhead: frames with many updating behaviours and waiting routines, loading a large
// scene file, and a headless start to the first frame.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>

#include "engine/core/World.h"
#include "engine/modules/EngineComponents.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Reflect.h"

namespace {

namespace fs = std::filesystem;

// Update is a single increment, so a frame over thousands of these mostly measures the engine's
// own cost of calling them. The reflected fields give the scene loader a number and an object
// reference to fill in on each prop.
class Spinner final : public engine::Behaviour {
 public:
  void Update() override { ticks += 1; }
  void Reflect(engine::Reflector& r) override {
    r.Field("speed", speed);
    r.Field("target", target);
  }
  int ticks = 0;
  float speed = 1.0f;
  engine::Ref<engine::GameObject> target;
};

// Holds one routine that is nearly always asleep. At 1/60 s a step the wait lasts about 60,000
// steps, and the endless loop then waits again, so the number of live routines stays constant
// however long the benchmark runs.
class Waiter final : public engine::Behaviour {
 public:
  void Start() override { StartCoroutine(Wait()); }
  engine::Routine Wait() {
    for (;;) co_await engine::WaitForSeconds{1000.0f};
  }
};

engine::Engine::Config ConfigFor(const fs::path& assets) {
  engine::Engine::Config c;
  c.assetDir = assets;
  return c;
}

void BM_FrameWith5000UpdatingObjectsAnd1000Routines(benchmark::State& state) {
  engine::RegisterEngineComponents();
  engine::Engine e(engine::Services::ForTests(), ConfigFor(fs::temp_directory_path()));
  for (int i = 0; i < 5000; ++i) {
    engine::GameObject* go = e.CreateObject("Object" + std::to_string(i));
    go->AddComponent<Spinner>();
    if (i < 1000) go->AddComponent<Waiter>();
  }
  // Done before timing, so that starting the 1,000 routines is not counted as frame cost.
  e.Step(1.0 / 60.0);  // runs every Start
  for (auto _ : state) e.Step(1.0 / 60.0);
  state.counters["routines"] = static_cast<double>(e.scheduler().liveCount());
}
BENCHMARK(BM_FrameWith5000UpdatingObjectsAnd1000Routines)->Unit(benchmark::kMicrosecond);

// Writes the build list and the scene under the temp directory, replacing those of an earlier run,
// and returns the asset root. Both streams are closed by the time it returns, so the files are
// complete when read.
fs::path WriteLargeScene() {
  const fs::path dir = fs::temp_directory_path() / "greasepaint_bench_assets";
  fs::create_directories(dir / "scenes");
  std::ofstream(dir / "scenes" / "build.json") << R"({"scenes": ["Large"]})";
  std::ofstream out(dir / "scenes" / "Large.json");
  out << "{\"objects\": [\n";
  // 50 rooms of 99 props each, plus their roots: 5,000 objects.
  for (int room = 0; room < 50; ++room) {
    out << (room ? ",\n" : "") << "{\"name\": \"Room" << room << "\", \"position\": [" << room * 10
        << ", 0, 0], \"children\": [";
    for (int p = 0; p < 99; ++p) {
      // Prop 37, for example, stands at (7, 0, 3), is turned by 259 and has speed 18.5. Every
      // target is the first prop of the same room, so Prop0 refers to itself.
      out << (p ? "," : "") << "{\"name\": \"Prop" << p << "\", \"tag\": \"Prop\", \"position\": ["
          << p % 10 << ", 0, " << p / 10 << "], \"rotation\": [0, " << p * 7
          << ", 0], \"components\": [{\"type\": \"Spinner\", \"speed\": " << p * 0.5
          << ", \"target\": \"Room" << room << "/Prop0\"}]}";
    }
    out << "]}";
  }
  out << "\n]}\n";
  return dir;
}

void BM_Load5000ObjectSceneFile(benchmark::State& state) {
  engine::RegisterEngineComponents();
  // The name must match the "type" written in the scene file.
  engine::ComponentRegistry::Global().Register<Spinner>("Spinner");
  const fs::path assets = WriteLargeScene();
  engine::Engine e(engine::Services::ForTests(), ConfigFor(assets));
  e.scenes().ReadBuildList();
  for (auto _ : state) {
    // A fresh loader each time, so the file is read and parsed in every iteration.
    engine::SceneLoader loader(e.world(), e.assets(), assets);
    auto doc = loader.Parse("scenes/Large.json");
    engine::Scene* scene = e.world().CreateScene("Large", 0);
    e.world().SetActiveScene(scene);
    loader.Build(doc->root(), "scenes/Large.json", *scene);
    // Unloading is left out of the time, but must happen each round or the world would grow by
    // 5,000 objects per iteration.
    state.PauseTiming();
    e.world().UnloadScene(*scene);
    state.ResumeTiming();
  }
  state.counters["objects"] = 5000;
}
BENCHMARK(BM_Load5000ObjectSceneFile)->Unit(benchmark::kMillisecond);

void BM_HeadlessStartToFirstFrame(benchmark::State& state) {
  const std::string data = (fs::temp_directory_path() / "greasepaint_bench_data").string();
  const std::string cmd = std::string(GREASEPAINT_BINARY) + " --headless --frames 1 --data-dir " +
                          data + " > /dev/null 2>&1";
  for (auto _ : state) {
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("greasepaint did not exit cleanly");
  }
}
// The work happens in a child process, so wall time is what counts; this process's CPU time would
// miss it.
BENCHMARK(BM_HeadlessStartToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
