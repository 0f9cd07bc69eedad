#include "engine/render/RenderShaders.h"

namespace engine::shaders {

// Lighting and fog are worked out per vertex (static geometry is split finely enough when it is
// merged) so a frame stays cheap on software rasterisers. Colours arrive as seen on screen;
// light adds up in linear light (square and square root: an sRGB-like curve), and since
// sqrt(albedo² × light) = albedo × sqrt(light) the pixel stage only multiplies.
const char* const kSceneVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMatrix;
uniform vec4 uTexST;
uniform vec3 uAmbient;
uniform int uLit;
uniform int uLightCount;
uniform vec4 uLightPos[8];    // xyz position, w: 0 directional, 1 point, 2 spot
uniform vec4 uLightDir[8];    // xyz direction the light shines along, w: cos of the cone half angle
uniform vec4 uLightColor[8];  // linear rgb times intensity, w: range
uniform vec3 uCamPos;
uniform vec4 uFog;            // x: on, y: start, z: 1 / (end - start)
out vec2 vUv;
out vec4 vColor;
out vec3 vLight;
out float vFog;
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vUv = aUv * uTexST.xy + uTexST.zw;
  vColor = aColor;
  vLight = vec3(1.0);
  if (uLit != 0) {
    vec3 n = normalize(uNormalMatrix * aNormal);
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
    vLight = sqrt(light);
  }
  vFog = uFog.x > 0.5 ? clamp((length(world.xyz - uCamPos) - uFog.y) * uFog.z, 0.0, 1.0) : 0.0;
  gl_Position = uViewProj * world;
}
)";

const char* const kSceneFragment = R"(
in vec2 vUv;
in vec4 vColor;
in vec3 vLight;
in float vFog;
out vec4 fragColor;
uniform sampler2D uTex;
uniform vec4 uBaseColor;
uniform vec3 uEmission;
uniform vec3 uFogColor;
void main() {
  vec4 base = uBaseColor * vColor * texture(uTex, vUv);
  vec3 color = min(base.rgb * vLight + uEmission, vec3(1.0));
  fragColor = vec4(mix(color, uFogColor, vFog), base.a);
}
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
