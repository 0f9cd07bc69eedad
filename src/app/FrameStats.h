#pragma once

#include <chrono>
#include <deque>
#include <limits>
#include <string>

namespace engine {
class Engine;
class RenderSystem;
}  // namespace engine

namespace app {

/// The frame rate a windowed run reached, for its last log line: the mean, and the slowest
/// window of one second (where a player feels a hitch).
class FrameRate {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  void Add(TimePoint now);
  /// "frame rate: 59.8 fps mean over 12.0 s, 57 frames in the slowest second"; empty for a
  /// run under two frames.
  std::string Summary() const;

 private:
  long long frames_ = 0;
  TimePoint first_{};
  TimePoint last_{};
  std::deque<TimePoint> recent_;  // the frames of the last second
  int slowest_ = std::numeric_limits<int>::max();
};

/// What the frames of one second of a windowed run cost: the rate, the mean and the slowest
/// frame time, and per frame on average the draws, triangles and objects the occlusion test
/// skipped.
struct FrameFigures {
  double fps = 0.0;
  double frameMs = 0.0;
  double frameMsMax = 0.0;
  double draws = 0.0;
  double triangles = 0.0;
  double occluded = 0.0;
};

/// The game measuring itself in a window: once a second of real time it writes a `stats` trace
/// line with that second's FrameFigures (when the trace is on), and F3 shows or hides an
/// overlay with the same figures in the top-right corner, drawn over everything. After every
/// scene load it also writes one `load_frames` line with the slowest frame of the first second
/// that shows the new scene (the frame that loaded it left out). One per engine (Of), fed by
/// the session after every presented frame.
class FrameStats {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  /// The engine's statistics, drawing the overlay after the interface from then on; `renderer`
  /// gives each frame's draw figures.
  static FrameStats& Of(engine::Engine& e, const engine::RenderSystem* renderer);

  /// After a frame was presented at `now`.
  void Frame(TimePoint now);
  bool overlayShown() const { return shown_; }
  /// The last full second's figures (all zero before the first).
  const FrameFigures& last() const { return last_; }
  /// The overlay's text: "60 fps  16.7 ms (max 18.2)" and "112 draws  21.4k tris  35 occluded".
  static std::string Describe(const FrameFigures& f);

 private:
  void Close(TimePoint now);
  void Draw() const;
  /// Follows the frames of the first second after a scene load; `ms` is the frame that began
  /// at the previous call and ended at `now` (negative at the first call).
  void AfterLoad(TimePoint now, double ms);

  engine::Engine* engine_ = nullptr;
  const engine::RenderSystem* renderer_ = nullptr;
  bool installed_ = false;
  bool shown_ = false;
  TimePoint start_{};
  TimePoint previous_{};
  int frames_ = 0;
  double frameMsSum_ = 0.0;
  double frameMsMax_ = 0.0;
  double draws_ = 0.0;
  double triangles_ = 0.0;
  double occluded_ = 0.0;
  FrameFigures last_;
  /// After a scene load: 0 not watching, 1 and 2 the loading frame is still to end, 3 watching.
  int afterLoad_ = 0;
  TimePoint afterLoadStart_{};
  int afterLoadFrames_ = 0;
  double afterLoadFirstMs_ = 0.0;
  double afterLoadMaxMs_ = 0.0;
};

}  // namespace app
