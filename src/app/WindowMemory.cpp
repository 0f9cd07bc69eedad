/*
 * Stores the window's size and mode as a small JSON object and merges it into the options for the
 * next window. Load and Save share InRange, so a size that Save accepts also passes Load's check.
 * Choose touches no file: it takes a saved placement, present or not, and lays the command line
 * over it.
 */
#include "app/WindowMemory.h"

#include <fstream>
#include <system_error>

#include <nlohmann/json.hpp>

namespace app {

namespace {

// Both limits are inclusive: 320x240 passes, 319x240 does not.
bool InRange(int w, int h) {
  return w >= WindowMemory::kMinWidth && h >= WindowMemory::kMinHeight &&
         w <= WindowMemory::kMaxSide && h <= WindowMemory::kMaxSide;
}

}  // namespace

std::optional<engine::WindowPlacement> WindowMemory::Load() const {
  if (file_.empty()) return std::nullopt;
  std::ifstream in(file_);
  if (!in) return std::nullopt;
  // With exceptions off, malformed text yields a discarded value, which is_object() rejects.
  const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  if (!j.is_object()) return std::nullopt;
  const auto w = j.find("width");
  const auto h = j.find("height");
  const auto f = j.find("fullscreen");
  if (w == j.end() || h == j.end() || !w->is_number_integer() || !h->is_number_integer())
    return std::nullopt;
  engine::WindowPlacement p;
  p.width = w->get<int>();
  p.height = h->get<int>();
  // Optional, unlike the sizes: a missing or non-boolean value means windowed.
  p.fullscreen = f != j.end() && f->is_boolean() && f->get<bool>();
  if (!InRange(p.width, p.height)) return std::nullopt;
  return p;
}

bool WindowMemory::Save(const engine::WindowPlacement& placement) const {
  if (file_.empty() || !InRange(placement.width, placement.height)) return false;
  const nlohmann::json j = {{"width", placement.width},
                            {"height", placement.height},
                            {"fullscreen", placement.fullscreen}};
  std::filesystem::path temp = file_;
  temp += ".new";
  {
    std::ofstream out(temp, std::ios::trunc);
    if (!out) return false;
    out << j.dump() << "\n";
    if (!out.flush()) return false;
  }
  std::error_code ec;
  // The stream is closed by now, and a failed write has already returned, leaving the old file
  // untouched.
  std::filesystem::rename(temp, file_, ec);
  return !ec;
}

engine::WindowOptions WindowMemory::Choose(engine::WindowOptions base,
                                           const std::optional<engine::WindowPlacement>& saved,
                                           const Options& options) {
  if (saved) {
    base.width = saved->width;
    base.height = saved->height;
    base.fullscreen = saved->fullscreen;
  }
  // An explicit size cancels remembered fullscreen; given both options, fullscreen wins but the
  // size is kept.
  if (options.size) {
    base.width = options.size->first;
    base.height = options.size->second;
    base.fullscreen = false;
  }
  if (options.fullscreen) base.fullscreen = true;
  return base;
}

}  // namespace app
