#include "engine/render/RenderShaders.h"

namespace engine::shaders {

// Both stages of a scene program share these: the lights of the draw and how one of them lights
// a point. Falloff is (1 - (d/range)²)², spots fade over the outer quarter of their cone, and a
// little wrap keeps dimly lit shapes readable. The result is linear light.
const char* const kSceneLighting = R"(
uniform int uLit;
uniform int uLightCount;
uniform int uPixelLightCount;  // 1: the first light of the list is a spot whose cone is taken
                               // per pixel (pixel variant; the vertex loop skips it)
uniform vec4 uLightPos[8];     // xyz position, w: 0 directional, 1 point, 2 spot
uniform vec4 uLightDir[8];     // xyz direction the light shines along, w: cos of the cone half angle
uniform vec4 uLightColor[8];   // linear rgb times intensity, w: range
uniform vec3 uEmission;
uniform vec3 uFogColor;
// The spot light whose cone is worked out per pixel, at a fixed place (a software rasteriser
// pays dearly for a loop over a uniform array): position; direction; the ramp from the outer to
// the inner cone on the squared cosine, x: 1 / (inner² - outer²), y: -outer² x. Only the first
// element is read: one cone per pixel is what a software rasteriser affords at 60 fps (every
// varying more costs its triangle set-up on the drawing thread).
uniform vec4 uPixelPos[2];
uniform vec4 uPixelDir[2];
uniform vec4 uPixelRamp[2];
vec3 LightAt(int i, vec3 world, vec3 n, bool cone) {
  vec3 l;
  float att = 1.0;
  if (uLightPos[i].w == 0.0) {
    l = -uLightDir[i].xyz;
  } else {
    vec3 toLight = uLightPos[i].xyz - world;
    float d = length(toLight);
    l = toLight / max(d, 1e-4);
    float x = clamp(d / uLightColor[i].w, 0.0, 1.0);
    att = (1.0 - x * x);
    att *= att;
    if (cone && uLightPos[i].w == 2.0) {
      float outer = uLightDir[i].w;
      float inner = mix(outer, 1.0, 0.25);
      att *= smoothstep(outer, inner, dot(-l, uLightDir[i].xyz));
    }
  }
  float ndl = clamp((dot(n, l) + 0.2) / 1.2, 0.0, 1.0);
  return uLightColor[i].rgb * (ndl * att);
}
)";

// Lighting, fog and the material's colour are worked out per vertex (static geometry is split
// finely enough when it is merged), so the pixel stage of a software rasteriser does as little
// as it can: one multiply-add with the texture, or nothing at all without one. Colours arrive as
// seen on screen; light adds up in linear light (square and square root: an sRGB-like curve),
// and since sqrt(albedo² × light) = albedo × sqrt(light) the colour is albedo × sqrt(light).
// GREASEPAINT_TEXTURED picks the textured variant. GREASEPAINT_PIXEL_LIGHTS (the big faces of
// merged static geometry) works out the cone of the first light (a spot: the torch, or a lamp
// where the torch is not near) per pixel, so its pool is round however coarse the triangles
// under it: a spot's falloff with distance and its angle to the face change slowly across a
// face and stay per vertex, but its cone's edge is sharp, and sampled at the corners of big
// triangles it draws a diamond. The vertex stage passes on what the spot adds to the colour
// with its cone full; the pixel stage weighs that by the cone at the pixel.
const char* const kSceneVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in float aBone;  // a merged character's vertex: the bone it follows
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMatrix;
uniform vec4 uTexST;
uniform vec4 uBaseColor;
uniform vec3 uAmbient;
uniform vec3 uCamPos;
uniform vec4 uFog;            // x: on, y: start, z: 1 / (end - start)
uniform int uSkinned;           // 1: each vertex follows uBones[aBone] instead of uModel
uniform mat4 uBones[24];
uniform mat3 uBoneNormals[24];  // inverse transposes of uBones
#ifdef GREASEPAINT_TEXTURED
out vec2 vUv;
#endif
#ifdef GREASEPAINT_PIXEL_LIGHTS
out vec3 vWorld;
out vec3 vSpot0;  // what the spot lit per pixel adds where its cone is full
#endif
#ifdef GREASEPAINT_TEXTURED
out vec4 vScale;  // multiplies the texel: lit colour faded by fog; alpha
out vec3 vAdd;    // added after: emission faded by fog, plus the fog colour
#else
out vec4 vColor;  // the finished colour
#endif
void main() {
  mat4 model = uModel;
  mat3 normalMatrix = uNormalMatrix;
  if (uSkinned != 0) {
    int bone = int(aBone + 0.5);
    model = uBones[bone];
    normalMatrix = uBoneNormals[bone];
  }
  vec4 world = model * vec4(aPosition, 1.0);
  vec3 n = normalize(normalMatrix * aNormal);
  vec3 light = uAmbient;
#ifdef GREASEPAINT_PIXEL_LIGHTS
  int first = uPixelLightCount;
#else
  int first = 0;
#endif
  if (uLit != 0) {
    for (int i = first; i < uLightCount; ++i) light += LightAt(i, world.xyz, n, true);
  }
  float fog = uFog.x > 0.5 ? clamp((length(world.xyz - uCamPos) - uFog.y) * uFog.z, 0.0, 1.0)
                           : 0.0;
  vec4 base = uBaseColor * aColor;
#ifdef GREASEPAINT_TEXTURED
  vUv = aUv * uTexST.xy + uTexST.zw;
#endif
  vec3 lit = uLit != 0 ? sqrt(light) : vec3(1.0);
#ifdef GREASEPAINT_TEXTURED
  vec3 shown = min(base.rgb * lit, vec3(1.0)) * (1.0 - fog);
  vScale = vec4(shown, base.a);
  vAdd = uEmission * (1.0 - fog) + uFogColor * fog;
#else
  vec3 shown = mix(min(base.rgb * lit + uEmission, vec3(1.0)), uFogColor, fog);
  vColor = vec4(shown, base.a);
#endif
#ifdef GREASEPAINT_PIXEL_LIGHTS
  // Each spot's light, but for its cone, is smooth over a face and is taken here; the pixel
  // stage weighs what it adds to the colour by the cone at the pixel.
  vWorld = world.xyz;
  vec3 full = uLit != 0 && uPixelLightCount > 0 ? sqrt(light + LightAt(0, world.xyz, n, false))
                                                : lit;
#ifdef GREASEPAINT_TEXTURED
  vSpot0 = min(base.rgb * full, vec3(1.0)) * (1.0 - fog) - shown;
#else
  vSpot0 = mix(min(base.rgb * full + uEmission, vec3(1.0)), uFogColor, fog) - shown;
#endif
#endif
  gl_Position = uViewProj * world;
}
)";

