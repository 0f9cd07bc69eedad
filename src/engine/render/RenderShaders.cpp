#include "engine/render/RenderShaders.h"

namespace engine::shaders {

// Lighting, fog and the material's colour are all worked out per vertex (static geometry is
// split finely enough when it is merged), so the pixel stage of a software rasteriser does as
// little as it can: one multiply-add with the texture, or nothing at all without one. Colours
// arrive as seen on screen; light adds up in linear light (square and square root: an sRGB-like
// curve), and since sqrt(albedo² × light) = albedo × sqrt(light) the colour is albedo × vLight.
// The vertex stage is shared; GREASEPAINT_TEXTURED picks the textured variant.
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
uniform vec3 uEmission;
uniform vec3 uAmbient;
uniform int uLit;
uniform int uLightCount;
uniform vec4 uLightPos[8];    // xyz position, w: 0 directional, 1 point, 2 spot
uniform vec4 uLightDir[8];    // xyz direction the light shines along, w: cos of the cone half angle
uniform vec4 uLightColor[8];  // linear rgb times intensity, w: range
uniform vec3 uCamPos;
uniform vec4 uFog;            // x: on, y: start, z: 1 / (end - start)
uniform vec3 uFogColor;
uniform int uSkinned;           // 1: each vertex follows uBones[aBone] instead of uModel
uniform mat4 uBones[24];
uniform mat3 uBoneNormals[24];  // inverse transposes of uBones
#ifdef GREASEPAINT_TEXTURED
out vec2 vUv;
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
  vec3 lit = vec3(1.0);
  if (uLit != 0) {
    vec3 n = normalize(normalMatrix * aNormal);
    vec3 light = uAmbient;
    for (int i = 0; i < uLightCount; ++i) {
      vec3 l;
      float att = 1.0;
      if (uLightPos[i].w == 0.0) {
        l = -uLightDir[i].xyz;
      } else {
        vec3 toLight = uLightPos[i].xyz - world.xyz;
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
      // A little wrap keeps dimly lit shapes readable.
      float ndl = clamp((dot(n, l) + 0.2) / 1.2, 0.0, 1.0);
      light += uLightColor[i].rgb * (ndl * att);
    }
    lit = sqrt(light);
  }
  float fog = uFog.x > 0.5 ? clamp((length(world.xyz - uCamPos) - uFog.y) * uFog.z, 0.0, 1.0)
                           : 0.0;
  vec4 base = uBaseColor * aColor;
#ifdef GREASEPAINT_TEXTURED
  vUv = aUv * uTexST.xy + uTexST.zw;
  vScale = vec4(min(base.rgb * lit, vec3(1.0)) * (1.0 - fog), base.a);
  vAdd = uEmission * (1.0 - fog) + uFogColor * fog;
#else
  vColor = vec4(mix(min(base.rgb * lit + uEmission, vec3(1.0)), uFogColor, fog), base.a);
#endif
  gl_Position = uViewProj * world;
}
)";

const char* const kSceneFragment = R"(
out vec4 fragColor;
#ifdef GREASEPAINT_TEXTURED
in vec2 vUv;
in vec4 vScale;
in vec3 vAdd;
uniform sampler2D uTex;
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

}  // namespace engine::shaders
