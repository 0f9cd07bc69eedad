#pragma once

// GLSL bodies of the renderer's programs; GlApi::shaderHeader() goes in front of each.
// Internal to src/engine/render.

namespace engine::shaders {

/// Goes in front of both scene stages (after the defines): the lights' uniforms and LightAt().
extern const char* const kSceneLighting;
/// Scene geometry: forward lighting, fog and tint, per vertex; with "#define GREASEPAINT_TEXTURED"
/// in front, the texture multiplies the lit colour per pixel, otherwise pixels take the colour
/// as interpolated. "#define GREASEPAINT_PIXEL_LIGHTS" lights the first uPixelLightCount lights
/// per pixel instead.
extern const char* const kSceneVertex;
extern const char* const kSceneFragment;
/// Interface triangles: 2D positions through one matrix, texture times straight-alpha colour.
extern const char* const kUiVertex;
extern const char* const kUiFragment;
/// The screen pass: the scene's picture (uScene; uScaled: bilinear, else texel for pixel) over
/// the whole viewport through the brightness curve, weights uCurve (drawn as 3 vertices, no
/// buffers).
extern const char* const kScreenVertex;
extern const char* const kScreenFragment;

}  // namespace engine::shaders
