/*
 * Turns a camera's transform, lens and viewport settings into view and projection matrices, and
 * converts points between screen pixels and the world. The conversions share those matrices and
 * one pixel rectangle, so they agree with each other. Nothing is cached: each call reads the
 * current fields, transform and screen size. Enabling and disabling the camera enters it in the
 * renderer's camera list and takes it out again.
 */
#include "engine/render/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/RenderRegistry.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Reflect.h"

namespace engine {

template <>
struct EnumTraits<CameraClear> {
  static constexpr const char* name = "CameraClear";
  // The numbers must follow the order of the CameraClear enumerators in the header.
  static constexpr EnumValue values[] = {{"SolidColor", 0}, {"DepthOnly", 1}, {"Nothing", 2}};
};

namespace {
struct ViewportRect {
  glm::vec2 origin;
  glm::vec2 size;
};

ViewportRect PixelRect(const Camera& c) {
  const Screen& s = c.engine().screen();
  const glm::vec2 screen(static_cast<float>(s.width), static_cast<float>(s.height));
  // On a 1280 × 720 screen a viewport of (0.5, 0, 0.5, 1) gives origin (640, 0) and size (640,
  // 720). The floor of one pixel keeps the divisions by this size finite for an empty viewport.
  return {glm::vec2(c.viewport.x, c.viewport.y) * screen,
          glm::max(glm::vec2(c.viewport.z, c.viewport.w) * screen, glm::vec2(1.0f))};
}
}  // namespace

Camera* Camera::main() {
  Engine* e = Engine::TryCurrent();
  if (!e) return nullptr;
  for (GameObject* go : e->FindGameObjectsWithTag("MainCamera")) {
    if (!go->activeInHierarchy()) continue;
    for (Camera* c : go->GetComponents<Camera>()) {
      if (c->enabled()) return c;
    }
  }
  return nullptr;
}

glm::mat4 Camera::worldToCameraMatrix() const {
  // Camera space follows GL's habit (looking down −z): mirroring z turns the world's
  // "+z forward, +x right" into it, so +x shows on the right of the screen.
  const Transform& t = transform();
  // Built from position and rotation alone, so the object's scale does not reach the view.
  const glm::mat4 rigid =
      glm::translate(glm::mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
  return glm::scale(glm::mat4(1.0f), glm::vec3(1, 1, -1)) * glm::inverse(rigid);
}

glm::mat4 Camera::projectionMatrix() const {
  const glm::vec2 size = pixelSize();
  const float aspect = size.x / size.y;
  // The near plane stays above zero and the far plane beyond it; equal planes would divide by zero
  // in the projection.
  const float n = std::max(nearClipPlane, 1e-4f);
  const float f = std::max(farClipPlane, n + 1e-3f);
  if (orthographic) {
    const float h = orthographicSize;
    return glm::ortho(-h * aspect, h * aspect, -h, h, n, f);
  }
  return glm::perspective(glm::radians(glm::clamp(fieldOfView, 1e-2f, 179.0f)), aspect, n, f);
}

glm::vec2 Camera::pixelSize() const {
  return PixelRect(*this).size;
}

Ray Camera::ScreenPointToRay(const glm::vec2& screen) const {
  const ViewportRect r = PixelRect(*this);
  const glm::vec2 ndc = (screen - r.origin) / r.size * 2.0f - 1.0f;
  const glm::mat4 inv = glm::inverse(projectionMatrix() * worldToCameraMatrix());
  // The pixel is unprojected on the near (−1) and far (+1) planes; the ray starts on the near
  // plane, not at the eye.
  glm::vec4 a = inv * glm::vec4(ndc, -1.0f, 1.0f);
  glm::vec4 b = inv * glm::vec4(ndc, 1.0f, 1.0f);
  a /= a.w;
  b /= b.w;
  Ray ray;
  ray.origin = glm::vec3(a);
  ray.direction = glm::normalize(glm::vec3(b - a));
  return ray;
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
  const Ray ray = ScreenPointToRay(glm::vec2(screen));
  const glm::vec3 eye = transform().position();
  const glm::vec3 fwd = transform().forward();
  const float along = glm::dot(ray.direction, fwd);
  if (std::abs(along) < 1e-8f) return ray.origin;
  // The wanted z is a depth along the camera's forward axis, not a length along the ray. For z =
  // 10, a near plane at 0.1 and along = 0.8, t = (10 − 0.1) / 0.8 = 12.375.
  const float t = (screen.z - glm::dot(ray.origin - eye, fwd)) / along;
  return ray.GetPoint(t);
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
  const ViewportRect r = PixelRect(*this);
  const glm::vec4 clip = projectionMatrix() * worldToCameraMatrix() * glm::vec4(world, 1.0f);
  // Keeps the divide finite for a point level with the eye. Behind a perspective camera w is
  // negative and x and y come out mirrored, so callers must check that the returned z is positive.
  const float w = std::abs(clip.w) < 1e-12f ? 1e-12f : clip.w;
  const glm::vec2 ndc = glm::vec2(clip) / w;
  const glm::vec2 px = r.origin + (ndc * 0.5f + 0.5f) * r.size;
  return {px, glm::dot(world - transform().position(), transform().forward())};
}

void Camera::OnEnable() {
  RenderRegistry::Of(engine()).Add(RenderRegistry::kCameras, *this, listing_);
}

void Camera::OnDisable() {
  listing_.Leave();
}

void Camera::Reflect(Reflector& r) {
  r.Field("fieldOfView", fieldOfView);
  r.Field("nearClipPlane", nearClipPlane);
  r.Field("farClipPlane", farClipPlane);
  r.Field("orthographic", orthographic);
  r.Field("orthographicSize", orthographicSize);
  r.Field("depth", depth);
  r.Field("clearFlags", clearFlags);
  r.Field("backgroundColor", backgroundColor);
  r.Field("viewport", viewport);
}

}  // namespace engine
