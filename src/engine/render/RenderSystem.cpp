// The frame: the public face of the renderer and the order its stages run in (see
// RenderInternal.h for the stages). Reads the engine's screen size, the RenderSystem switches
// (staticBatching, occlusionCulling, mergeCharacters) and the interface's draw list; writes the
// default framebuffer (cleared to the night colour, then every camera in increasing depth, then
// the screen-space UI layers) and the frame's RenderStats.

#include "engine/render/RenderSystem.h"

#include <algorithm>

#include <SDL.h>

#include "engine/render/Camera.h"
#include "engine/render/RenderInternal.h"
#include "engine/render/RenderRegistry.h"
#include "engine/render/Texture.h"
#include "engine/render/UiDrawList.h"
#include "engine/runtime/Engine.h"

namespace engine {

using namespace engine::gl;  // NOLINT(google-build-using-namespace): GL names in this file only

struct RenderSystem::Impl {
  Engine* engine = nullptr;
  RenderRegistry* registry = nullptr;
  RenderStats stats;
  bool occlusionOn = true;
  bool mergeCharacters = true;

  render::Device device;
  render::FrameScene scene;  // this frame's gathered scene
  render::Characters characters{device};
  render::Occluders occluders;
  render::StaticBatches statics{device};
  render::Skinning skinning;
  render::CameraItems items;  // the camera being drawn
  render::ScenePass pass{device, stats};
  render::UiPass ui{device, stats};

  ~Impl() {
    // Without the context its objects are gone with it.
    if (!device.ready || !SDL_GL_GetCurrentContext()) return;
    statics.FreeAll();
    characters.FreeAll();
    ui.Free();
    device.Shutdown();
  }

  bool Init(Engine& e, std::string* error) {
    engine = &e;
    registry = &RenderRegistry::Of(e);
    return device.Init(error);
  }

  void DrawCamera(Camera& cam, int screenW, int screenH) {
    const render::CameraView view = pass.Begin(cam, screenW, screenH);
    occluders.Fill(occlusionOn, view);
    render::CollectItems(view, {occluders.buffer(), scene, statics.batches(), characters.drawn()},
                         device, stats, items);
    pass.Draw(cam, view, items, scene);
    ui.Draw(engine->Singleton<UiDrawList>(), true, view.viewProj, view.x, view.y, view.w, view.h);
  }

  void Frame(bool merge) {
    device.DrainReleases();
    const int screenW = std::max(1, engine->screen().width);
    const int screenH = std::max(1, engine->screen().height);
    RenderStats s;
    s.frame = stats.frame + 1;
    stats = s;
    ui.BeginFrame();

    render::GatherScene(*engine, *registry, mergeCharacters ? &characters : nullptr, stats.frame,
                        scene);
    characters.Update(mergeCharacters, stats.frame, scene.meshes, stats);
    statics.Update(scene.statics, merge, occluders);
    skinning.Run(scene, device);

    Api& gl = device.gl;
    gl.BindFramebuffer(kFramebuffer, 0);
    gl.ColorMask(kTrue, kTrue, kTrue, kTrue);
    gl.DepthMask(kTrue);
    gl.Disable(kScissorTest);
    gl.Viewport(0, 0, screenW, screenH);
    gl.ClearColor(0.02f, 0.02f, 0.035f, 1.0f);  // behind every camera: the night sky
    gl.ClearDepthf(1.0f);
    gl.Clear(kColorBufferBit | kDepthBufferBit);

    for (Camera* cam : scene.cameras) DrawCamera(*cam, screenW, screenH);
    gl.Viewport(0, 0, screenW, screenH);
    ui.Draw(engine->Singleton<UiDrawList>(), false, glm::mat4(1.0f), 0, 0, screenW, screenH);

    stats.cameras = static_cast<int>(scene.cameras.size());
    stats.staticBatches = static_cast<int>(statics.batches().size());
    stats.staticRenderers = statics.mergedRenderers();
  }
};

RenderSystem::RenderSystem() : impl_(std::make_unique<Impl>()) {}
RenderSystem::~RenderSystem() = default;

RenderSystem* RenderSystem::Install(Engine& e, std::string* error) {
  RenderSystem& rs = e.Singleton<RenderSystem>();
  if (rs.impl_->device.ready) return &rs;
  std::string reason;
  if (!rs.impl_->Init(e, &reason)) {
    if (error) *error = "cannot start the renderer: " + reason;
    return nullptr;
  }
  RenderSystem* self = &rs;
  e.AddSystem(FramePhase::Render, [self] { self->Render(); });
  return self;
}

RenderSystem* RenderSystem::Find(Engine& e) {
  RenderSystem& rs = e.Singleton<RenderSystem>();
  return rs.impl_->device.ready ? &rs : nullptr;
}

void RenderSystem::Render() {
  if (!impl_->device.ready) return;
  impl_->occlusionOn = occlusionCulling;
  impl_->mergeCharacters = mergeCharacters;
  impl_->Frame(staticBatching);
}

std::shared_ptr<Texture> RenderSystem::ReadPixels() {
  if (!impl_->device.ready) return nullptr;
  const Screen& s = impl_->engine->screen();
  auto tex = std::make_shared<Texture>(s.width, s.height);
  Api& gl = impl_->device.gl;
  gl.PixelStorei(kPackAlignment, 1);
  gl.ReadPixels(0, 0, tex->width(), tex->height(), kRgba, kUnsignedByte,
                tex->mutablePixels().data());
  // The framebuffer's alpha is not part of the picture.
  auto& px = tex->mutablePixels();
  for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
  tex->Apply();
  return tex;
}

void RenderSystem::WarmUp() {
  if (impl_->device.ready) impl_->device.Warm();
}

void RenderSystem::Finish() {
  if (impl_->device.ready) impl_->device.gl.Finish();
}

const RenderStats& RenderSystem::stats() const {
  return impl_->stats;
}

const std::string& RenderSystem::contextDescription() const {
  return impl_->device.gl.description;
}

}  // namespace engine
