#include "engine/render/RenderShaders.h"

namespace engine::shaders {

// Both stages of a scene program share these: the lights of the draw and how one of them lights
// a point. Falloff is (1 - (d/range)²)², spots fade over the outer quarter of their cone, and a
// little wrap keeps dimly lit shapes readable. The result is linear light.
const char* const kSceneLighting = R"(
uniform int uLit;
uniform int uLightCount;
uniform int uPixelLightCount;  // the first lights of the list, lit per pixel (pixel variant)
uniform vec4 uLightPos[8];     // xyz position, w: 0 directional, 1 point, 2 spot
uniform vec4 uLightDir[8];     // xyz direction the light shines along, w: cos of the cone half angle
uniform vec4 uLightColor[8];   // linear rgb times intensity, w: range
uniform vec3 uEmission;
uniform vec3 uFogColor;
vec3 LightAt(int i, vec3 world, vec3 n) {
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
    if (uLightPos[i].w == 2.0) {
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
// merged static geometry) leaves the first uPixelLightCount lights to the pixel stage, so a
// torch or a lamp draws a round pool however coarse the triangles under it; the vertex stage
// then passes on the rest of the light, linear, with the point, normal, colour and fog.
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
out vec3 vNormal;
out vec3 vLight;  // linear light of the lights left to the vertex stage, ambient included
out vec4 vBase;
out float vFog;
#elif defined(GREASEPAINT_TEXTURED)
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
    for (int i = first; i < uLightCount; ++i) light += LightAt(i, world.xyz, n);
  }
  float fog = uFog.x > 0.5 ? clamp((length(world.xyz - uCamPos) - uFog.y) * uFog.z, 0.0, 1.0)
                           : 0.0;
  vec4 base = uBaseColor * aColor;
#ifdef GREASEPAINT_TEXTURED
  vUv = aUv * uTexST.xy + uTexST.zw;
#endif
#ifdef GREASEPAINT_PIXEL_LIGHTS
  vWorld = world.xyz;
  vNormal = n;
  vLight = light;
  vBase = base;
  vFog = fog;
#else
  vec3 lit = uLit != 0 ? sqrt(light) : vec3(1.0);
#ifdef GREASEPAINT_TEXTURED
  vScale = vec4(min(base.rgb * lit, vec3(1.0)) * (1.0 - fog), base.a);
  vAdd = uEmission * (1.0 - fog) + uFogColor * fog;
#else
  vColor = vec4(mix(min(base.rgb * lit + uEmission, vec3(1.0)), uFogColor, fog), base.a);
#endif
#endif
  gl_Position = uViewProj * world;
}
)";

const char* const kSceneFragment = R"(
out vec4 fragColor;
#ifdef GREASEPAINT_TEXTURED
in vec2 vUv;
uniform sampler2D uTex;
#endif
#ifdef GREASEPAINT_PIXEL_LIGHTS
in vec3 vWorld;
in vec3 vNormal;
in vec3 vLight;
in vec4 vBase;
in float vFog;
void main() {
  vec3 lit = vec3(1.0);
  if (uLit != 0) {
    vec3 light = vLight;
    vec3 n = normalize(vNormal);
    for (int i = 0; i < uPixelLightCount; ++i) light += LightAt(i, vWorld, n);
    lit = sqrt(light);
  }
#ifdef GREASEPAINT_TEXTURED
  vec4 t = texture(uTex, vUv);
  vec3 scale = min(vBase.rgb * lit, vec3(1.0)) * (1.0 - vFog);
  fragColor = vec4(t.rgb * scale + uEmission * (1.0 - vFog) + uFogColor * vFog, t.a * vBase.a);
#else
  fragColor = vec4(mix(min(vBase.rgb * lit + uEmission, vec3(1.0)), uFogColor, vFog), vBase.a);
#endif
}
#elif defined(GREASEPAINT_TEXTURED)
in vec4 vScale;
in vec3 vAdd;
void main() {
  vec4 t = texture(uTex, vUv);
  fragColor = vec4(t.rgb * vScale.rgb + vAdd, t.a * vScale.a);
}
#else
in vec4 vColor;
void main() { fragColor = vColor; }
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

// The brightness curve: each channel to the power 1 / brightness. Black stays black and white
// stays white; the darks open up most, so a dim room reads without the night turning grey.
const char* const kScreenFragment = R"(
in vec2 vUv;
out vec4 fragColor;
uniform sampler2D uScene;
uniform float uInvGamma;
void main() {
  vec3 c = texture(uScene, vUv).rgb;
  fragColor = vec4(pow(max(c, vec3(0.0)), vec3(uInvGamma)), 1.0);
}
)";

}  // namespace engine::shaders
