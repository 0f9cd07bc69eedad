// The frame: the public face of the renderer and the order its stages run in (see
// RenderInternal.h for the stages). Reads the engine's screen size, the RenderSystem switches
// (staticBatching, occlusionCulling, mergeCharacters, renderScale) and the interface's draw
// list; writes the default framebuffer (cleared to the night colour, then every camera in
// increasing depth, drawn through a smaller target below a render scale of 1, then the
// screen-space UI layers) and the frame's RenderStats.

#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <cmath>

#include <SDL.h>

#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderInternal.h"
#include "engine/render/RenderRegistry.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/Texture.h"
#include "engine/render/UiDrawList.h"
#include "engine/runtime/Engine.h"

namespace engine {

using namespace engine::gl;  // NOLINT(google-build-using-namespace): GL names in this file only

namespace {

/// Weights of x², x, √x and ⁴√x in the brightness curve: a blend of the two neighbours of the
/// brightness among 0.5 (x²), 1 (x), 2 (√x) and 4 (⁴√x), so it bends like x^(1/b) and keeps 0
/// and 1 where they are.
glm::vec4 CurveWeights(float brightness) {
  const float b =
      std::clamp(brightness, RenderSystem::kMinBrightness, RenderSystem::kMaxBrightness);
  if (b < 1.0f) {
    const float k = 2.0f - 2.0f * b;
    return {k, 1.0f - k, 0.0f, 0.0f};
  }
  if (b <= 2.0f) {
    const float k = 2.0f - 2.0f / b;
    return {0.0f, 1.0f - k, k, 0.0f};
  }
  const float k = 2.0f - 4.0f / b;
  return {0.0f, 0.0f, 1.0f - k, k};
}

}  // namespace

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

  /// The colour (a texture) and depth target the scene is drawn into below a render scale of 1.
  struct SceneTarget {
    GLuint framebuffer = 0, color = 0, depth = 0;
    int w = 0, h = 0;
  };
  SceneTarget target;
  float renderScale = 1.0f;
  float brightness = 1.0f;
  int pixelLights = 0;
  bool warmOverFrames = false;  // WarmUpOverFrames: a step a frame from the second frame on

