#include "app/App.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <thread>
#include <tuple>

#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <sys/file.h>
#include <unistd.h>

#include "app/FramePacer.h"
#include "app/FrameStats.h"
#include "app/RoomActors.h"
#include "app/TestRoom.h"
#include "app/Version.h"
#include "app/WindowMemory.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/SoundBank.h"
#include "engine/nav/NavMeshBuilder.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/PrefStore.h"
#include "engine/qa/InputScript.h"
#include "engine/render/MaterialLibrary.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/UiInputActions.h"
#include "game/GameSetup.h"
#include "game/bot/AutoplayBot.h"
#include "game/core/ComfortSettings.h"
#include "kit/fps/FpsInputActions.h"
#include "kit/touch/TouchInputActions.h"
#include "sdk/ads/AdNetwork.h"
#include "sdk/analytics/AnalyticsClient.h"

namespace app {

namespace fs = std::filesystem;

namespace {

/// The assets folder: --assets, $GREASEPAINT_ASSETS, or the first of these that holds the build
/// list: "assets" beside the program (a build folder with assets of its own), the installed
/// game's share folder beside it (GREASEPAINT_INSTALLED_ASSETS: "../share/greasepaint" from
/// bin/), and last the source tree's folder the build was made from. `looked` names the folders
/// tried, for the error when none holds the game.
fs::path FindAssets(const Options& o, std::string* looked) {
  std::vector<fs::path> candidates;
  if (!o.assetDir.empty()) {
    candidates.emplace_back(o.assetDir);
  } else if (const char* env = std::getenv("GREASEPAINT_ASSETS")) {
    candidates.emplace_back(env);
  } else {
    if (const std::string exe = engine::ExecutableDir(); !exe.empty()) {
      candidates.push_back(fs::path(exe) / "assets");
      candidates.push_back((fs::path(exe) / GREASEPAINT_INSTALLED_ASSETS).lexically_normal());
    }
    candidates.emplace_back(GREASEPAINT_ASSET_DIR);
  }
  for (size_t i = 0; i < candidates.size(); ++i) {
    if (fs::exists(candidates[i] / "scenes" / "build.json")) return candidates[i];
    *looked += (i == 0                       ? "'"
                : i + 1 == candidates.size() ? " or '"
                                             : ", '") +
               candidates[i].string() + "'";
  }
  return {};
}

/// The navigation meshes made with the game: $GREASEPAINT_NAVMESH when set, "navmesh" in the
/// assets folder when it has one, else the folder the build made them in.
fs::path FindPrebuiltNavMeshes(const fs::path& assets) {
  if (const char* env = std::getenv("GREASEPAINT_NAVMESH")) return env;
  std::error_code ec;
  if (fs::is_directory(assets / "navmesh", ec)) return assets / "navmesh";
  return GREASEPAINT_NAVMESH_DIR;
}

/// Where a run keeps what it writes: preferences (with the folder's lock and the analytics
/// queue) in the data folder, navigation meshes in the cache folder, the log in the state
/// folder. --data-dir DIR keeps all of them under DIR (DIR/cache, DIR/greasepaint.log).
struct Folders {
  fs::path data;     ///< empty: this run saves nothing, caches nothing and keeps no log file
  fs::path cache;    ///< the root of the caches
  fs::path state;    ///< where the log is written
  bool own = false;  ///< the user's own XDG folders, not a --data-dir
};

Folders PlaceFolders(const Options& o, const fs::path& data, std::vector<std::string>* early) {
  if (data.empty()) return {};
  Folders f{data, data / "cache", data, o.dataDir.empty()};
  if (f.own) {
    if (const std::string cache = engine::DefaultCacheDir(); !cache.empty()) f.cache = cache;
    if (const std::string state = engine::DefaultStateDir(); !state.empty()) f.state = state;
  }
  std::error_code ec;
  fs::create_directories(f.state, ec);
  if (ec) {
    early->push_back("cannot make the log folder '" + f.state.string() + "': " + ec.message() +
                     "; the log goes to the data folder");
    f.state = data;
  }
  return f;
}

/// Removes what an earlier build of the game left: the caches it kept in the data folder
/// (`cache/` and the log, before they had folders of their own), loose meshes of the time before
/// each build had its own folder, and the meshes of every build but this one and the newest
/// other (switching between two builds then rebuilds nothing). Returns this build's folder for
/// navigation meshes, `<cache>/nav/<build>`, made and marked as used now.
fs::path TidyCaches(const Folders& f, engine::Log& log) {
  // A platform without folders of its own for them keeps caches and the log where they were.
  std::error_code ec;
  const fs::path oldCache = f.data / "cache";
  if (f.own && f.cache != oldCache && !fs::equivalent(f.cache, oldCache, ec) &&
      fs::is_directory(oldCache, ec) && fs::remove_all(oldCache, ec) > 0 && !ec) {
    log.Info("removed the old cache folder '" + oldCache.string() + "' (caches now live in '" +
             f.cache.string() + "')");
  }
  if (f.own && f.state != f.data && !fs::equivalent(f.state, f.data, ec)) {
    fs::remove(f.data / "greasepaint.log", ec);
  }

  const fs::path nav = f.cache / "nav";
  fs::path mine = nav / BuildName();
  fs::create_directories(mine, ec);
  if (ec) return mine;  // the mesh builder says so when it cannot write there
  fs::last_write_time(mine, fs::file_time_type::clock::now(), ec);
  for (const auto& entry : fs::directory_iterator(f.cache, ec)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file(ec) && name.rfind("nav-", 0) == 0) fs::remove(entry.path(), ec);
  }
  std::vector<std::pair<fs::file_time_type, fs::path>> others;
  for (const auto& entry : fs::directory_iterator(nav, ec)) {
    if (entry.path() != mine) others.emplace_back(entry.last_write_time(ec), entry.path());
  }
  std::sort(others.begin(), others.end(), std::greater<>());
  for (size_t i = 1; i < others.size(); ++i) {
    if (fs::remove_all(others[i].second, ec) > 0 && !ec) {
      log.Info("removed the navigation meshes of build " + others[i].second.filename().string());
    }
  }
  return mine;
}

/// A log file in the state folder, rewritten each launch, flushed every frame.
class LogFile {
 public:
  bool Open(const fs::path& file) {
    file_ = std::fopen(file.c_str(), "w");
    return file_ != nullptr;
  }
  ~LogFile() {
    if (file_) std::fclose(file_);
  }
  void Write(engine::LogLevel level, std::string_view line) {
    if (!file_) return;
    std::fprintf(file_, "[%s] %.*s\n", engine::LogLevelName(level), static_cast<int>(line.size()),
                 line.data());
  }
  void Flush() {
    if (file_) std::fflush(file_);
  }