const char* const kSceneFragment = R"(
out vec4 fragColor;
// The screen's brightness curve (kScreenFragment), applied as each pixel is written: weights of
// x², x, √x and ⁴√x, (0, 1, 0, 0) leaving the colour as it is.
uniform vec4 uCurve;
vec3 Bright(vec3 c) {
  c = clamp(c, 0.0, 1.0);
  vec3 r = sqrt(c);
  return c * (c * uCurve.x + uCurve.y) + r * uCurve.z + sqrt(r) * uCurve.w;
}
#ifdef GREASEPAINT_PIXEL_LIGHTS
in vec3 vWorld;
in vec3 vSpot0;
// The cone at this pixel: 0 outside, 1 inside the inner cone, a smooth ramp between taken on
// the squared cosine (no square root: cheap on a software rasteriser).
float Cone(vec4 pos, vec4 dir, vec4 ramp) {
  vec3 toLight = pos.xyz - vWorld;
  float a = dot(toLight, dir.xyz);  // negative in front of the light
  float c = clamp(a * a / max(dot(toLight, toLight), 1e-8) * ramp.x + ramp.y, 0.0, 1.0);
  return a < 0.0 ? c * c * (3.0 - 2.0 * c) : 0.0;
}
vec3 Spots() {
  vec3 add = vSpot0 * Cone(uPixelPos[0], uPixelDir[0], uPixelRamp[0]);
  return add;
}
#else
vec3 Spots() { return vec3(0.0); }
#endif
#ifdef GREASEPAINT_TEXTURED
in vec2 vUv;
in vec4 vScale;
in vec3 vAdd;
uniform sampler2D uTex;
void main() {
  vec4 t = texture(uTex, vUv);
  fragColor = vec4(Bright(t.rgb * (vScale.rgb + Spots()) + vAdd), t.a * vScale.a);
}
#else
in vec4 vColor;
void main() { fragColor = vec4(Bright(vColor.rgb + Spots()), vColor.a); }
#endif
)";

const char* const kUiVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uMvp;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uMvp * vec4(aPosition, 0.0, 1.0);
}
)";

const char* const kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
uniform sampler2D uTex;
void main() { fragColor = texture(uTex, vUv) * vColor; }
)";

// One triangle over the whole screen, its corners from the vertex number (no vertex buffer).
const char* const kScreenVertex = R"(
out vec2 vUv;
void main() {
  vec2 p = vec2(float((gl_VertexID & 1) * 4) - 1.0, float((gl_VertexID & 2) * 2) - 1.0);
  vUv = p * 0.5 + 0.5;
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

// The brightness curve, a gamma-like blend of x², x, √x and ⁴√x (weights in uCurve, from
// RenderSystem::BrightnessCurve): black stays black and white stays white, the darks open up
// most, so a dim room reads without the night turning grey. Square roots cost a software
// rasteriser far less than a power. The pass runs only below a render scale of 1, where the
// picture is stretched anyway; at full size the scene's own pixel stage applies the same curve
// as it writes each pixel (kSceneFragment's Bright), which costs a software rasteriser a few
// instructions a pixel instead of a second full-screen pass.
const char* const kScreenFragment = R"(
in vec2 vUv;
out vec4 fragColor;
uniform sampler2D uScene;
uniform int uScaled;
uniform vec4 uCurve;  // weights of x², x, √x, ⁴√x
void main() {
  vec3 c = uScaled != 0 ? texture(uScene, vUv).rgb : texelFetch(uScene, ivec2(gl_FragCoord.xy), 0).rgb;
  vec3 r = sqrt(c);
  fragColor = vec4(c * (c * uCurve.x + uCurve.y) + r * uCurve.z + sqrt(r) * uCurve.w, 1.0);
}
)";

}  // namespace engine::shaders
