#pragma once

// GLSL bodies of the renderer's programs; GlApi::shaderHeader() goes in front of each.
// Internal to src/engine/render.

namespace engine::shaders {

/// Scene geometry: per-vertex forward lighting, fog and tint; with "#define GREASEPAINT_TEXTURED"
/// in front, the texture multiplies the lit colour per pixel, otherwise pixels take the colour
/// as interpolated.
extern const char* const kSceneVertex;
extern const char* const kSceneFragment;
/// Interface triangles: 2D positions through one matrix, texture times straight-alpha colour.
extern const char* const kUiVertex;
extern const char* const kUiFragment;

}  // namespace engine::shaders