 private:
  std::FILE* file_ = nullptr;
};

/// One running copy of the game per data folder: an advisory lock on `<folder>/.lock`, held for
/// the run. Two copies writing one preference file would each overwrite the other's progress.
class DataFolderLock {
 public:
  DataFolderLock() = default;
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;
  ~DataFolderLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }

  /// False when another process holds the folder (or the lock file cannot be made).
  bool Take(const fs::path& folder) {
    fd_ = ::open((folder / ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) return false;
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return true;
    ::close(fd_);
    fd_ = -1;
    return false;
  }

 private:
  int fd_ = -1;
};

/// The analytics collector and the game's key and secret: settings of the build in
/// `assets/analytics.json` (an empty collector sends nothing), each overridable from the
/// environment (GREASEPAINT_ANALYTICS_URL, _KEY, _SECRET) so that a studio's CI or a test can
/// point a build elsewhere without editing it. The secret is never logged.
void ConfigureAnalytics(engine::Engine& e, const fs::path& assets, const fs::path& dataDir) {
  sdk::analytics::AnalyticsSettings s;
  s.buildVersion = GREASEPAINT_VERSION;
  if (std::ifstream in(assets / "analytics.json"); in) {
    const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_object()) {
      s.collectorUrl = j.value("collectorUrl", std::string());
      s.gameKey = j.value("gameKey", std::string());
      s.secretKey = j.value("secretKey", std::string());
    } else {
      e.log().Warning("analytics.json is not a JSON object; nothing is sent");
    }
  }
  if (const char* v = std::getenv("GREASEPAINT_ANALYTICS_URL")) s.collectorUrl = v;
  if (const char* v = std::getenv("GREASEPAINT_ANALYTICS_KEY")) s.gameKey = v;
  if (const char* v = std::getenv("GREASEPAINT_ANALYTICS_SECRET")) s.secretKey = v;
  sdk::analytics::AnalyticsClient::Of(e).Configure(
      std::move(s), dataDir.empty() ? fs::path() : dataDir / "analytics-queue.jsonl");
}

}  // namespace

struct Session::Impl {
  Options o;
  SessionHooks hooks;
  std::string error;

  // Declared in the order they must outlive one another: the GL context (platform) outlives the
  // renderer's objects inside the engine, the log file and the script outlive the engine's
  // systems that reach them.
  DataFolderLock folderLock;
  Folders folders;
  std::vector<std::string> early;  // lines from before the log exists
  bool logReady = false;           // the log has its sinks: lines go straight to it
  LogFile logFile;
  engine::InputScript script;
  std::unique_ptr<engine::Platform> platform;
  std::unique_ptr<engine::Engine> engine;
  engine::RenderSystem* renderer = nullptr;

