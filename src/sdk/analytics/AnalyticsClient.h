#pragma once

#include <string>
#include <string_view>

namespace engine {
class Engine;
}

namespace sdk::analytics {

enum class ProgressionStatus { Start, Complete, Fail };
/// "start", "complete", "fail".
const char* ProgressionStatusName(ProgressionStatus status);

/// The analytics service of one engine (AnalyticsClient::Of(engine)): design events named by a
/// colon-separated identifier and level progression events. Each accepted event is written to
/// the trace as `analytics` (kind "design" with `id`, or kind "progression" with `status`, `p1`,
/// `p2` and `score`) and counted; sending to a collector is not part of this build, so events
/// stay on the device. Events sent before Initialize are kept too (the service queues them).
class AnalyticsClient {
 public:
  static AnalyticsClient& Of(engine::Engine& engine);

  void Initialize() { initialized_ = true; }
  bool initialized() const { return initialized_; }
  void DesignEvent(std::string_view id);
  void ProgressionEvent(ProgressionStatus status, std::string_view p1, std::string_view p2,
                        int score);
  int sent() const { return sent_; }

 private:
  engine::Engine* engine_ = nullptr;
  bool initialized_ = false;
  int sent_ = 0;
};

}  // namespace sdk::analytics
