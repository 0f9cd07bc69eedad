#pragma once

#include <memory>
#include <string>

#include "engine/runtime/Engine.h"

namespace test {

/// An engine on in-memory services with the trace captured, its assets in tests/assets.
/// Destroying it tears everything down, so each test starts clean.
std::unique_ptr<engine::Engine> MakeEngine();

/// The object at `path` ("Root/Child/…") in the active scene, active or not; null when none.
engine::GameObject* FindPath(engine::Engine& e, const std::string& path);

/// Runs `frames` frames of 1/60 s.
void StepFrames(engine::Engine& e, int frames, double dt = 1.0 / 60.0);

}  // namespace test