  // Headless runs and --dt simulate real time; a window without --dt follows the wall clock.
  double fixedStep = 0.0;  // 0: no fixed step (--dt only takes a positive step)
  std::chrono::steady_clock::time_point last;
  long long frames = 0;
  std::vector<bool> shotTaken;
  int shotFailures = 0;
  bool finished = false;
  FrameRate frameRate;
  FramePacer pacer;
  WindowMemory windowMemory{fs::path()};

  // From here on the engine is going: a store's late warning must not reach its log.
  ~Impl() { logReady = false; }

  int Fail(const std::string& message, int code = 2) {
    error = message;
    std::fprintf(stderr, "greasepaint: error: %s\n", message.c_str());
    return code;
  }

  /// The data folder (locked) and the cache and log folders; 0, or the exit code.
  int TakeFolders();
  int Start();
  bool LimitReached() const;
  void TakeDueShots();
  bool Frame();
  int Finish();
};

int Session::Impl::TakeFolders() {
  // The data folder holds preferences; caches and the log have folders of their own (Folders).
  fs::path dataDir = o.dataDir.empty() ? fs::path(engine::DefaultDataDir()) : fs::path(o.dataDir);
  std::error_code ec;
  if (!dataDir.empty()) fs::create_directories(dataDir, ec);
  if (dataDir.empty() || ec) {
    if (!o.dataDir.empty())
      return Fail("cannot use --data-dir '" + o.dataDir + "': " + ec.message());
    early.push_back("no writable data folder; preferences last only for this run");
    dataDir.clear();
  } else if (!folderLock.Take(dataDir)) {
    early.push_back("another copy of the game is using the data folder '" + dataDir.string() +
                    "'; this one saves nothing (preferences last only for this run)");
    dataDir.clear();
  }
  folders = PlaceFolders(o, dataDir, &early);
  return 0;
}

