#include "game/clown/ClownScare.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <glm/glm.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/MathUtil.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Texture.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/clown/ClownCatch.h"
#include "game/core/ComfortSettings.h"

namespace game {

namespace {

/// Above the heads-up display and the touch controls, below the gameplay canvas (its fade to
/// black and its panels cover the scare).
constexpr int kOverlayOrder = 15;
constexpr float kZoomSeconds = 0.14f;
constexpr float kShakeDegrees = 2.4f;
constexpr float kShakeSeconds = 0.9f;
constexpr float kFlashAlpha = 0.85f;
constexpr float kVignette = 0.75f;
constexpr float kGentleVignette = 0.35f;
/// Seconds the vignette stays before it fades out (over one more second).
constexpr float kVignetteHold = 1.6f;

/// Transparent in the middle, dark red-black toward the edges and corners.
std::shared_ptr<engine::Sprite> VignetteSprite() {
  constexpr int kSize = 64;
  auto t = std::make_shared<engine::Texture>(kSize, kSize);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const glm::vec2 p = (glm::vec2(x, y) + 0.5f) / static_cast<float>(kSize) * 2.0f - 1.0f;
      const float edge = glm::smoothstep(0.45f, 1.35f, glm::length(p));
      t->SetPixel(x, y, {0.12f, 0.0f, 0.0f, edge});
    }
  }
  t->wrap = engine::WrapMode::Clamp;
  t->Apply();
  return engine::Sprite::Create(t, {0, 0, kSize, kSize});
}

engine::Image* FullScreenImage(engine::Engine& e, engine::GameObject& parent, const char* name) {
  engine::GameObject* go = e.CreateObject(name, &parent.transform());
  auto* rt = go->AddComponent<engine::RectTransform>();
  rt->anchorMin = {0, 0};
  rt->anchorMax = {1, 1};
  rt->sizeDelta = {0, 0};
  auto* image = go->AddComponent<engine::Image>();
  image->raycastTarget = false;
  return image;
}

}  // namespace

void ClownScare::Reflect(engine::Reflector& r) {
  r.Field("faceLight", faceLight);
  r.Field("lightIntensity", lightIntensity);
  r.Field("zoomFieldOfView", zoomFieldOfView);
  r.Operation("Strike", this, &ClownScare::Strike);
}

void ClownScare::BuildOverlay() {
  engine::Engine& e = engine();
  engine::GameObject* root = e.CreateObject("ClownScareOverlay");
  auto* rt = root->AddComponent<engine::RectTransform>();
  rt->anchorMin = {0, 0};
  rt->anchorMax = {1, 1};
  root->AddComponent<engine::Canvas>()->sortingOrder = kOverlayOrder;
  engine::Image* vignette = FullScreenImage(e, *root, "Vignette");
  vignette->SetSprite(VignetteSprite());
  vignette->color = {1, 1, 1, 0};
  engine::Image* flash = FullScreenImage(e, *root, "Flash");
  flash->color = {1.0f, 0.86f, 0.8f, 0};
  overlay_ = root;
  vignetteImage_ = vignette;
  flashImage_ = flash;
}

void ClownScare::Strike() {
  if (struck_) return;
  struck_ = true;
  reduced_ = ComfortSettings::ReducedMotion();
  struckAt_ = engine().time().time();
  if (engine::GameObject* camera = LevelCamera()) {
    camera_ = camera->GetComponent<engine::Camera>();
    if (camera_) baseFieldOfView_ = camera_->fieldOfView;
  }
  if (faceLight) {
    faceLight->intensity = 0.0f;
    faceLight->SetEnabled(true);
  }
  BuildOverlay();
  if (engine().trace().enabled()) {
    engine().trace().Write("scare", {{"flash", !reduced_},
                                     {"shake", !reduced_},
                                     {"zoom", !reduced_},
                                     {"vignette", reduced_ ? kGentleVignette : kVignette}});
  }
  LateUpdate();
}

void ClownScare::LateUpdate() {
  if (!struck_) return;
  const auto t = static_cast<float>(engine().time().time() - struckAt_);
  if (faceLight) {
    // A hard flare at the strike, then a steady, slightly unsteady glare.
    const float flare = t < 0.1f ? 1.6f : 1.0f;
    faceLight->intensity = lightIntensity * flare * (0.88f + 0.12f * std::sin(t * 31.0f));
  }
  // In at the strike, out again after a moment: a full-screen blend held through the laugh
  // would cost a software rasteriser a fifth of its frame rate.
  vignette_ = (reduced_ ? kGentleVignette : kVignette) *
              glm::smoothstep(0.0f, reduced_ ? 1.0f : 0.25f, t) *
              (1.0f - glm::smoothstep(kVignetteHold, kVignetteHold + 1.0f, t));
  flash_ = reduced_ ? 0.0f : kFlashAlpha * std::exp(-t * 9.0f);
  shake_ = reduced_ || t > kShakeSeconds ? 0.0f : kShakeDegrees * std::exp(-t * 4.5f);
  zoom_ = reduced_ ? 0.0f : glm::smoothstep(0.0f, kZoomSeconds, t);
  if (engine::Camera* camera = camera_.get()) {
    camera->fieldOfView = glm::mix(baseFieldOfView_, zoomFieldOfView, zoom_);
    if (shake_ > 0.0f) {
      // Runs after the catch has aimed the camera this frame; the next aim takes it back.
      const glm::vec3 wobble{shake_ * 0.7f * std::sin(t * 71.0f + 1.3f),
                             shake_ * std::sin(t * 53.0f), shake_ * 0.4f * std::sin(t * 43.0f)};
      engine::Transform& view = camera->transform();
      view.SetRotation(view.rotation() * engine::QuatFromEuler(wobble));
    }
  }
  if (engine::Image* v = vignetteImage_.get()) {
    v->color.a = vignette_;
    if (t > kVignetteHold + 1.0f) v->gameObject().SetActive(false);
  }
  if (engine::Image* f = flashImage_.get()) {
    f->color.a = flash_;
    // Gone for good once faded: a full-screen blend costs a software rasteriser dearly.
    if (flash_ < 0.004f) f->gameObject().SetActive(false);
  }
}

void ClownScare::OnDestroy() {
  if (engine::Camera* camera = camera_.get(); camera && struck_) {
    camera->fieldOfView = baseFieldOfView_;
  }
}

}  // namespace game
