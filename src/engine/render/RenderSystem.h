#pragma once

#include <memory>
#include <string>

namespace engine {

class Engine;
class Texture;

/// What the last drawn frame cost.
struct RenderStats {
  int drawCalls = 0;  ///< every draw submitted to GL (scene, particles, UI)
  int triangles = 0;
  int cameras = 0;          ///< cameras drawn
  int staticBatches = 0;    ///< merged static draws available this frame
  int staticRenderers = 0;  ///< static mesh renderers folded into them
  int staticMerged = 0;     ///< of those draws, how many this frame merged (its static set changed)
  int uiBatches = 0;
  int occluded = 0;        ///< draws skipped because nearer static surfaces certainly hide them
  int characters = 0;      ///< characters whose body parts were drawn merged
  int characterParts = 0;  ///< body parts folded into those merged draws
  uint64_t frame = 0;      ///< frames drawn since install
};

/// Draws the engine's frame with OpenGL 3.3 core or OpenGL ES 3.0 (one code path): every
/// enabled camera in increasing depth, each with its scene and the world-space UI layers, then
/// the screen-space UI layers on top in sortingOrder. Installed per engine on FramePhase::Render
/// where a GL context exists (a window, or an offscreen context for screenshots and tests);
/// headless runs without screenshots never install it. Draws into the current framebuffer,
/// sized as engine.screen().
class RenderSystem {
 public:
  RenderSystem();
  ~RenderSystem();
  RenderSystem(const RenderSystem&) = delete;
  RenderSystem& operator=(const RenderSystem&) = delete;

  /// Loads GL from the current context, builds the shaders and hooks Render() into the frame.
  /// Returns the engine's renderer (the same one when called again), or null with a reason.
  static RenderSystem* Install(Engine& e, std::string* error);
  /// The renderer installed on `e`, or null.
  static RenderSystem* Find(Engine& e);

  /// Draws one frame now (what FramePhase::Render runs).
  void Render();
  /// The frame drawn last, read back from the framebuffer (bottom row first).
  std::shared_ptr<Texture> ReadPixels();
  /// Draws nothing visible, but once in every GL state the frame uses, so a driver that
  /// compiles its shaders per state (a software rasteriser) does so now rather than in the
  /// first frame of a scene. Draws the steps WarmUpOverFrames has not drawn yet.
  void WarmUp();
  /// The same warm-up spread over the frames after the next one (one program in one set of
  /// state a frame, about a millisecond each on a software rasteriser with a warm shader
  /// cache), so the first frame is not kept waiting for it; the last step (the dearest) and any
  /// left are drawn by the next scene load once frames have begun, so a scene loaded later
  /// (gameplay) finds every set built. The app calls it after installing.
  void WarmUpOverFrames();
  /// Steps of the warm-up not drawn yet (0 once it is done).
  int warmUpStepsLeft() const;
  /// Waits until GL has finished every submitted command (benchmarks time whole frames).
  void Finish();
  const RenderStats& stats() const;
  /// "version (renderer, vendor)" of the GL context in use.
  const std::string& contextDescription() const;

  /// Merges static geometry (on by default); off draws every static renderer on its own.
  bool staticBatching = true;
  /// Skips draws whose bounds are certainly hidden behind big static surfaces (on by default).
  bool occlusionCulling = true;
  /// Draws each character's rigid body parts (plain mesh renderers below its Animator) as one
  /// bone-skinned mesh per material (on by default); off draws every part on its own.
  bool mergeCharacters = true;
  /// The 3D scene's resolution as a fraction of the screen's (0.25 to 1; 1 by default): below
  /// 1 the cameras draw into a smaller target stretched over the screen, and the screen-space
  /// interface is drawn on top at full resolution. Fewer pixels to fill on a slow rasteriser.
  float renderScale = 1.0f;
  /// The brightness of the 3D picture (kMinBrightness to kMaxBrightness; 1 by default): each
  /// channel of every scene pixel is bent as if raised to the power 1 / brightness as the last
  /// step of its shading (in the stretching pass below a render scale of 1), before the
  /// screen-space interface, which it leaves alone. At 1 the picture is drawn as without it.
  float brightness = 1.0f;
  static constexpr float kMinBrightness = 0.5f;
  static constexpr float kMaxBrightness = 2.5f;
  /// Spot lights whose cone is taken per pixel on the big faces of merged static geometry
  /// within a few metres of the light, where the cone's edge crosses them, so a torch draws a
  /// round pool on a wall or a floor however coarse its triangles (0 to kMaxPixelLights; 0 by
  /// default: every light per vertex).
  int pixelLights = 0;
  static constexpr int kMaxPixelLights = 1;
  /// The brightness curve applied to one channel (0 to 1) of the 3D picture.
  static float BrightnessCurve(float channel, float brightness);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