int Session::Impl::Start() {
  std::string looked;
  const fs::path assets = FindAssets(o, &looked);
  if (assets.empty()) return Fail("no game assets at " + looked + " (use --assets DIR)");

  if (const int code = TakeFolders(); code != 0) return code;
  const fs::path& dataDir = folders.data;

  engine::Services services;
  if (!dataDir.empty()) {
    // Problems before the log exists wait for it; later ones (a disk that fills up in play)
    // go to the log, and so to stderr and the trace, as they happen.
    // The engine flushes the store at the end of every frame: the settings a frame writes
    // together (a first start writes four) reach the disk in one write.
    services.prefs = std::make_unique<engine::FilePrefStore>(
        dataDir / "prefs.json",
        [this](const std::string& line) {
          if (logReady) {
            engine->log().Warning(line);
          } else {
            early.push_back(line);
          }
        },
        engine::FilePrefStore::Writes::OnFlush);
  } else {
    services.prefs = std::make_unique<engine::MemoryPrefStore>();
  }
  if (hooks.wrapPrefs) services.prefs = hooks.wrapPrefs(std::move(services.prefs));
  services.clock = std::make_unique<engine::SystemClock>();
  services.urls = std::make_unique<engine::NullUrlOpener>();
  services.reachability =
      o.network.value_or(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
  services.seed = o.seed ? *o.seed : std::random_device{}();

  game::RegisterGameComponents();
  RegisterTestRoomComponents();
  RegisterRoomActorComponents();
  engine::Engine::Config config;
  config.assetDir = assets;
  engine = std::make_unique<engine::Engine>(std::move(services), config);
  engine::Engine& e = *engine;
  game::InstallGameModules(e);
  // Navigation meshes come made with the game (a level's first load reads its mesh).
  engine::NavMeshBuilder::Of(e).prebuiltDir = FindPrebuiltNavMeshes(assets).string();
  ConfigureAnalytics(e, assets, dataDir);
  // The simulated ad network answers by the --ads profile (checked by the command line).
  sdk::ads::AdNetwork::Of(e).SetProfile(
      sdk::ads::ParseProfile(o.ads).value_or(sdk::ads::Profile::Fill));

  if (!folders.state.empty()) logFile.Open(folders.state / "greasepaint.log");
  e.log().AddSink([this](engine::LogLevel level, std::string_view line) {
    logFile.Write(level, line);
    if (level != engine::LogLevel::Info) {
      std::fprintf(stderr, "greasepaint: %s: %.*s\n", engine::LogLevelName(level),
                   static_cast<int>(line.size()), line.data());
    }
  });
  e.log().Info(std::string(VersionText()) + ", assets from '" + assets.string() + "'");
  // Navigation meshes are kept across launches: a level's first load then reads its mesh.
  if (!folders.cache.empty()) {
    engine::NavMeshBuilder::Of(e).cacheDir = TidyCaches(folders, e.log()).string();
  }

  if (!o.trace.empty() && !e.trace().Open(o.trace, &error)) return Fail(error);
  if (hooks.engineMade) hooks.engineMade(e);

  engine::RegisterEngineInputActions(script);
  engine::RegisterUiInputActions(script);
  kit::touch::RegisterTouchInputActions(script);
  kit::fps::RegisterFpsInputActions(script);
  if (!o.input.empty() && !script.Load(o.input, &error)) return Fail(error);

  if (o.headless && !o.screenshots.empty()) {
    // Screenshots of a headless run come from a hidden GL context that needs no display.
    engine::WindowOptions w{.gles = o.gles};
    if (o.size) std::tie(w.width, w.height) = *o.size;
    platform = engine::Platform::CreateOffscreen(w, e.log(), &error);
    if (!platform) return Fail(error + " (--screenshot with --headless needs Mesa's EGL)", 1);
  } else if (o.headless) {
    platform = engine::Platform::CreateHeadless();
  } else {
    engine::WindowOptions w;
    w.appId = GREASEPAINT_APP_ID;
    w.gles = o.gles;
#ifdef __EMSCRIPTEN__
    w.fullscreen = o.fullscreen;  // the page sizes the canvas
#else
    // The size and mode the window had when the last run ended, unless the command line says.
    windowMemory = WindowMemory(dataDir.empty() ? fs::path() : dataDir / "window.json");
    w = WindowMemory::Choose(w, windowMemory.Load(), o);
#endif
    platform = engine::Platform::CreateWindowed(w, e.log(), &error);
    if (!platform) return Fail(error + " (run with --headless where there is no display)", 1);
  }
  e.services().urls = platform->MakeUrlOpener();
  // Sounds are made in code, from a fixed seed so every launch sounds the same. A window plays
  // them on a device (falling back to a silent one, never fatal); headless runs open no audio
  // and only follow playback in time.
  engine::RegisterSoundBank(e.assets(), 1);
  if (!o.headless) {
    // Opened off the main thread: the window, the shaders and the title load meanwhile.
    engine::AudioMixer::Of(e).OpenDeviceInBackground([&e] { engine::LogSdlDrivers(e.log()); });
  }
  if (o.safeArea) {
    const auto& a = *o.safeArea;
    e.screen().safeAreaInsets = {a[0], a[1], a[2], a[3]};
  }
  if (!platform->contextDescription().empty()) {
    renderer = engine::RenderSystem::Install(e, &error);
    if (!renderer) return Fail(error, 1);
    // The first title frame is not kept waiting: the title's next frames warm up the rest.
    renderer->WarmUpOverFrames();
    e.screen().Resize(platform->width(), platform->height());
  } else {
    const auto [width, height] =
        o.size.value_or(std::make_pair(e.screen().width, e.screen().height));
    e.screen().Resize(width, height);
  }
  for (const std::string& line : early) e.log().Warning(line);
  early.clear();
  logReady = true;

  for (const auto& [key, value] : o.prefs) {
    if (const int* i = std::get_if<int>(&value)) {
      e.prefs().SetInt(key, *i);
    } else if (const float* f = std::get_if<float>(&value)) {
      e.prefs().SetFloat(key, *f);
    } else {
      e.prefs().SetString(key, std::get<std::string>(value));
    }
  }

  try {
    if (fs::exists(assets / "materials.json")) {
      engine::LoadMaterialLibrary(e.scenes().loader().Parse("materials.json")->root(),
                                  "materials.json", e.assets());
    }
    e.scenes().ReadBuildList();
    if (e.scenes().BuildIndexOf(o.scene) < 0) {
      return Fail("--scene '" + o.scene + "' is not in the build list (scenes/build.json)");
    }
    if (e.trace().enabled()) e.trace().Write("scene_load", {{"name", o.scene}, {"mode", "sync"}});
    e.scenes().LoadNow(o.scene);
  } catch (const engine::SceneError& err) {
    return Fail(err.what());
  }

  fixedStep = o.dt ? *o.dt : (o.headless ? 1.0 / 60.0 : 0.0);
  last = std::chrono::steady_clock::now();
  shotTaken.assign(o.screenshots.size(), false);
  e.AddSystem(engine::FramePhase::InputFeed,
              [this] { script.Apply(*engine, engine->time().realtimeSinceStartup()); });
  if (o.autoplay) game::bot::AutoplayBot::Install(e);
  platform->KeepScreenAwake(true);
  return 0;
}

bool Session::Impl::LimitReached() const {
  if (o.frames && frames >= *o.frames) return true;
  if (o.seconds && engine->time().realtimeSinceStartup() + 1e-9 >= *o.seconds) return true;
  // A headless run with screenshots and no other limit ends after its last picture.
  if (o.headless && !o.frames && !o.seconds && !o.screenshots.empty()) {
    return std::all_of(shotTaken.begin(), shotTaken.end(), [](bool t) { return t; });
  }
  return false;
}

void Session::Impl::TakeDueShots() {
  engine::Engine& e = *engine;
  for (size_t i = 0; i < o.screenshots.size(); ++i) {
    if (shotTaken[i] || e.time().realtimeSinceStartup() + 1e-9 < o.screenshots[i].at) continue;
    shotTaken[i] = true;
    std::string why;
    auto picture = renderer ? renderer->ReadPixels() : nullptr;
    if (!picture || !picture->SavePng(o.screenshots[i].file, &why)) {
      e.log().Error("screenshot at " + std::to_string(o.screenshots[i].at) +
                    " s: " + (picture ? why : "no renderer"));
      ++shotFailures;
    }
  }
}

bool Session::Impl::Frame() {
  engine::Engine& e = *engine;
  if (LimitReached() || e.quitRequested()) return false;
  if (!platform->PumpEvents(e)) {
    e.Quit();  // the window was closed: the player quit
    return false;
  }
  double dt = 0.0;
  const auto now = std::chrono::steady_clock::now();
  if (fixedStep > 0.0) {
    dt = fixedStep;
  } else {
    dt = std::chrono::duration<double>(now - last).count();
    dt = std::min(std::max(dt, 0.0), 0.25);
  }
  last = now;
  e.Step(dt);
  TakeDueShots();  // before Present: the frame just drawn is still in the back buffer
  platform->Present();
  if (!o.headless) {
    frameRate.Add(now);
    FrameStats::Of(e, renderer).Frame(now);
  }
  logFile.Flush();
  if (hooks.afterFrame) hooks.afterFrame(e);
  ++frames;
#ifndef __EMSCRIPTEN__  // the page paces itself (WebMain), a page's frame must never block
  // The cap is read every frame, so a change in the settings applies at once.
  const double interval =
      FramePacer::Interval(game::ComfortSettings::FrameCap(), platform->refreshRate(), o.headless);
  const auto next = pacer.NextStart(now, interval);
  if (next > std::chrono::steady_clock::now()) std::this_thread::sleep_until(next);
#endif
  return true;
}

int Session::Impl::Finish() {
  if (finished || !engine) return error.empty() ? 0 : 2;
  finished = true;
  engine::Engine& e = *engine;
  for (size_t i = 0; i < o.screenshots.size(); ++i) {
    if (shotTaken[i]) continue;
    e.log().Error("screenshot at " + std::to_string(o.screenshots[i].at) +
                  " s not taken: the run ended at " +
                  std::to_string(e.time().realtimeSinceStartup()) + " s");
    ++shotFailures;
  }
  if (!o.headless) {
    if (const std::string summary = frameRate.Summary(); !summary.empty()) e.log().Info(summary);
    if (const auto placement = platform ? platform->placement() : std::nullopt) {
      windowMemory.Save(*placement);
    }
  }
  e.Shutdown();
  logFile.Flush();
  if (!e.fatalError().empty()) return Fail(e.fatalError());
  return shotFailures > 0 ? 2 : 0;
}

Session::Session(Options options, SessionHooks hooks) : impl_(std::make_unique<Impl>()) {
  impl_->o = std::move(options);
  impl_->hooks = std::move(hooks);
}

Session::~Session() = default;

int Session::Start() {
  return impl_->Start();
}
bool Session::Frame() {
  return impl_->Frame();
}
int Session::Finish() {
  return impl_->Finish();
}
const std::string& Session::error() const {
  return impl_->error;
}
engine::Engine* Session::engine() {
  return impl_->engine.get();
}

int Run(const Options& o) {
  if (o.help) {
    std::fputs(UsageText(), stdout);
    return 0;
  }
  if (o.version) {
    std::printf("%s\n", VersionText());
    return 0;
  }
  Session session(o);
  if (const int code = session.Start(); code != 0) return code;
  while (session.Frame()) {
  }
  return session.Finish();
}

}  // namespace app