  ~Impl() {
    // Without the context its objects are gone with it.
    if (!device.ready || !SDL_GL_GetCurrentContext()) return;
    if (target.framebuffer) {
      device.gl.DeleteFramebuffers(1, &target.framebuffer);
      device.gl.DeleteTextures(1, &target.color);
      device.gl.DeleteRenderbuffers(1, &target.depth);
    }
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

  void DrawCamera(Camera& cam, int sceneW, int sceneH) {
    const render::CameraView view = pass.Begin(cam, sceneW, sceneH);
    // The opaque panels of the interface hide the scene under them: their depth goes first.
    const Screen& screen = engine->screen();
    const float inset = sceneW == screen.width
                            ? 0.0f
                            : 2.0f * static_cast<float>(screen.width) / static_cast<float>(sceneW);
    ui.MaskOpaque(engine->Singleton<UiDrawList>(), sceneW, sceneH, std::max(1, screen.width),
                  std::max(1, screen.height), inset);
    device.gl.Viewport(view.x, view.y, view.w, view.h);
    occluders.Fill(occlusionOn, view);
    render::CollectItems(
        view,
        {occluders.buffer(), scene, statics.batches(), characters.drawn(), pass.pixelLights > 0},
        device, stats, items);
    pass.Draw(cam, view, items, scene);
    ui.Draw(engine->Singleton<UiDrawList>(), true, view.viewProj, view.x, view.y, view.w, view.h);
  }

  /// Binds the scene target, sized `w` × `h` (made or resized as needed).
  void BindTarget(int w, int h) {
    Api& gl = device.gl;
    if (!target.framebuffer) {
      gl.GenFramebuffers(1, &target.framebuffer);
      gl.GenTextures(1, &target.color);
      gl.GenRenderbuffers(1, &target.depth);
    }
    gl.BindFramebuffer(kFramebuffer, target.framebuffer);
    if (target.w == w && target.h == h) return;
    gl.BindTexture(kTexture2D, target.color);
    gl.TexImage2D(kTexture2D, 0, static_cast<GLint>(kRgba8), w, h, 0, kRgba, kUnsignedByte,
                  nullptr);
    gl.TexParameteri(kTexture2D, kTextureWrapS, static_cast<GLint>(kClampToEdge));
    gl.TexParameteri(kTexture2D, kTextureWrapT, static_cast<GLint>(kClampToEdge));
    gl.BindRenderbuffer(kRenderbuffer, target.depth);
    gl.RenderbufferStorage(kRenderbuffer, kDepthComponent24, w, h);
    gl.BindRenderbuffer(kRenderbuffer, 0);
    gl.FramebufferTexture2D(kFramebuffer, kColorAttachment0, kTexture2D, target.color, 0);
    gl.FramebufferRenderbuffer(kFramebuffer, kDepthAttachment, kRenderbuffer, target.depth);
    target.w = w;
    target.h = h;
  }

  /// The brightness pass: the scene target over the whole screen through the curve (bilinear
  /// when it is smaller than the screen, texel for pixel otherwise).
  void DrawBrightness(float b, bool scaled) {
    Api& gl = device.gl;
    gl.Disable(kDepthTest);
    gl.Disable(kBlend);
    gl.Disable(kCullFace);
    gl.Disable(kScissorTest);
    gl.UseProgram(device.screenProgram);
    gl.ActiveTexture(kTexture0);
    gl.BindTexture(kTexture2D, target.color);
    const auto filter = static_cast<GLint>(scaled ? kLinear : kNearest);
    gl.TexParameteri(kTexture2D, kTextureMinFilter, filter);
    gl.TexParameteri(kTexture2D, kTextureMagFilter, filter);
    gl.Uniform1i(device.screenScene, 0);
    gl.Uniform1i(device.screenScaled, scaled ? 1 : 0);
    const glm::vec4 w = CurveWeights(b);
    gl.Uniform4fv(device.screenCurve, 1, &w.x);
    gl.BindVertexArray(device.screenArrays);
    gl.DrawArrays(kTriangles, 0, 3);
    gl.BindVertexArray(0);
    ++stats.drawCalls;
    ++stats.triangles;
  }

  /// Uploads every texture this frame will draw with whose pixels changed since (a scene's first
  /// frame: all of them) before any draw is submitted. A software rasteriser builds a
  /// texture's mip maps only once it has finished the draws already queued, so an upload
  /// between the draws waits for them (2-4 ms a texture, a level's first frame 25-30 ms).
  /// `drawLists`: the merged characters' and the interface's too, which only a frame (after
  /// merging characters and laying out the interface) has.
  void UploadTextures(bool drawLists) {
    const auto material = [this](const Material* m) {
      if (m && m->mainTexture.get()) device.TextureFor(m->mainTexture.get());
    };
    const auto renderer = [&](const Renderer& r) {
      for (const Asset<Material>& m : r.materials) material(m.ptr.get());
    };
    for (const MeshRenderer* r : scene.meshes) renderer(*r);
    for (const MeshRenderer* r : scene.statics) renderer(*r);
    for (const SkinnedMeshRenderer* r : scene.skinned) renderer(*r);
    for (const ParticleSystem* p : scene.particles) renderer(*p);
    if (!drawLists) return;
    for (const render::Character* c : characters.drawn()) {
      for (const auto& g : c->groups) material(g->material.get());
    }
    for (const UiLayer& layer : engine->Singleton<UiDrawList>().layers) {
      for (const UiBatch& b : layer.batches) {
        if (b.texture) device.TextureFor(b.texture);
      }
    }
  }

  /// Right after a scene load (the loading screen still showing): merges the new scene's
  /// static set and uploads what its renderers draw with, so the first frame that shows it
  /// finds them done. That frame gathers again and merges again only the batches its first
  /// updates touched (static objects switched on or off by a `Start`).
  void PrepareLoadedScene(bool merge) {
    device.DrainReleases();
    render::GatherScene(*engine, *registry, nullptr, stats.frame, scene);
    statics.FreeAll();  // the old scene's batches and renderers: none of them stays
    statics.Update(scene.statics, merge, occluders);
    for (const MeshRenderer* r : scene.meshes) device.MeshArrays(*r->mesh.get());
    UploadTextures(false);
    // Objects may go before the next frame, which gathers afresh.
    for (auto* list : {&scene.meshes, &scene.statics}) list->clear();
    scene.cameras.clear();
    scene.skinned.clear();
    scene.particles.clear();
    scene.lights.clear();
    scene.settings = nullptr;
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
    stats.staticMerged = statics.Update(scene.statics, merge, occluders);
    skinning.Run(scene, device);
    UploadTextures(true);

    // Below a render scale of 1 the cameras draw into a smaller target, stretched (bilinear)
    // over the screen before the screen-space interface is drawn at full resolution.
    const float scale = std::clamp(renderScale, 0.25f, 1.0f);
    const int sceneW = std::max(1, static_cast<int>(std::lround(screenW * scale)));
    const int sceneH = std::max(1, static_cast<int>(std::lround(screenH * scale)));
    const bool scaled = sceneW != screenW || sceneH != screenH;
    const float bright = std::clamp(brightness, kMinBrightness, kMaxBrightness);
    const bool curved = std::abs(bright - 1.0f) > 1e-3f;
    pass.pixelLights = std::clamp(pixelLights, 0, kMaxPixelLights);
    // At full size the scene's pixels are written through the curve; a stretched scene takes
    // it in the pass that stretches it.
    pass.curve = curved && !scaled ? CurveWeights(bright) : glm::vec4(0.0f, 1.0f, 0.0f, 0.0f);
    Api& gl = device.gl;
    if (scaled) {
      BindTarget(sceneW, sceneH);
    } else {
      gl.BindFramebuffer(kFramebuffer, 0);
    }
    gl.ColorMask(kTrue, kTrue, kTrue, kTrue);
    gl.DepthMask(kTrue);
    gl.Disable(kScissorTest);
    gl.Viewport(0, 0, sceneW, sceneH);
    // Behind every camera: the night sky, through the curve as the scene's pixels are.
    const glm::vec3 sky = render::ApplyCurve({0.02f, 0.02f, 0.035f}, pass.curve);
    gl.ClearColor(sky.r, sky.g, sky.b, 1.0f);
    gl.ClearDepthf(1.0f);
    gl.Clear(kColorBufferBit | kDepthBufferBit);

    // Under an interface layer that covers the whole screen (a loading screen, a full-screen
    // ad) the 3D scene is not seen and not drawn.
    const UiDrawList& uiList = engine->Singleton<UiDrawList>();
    const bool covered = uiList.Covered();
    if (!covered) {
      for (Camera* cam : scene.cameras) DrawCamera(*cam, sceneW, sceneH);
    }
    if (covered) {
      gl.BindFramebuffer(kFramebuffer, 0);
    } else if (curved && scaled) {
      gl.BindFramebuffer(kFramebuffer, 0);
      gl.Viewport(0, 0, screenW, screenH);
      DrawBrightness(bright, scaled);
    } else if (scaled) {
      gl.BindFramebuffer(kReadFramebuffer, target.framebuffer);
      gl.BindFramebuffer(kDrawFramebuffer, 0);
      gl.BlitFramebuffer(0, 0, sceneW, sceneH, 0, 0, screenW, screenH, kColorBufferBit, kLinear);
      gl.BindFramebuffer(kFramebuffer, 0);
    }
    gl.Viewport(0, 0, screenW, screenH);
    ui.Draw(uiList, false, glm::mat4(1.0f), 0, 0, screenW, screenH);

    stats.cameras = covered ? 0 : static_cast<int>(scene.cameras.size());
    stats.staticBatches = static_cast<int>(statics.batches().size());
    stats.staticRenderers = statics.mergedRenderers();
  }
};

RenderSystem::RenderSystem() : impl_(std::make_unique<Impl>()) {}
// Defaulted here, where Impl is a complete type that unique_ptr can delete.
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
  e.scenes().AddLoadedHook([self] {
    // A load once frames have begun (the title's own load comes before any) finishes the
    // spread warm-up under its loading screen, before the new scene's first frame.
    Impl& impl = *self->impl_;
    if (impl.device.ready && impl.warmOverFrames && impl.stats.frame > 0) impl.device.Warm();
    if (self->impl_->device.ready) self->impl_->PrepareLoadedScene(self->staticBatching);
  });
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
  impl_->renderScale = renderScale;
  impl_->brightness = brightness;
  impl_->pixelLights = pixelLights;
  // Before the frame's own state is set: each step leaves the state Warm() documents. The
  // last step (the dearest, for world-space interface layers only gameplay draws) is left to
  // the next scene load.
  if (impl_->warmOverFrames && impl_->stats.frame > 0 && impl_->device.WarmStepsLeft() > 1) {
    impl_->device.WarmStep();
  }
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

void RenderSystem::WarmUpOverFrames() {
  impl_->warmOverFrames = true;
}

int RenderSystem::warmUpStepsLeft() const {
  return impl_->device.ready ? impl_->device.WarmStepsLeft() : 0;
}

void RenderSystem::Finish() {
  if (impl_->device.ready) impl_->device.gl.Finish();
}

float RenderSystem::BrightnessCurve(float channel, float brightness) {
  return render::ApplyCurve(glm::vec3(channel), CurveWeights(brightness)).x;
}

const RenderStats& RenderSystem::stats() const {
  return impl_->stats;
}

const std::string& RenderSystem::contextDescription() const {
  return impl_->device.gl.description;
}

}  // namespace engine
