/*
 * Measures frame times from timestamps the caller passes in, in two independent ways. FrameRate
 * gathers a whole run for one closing summary. FrameStats sums frames into windows of about a
 * second; closing a window turns the sums into averages, which go to the trace and stay behind for
 * the overlay. A small state machine beside it, armed by the scene-loaded hook, follows the first
 * second after a load. Of has to run before Frame, because it supplies the engine pointer the
 * other steps use.
 */
#include "app/FrameStats.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "engine/render/RenderSystem.h"
#include "engine/render/UiDrawList.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Font.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/UiMeshBuilder.h"
#include "engine/ui/UiModule.h"

namespace app {

// Keeps a sliding window of the frames at most one second old. A window counts towards the slowest
// only when an old frame drops out of it, so a run under a second leaves slowest_ unset. With
// frames at 0, 0.5 and 1.2 s, the third call drops the first and records 2. The newest frame has
// age zero, so the deque cannot run empty here.
void FrameRate::Add(TimePoint now) {
  if (frames_++ == 0) first_ = now;
  last_ = now;
  recent_.push_back(now);
  while (now - recent_.front() > std::chrono::seconds(1)) {
    recent_.pop_front();
    slowest_ = std::min(slowest_, static_cast<int>(recent_.size()));
  }
}

std::string FrameRate::Summary() const {
  const double seconds = std::chrono::duration<double>(last_ - first_).count();
  if (frames_ < 2 || seconds <= 0.0) return {};
  char text[160];
  // N frames span N - 1 intervals: 61 frames over 1.0 s give 60.0 fps.
  std::snprintf(text, sizeof text, "frame rate: %.1f fps mean over %.1f s",
                static_cast<double>(frames_ - 1) / seconds, seconds);
  std::string out = text;
  if (slowest_ != std::numeric_limits<int>::max()) {
    out += ", " + std::to_string(slowest_) + " frames in the slowest second";
  }
  return out;
}

FrameStats& FrameStats::Of(engine::Engine& e, const engine::RenderSystem* renderer) {
  FrameStats& stats = e.Singleton<FrameStats>();
  stats.engine_ = &e;
  stats.renderer_ = renderer;
  // Later calls only refresh the two pointers; installing again would draw the overlay twice and
  // add a second hook.
  if (!stats.installed_) {
    stats.installed_ = true;
    // After the interface has filled the draw list (it is installed first), so it lies on top.
    FrameStats* self = &stats;  // a singleton of the engine: it lives as long as the systems
    e.AddSystem(engine::FramePhase::PreRender, [self] { self->Draw(); });
    // A load ends the frame it happens in (at its very end); the first scene loaded before
    // the first frame, which is the first to show it.
    e.scenes().AddLoadedHook([self] { self->afterLoad_ = 1; });
    stats.afterLoad_ = 2;
  }
  return stats;
}

void FrameStats::Frame(TimePoint now) {
  if (engine_->input().GetKeyDown(engine::Key::F3)) shown_ = !shown_;
  // The first call has no earlier frame to measure from, so it only sets the baselines. Close also
  // puts frames_ back to 0 but leaves start_ set, which keeps later windows out of this branch.
  if (frames_ == 0 && start_ == TimePoint{}) {
    start_ = previous_ = now;
    AfterLoad(now, -1.0);
  } else {
    const double ms = std::chrono::duration<double, std::milli>(now - previous_).count();
    previous_ = now;
    AfterLoad(now, ms);
    ++frames_;
    frameMsSum_ += ms;
    frameMsMax_ = std::max(frameMsMax_, ms);
    if (renderer_) {
      const engine::RenderStats& r = renderer_->stats();
      draws_ += r.drawCalls;
      triangles_ += r.triangles;
      occluded_ += r.occluded;
    }
  }
  // A window closes on the first frame at or past one second, so it can run long; Close divides by
  // its real length: 51 frames in 1.02 s give 50 fps.
  if (now - start_ >= std::chrono::seconds(1)) Close(now);
}

void FrameStats::Close(TimePoint now) {
  const double seconds = std::chrono::duration<double>(now - start_).count();
  if (frames_ > 0 && seconds > 0.0) {
    const double n = frames_;
    // The values follow the member order of FrameFigures. They are stored even with the trace off,
    // since the overlay reads them.
    last_ = {n / seconds, frameMsSum_ / n, frameMsMax_, draws_ / n, triangles_ / n, occluded_ / n};
    engine::Trace& trace = engine_->trace();
    if (trace.enabled()) {
      trace.Write("stats", {{"fps", last_.fps},
                            {"frame_ms", last_.frameMs},
                            {"frame_ms_max", last_.frameMsMax},
                            {"draws", last_.draws},
                            {"triangles", last_.triangles},
                            {"occluded", last_.occluded}});
    }
  }
  // The next window starts where this one ended, so no frame time is lost between the two.
  start_ = now;
  frames_ = 0;
  frameMsSum_ = frameMsMax_ = draws_ = triangles_ = occluded_ = 0.0;
}

void FrameStats::AfterLoad(TimePoint now, double ms) {
  // The call at the end of the loading frame measures the frame before it, the next one the
  // loading frame itself; the frames after that show the new scene.
  if (afterLoad_ == 1 || afterLoad_ == 2) {
    // After the hook sets 1, the call that ends the loading frame moves to 2 and the next one to
    // 3, where the watched second begins; the return below drops the loading frame's time. Of
    // starts at 2, so there the very first call opens the watch. Another load during the watch
    // sets 1 again and restarts it, with no trace line for the earlier load.
    if (++afterLoad_ == 3) {
      afterLoadStart_ = now;
      afterLoadFrames_ = 0;
      afterLoadFirstMs_ = afterLoadMaxMs_ = 0.0;
    }
    return;
  }
  if (afterLoad_ != 3 || ms < 0.0) return;
  if (afterLoadFrames_++ == 0) afterLoadFirstMs_ = ms;
  afterLoadMaxMs_ = std::max(afterLoadMaxMs_, ms);
  // The frame that crosses the one-second mark is already counted above.
  if (now - afterLoadStart_ < std::chrono::seconds(1)) return;
  afterLoad_ = 0;
  engine::Trace& trace = engine_->trace();
  if (trace.enabled()) {
    trace.Write("load_frames", {{"frames", afterLoadFrames_},
                                {"first_ms", afterLoadFirstMs_},
                                {"frame_ms_max", afterLoadMaxMs_}});
  }
}

std::string FrameStats::Describe(const FrameFigures& f) {
  char text[200];
  std::snprintf(text, sizeof text,
                "%.0f fps  %.1f ms (max %.1f)\n%.0f draws  %.1fk tris  %.0f occluded", f.fps,
                f.frameMs, f.frameMsMax, f.draws, f.triangles / 1000.0, f.occluded);
  return text;
}

void FrameStats::Draw() const {
  if (!shown_ || !engine_->Singleton<engine::UiModule>().installed()) return;
  engine::Font* font = engine_->Singleton<engine::UiModule>().defaultFont();
  const int height = engine_->screen().height;
  const int width = engine_->screen().width;
  // The text scales with the window: a height of 1080 gives 30, 720 gives 20, and 2160 would give
  // 60 but is held to 40.
  const int size = std::clamp(height / 36, 12, 40);
  const std::shared_ptr<const engine::FontAtlas> atlas = font ? font->Atlas(size) : nullptr;
  if (!atlas || !atlas->texture) return;
  engine::UiDrawList& list = engine_->Singleton<engine::UiDrawList>();
  list.layers.emplace_back();
  engine::UiLayer& layer = list.layers.back();
  layer.sortingOrder = (1 << 20) + 1;  // over every canvas and the advertisements
  engine::UiMeshBuilder mesh;
  mesh.Begin(list, layer);
  const float pad = static_cast<float>(size) * 0.5f;
  const float boxW = static_cast<float>(size) * 17.0f;
  const float boxH = static_cast<float>(size) * 2.6f + pad;
  // Left, bottom, right, top, with y growing upwards. At size 30 the box is 510 by 93 and stays 15
  // away from both window edges.
  const glm::vec4 box{static_cast<float>(width) - boxW - pad,
                      static_cast<float>(height) - boxH - pad, static_cast<float>(width) - pad,
                      static_cast<float>(height) - pad};
  mesh.AddRect(box, {0, 0, 1, 1}, glm::vec4(0.0f, 0.0f, 0.0f, 0.6f));
  engine::TextLayoutSettings settings;
  settings.fontSize = static_cast<float>(size);
  settings.alignment = engine::TextAnchor::UpperLeft;
  settings.wrap = false;
  engine::TextLayout text;
  engine::LayoutText(*atlas, Describe(last_),
                     {box.x + pad * 0.5f, box.y, boxW - pad, boxH - pad * 0.5f}, settings, text);
  // Set only after the backing box was added, so the atlas is meant for the glyph quads that
  // follow.
  mesh.SetTexture(atlas->texture.get());
  for (const engine::GlyphQuad& q : text.quads) {
    mesh.AddRect(q.rect, q.uv, glm::vec4(0.85f, 1.0f, 0.85f, 1.0f));
  }
}

}  // namespace app
