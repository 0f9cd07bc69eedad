#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace engine {
class Engine;
}

namespace sdk::analytics {

enum class ProgressionStatus { Start, Complete, Fail };
/// "start", "complete", "fail".
const char* ProgressionStatusName(ProgressionStatus status);

/// Where and as whom events are sent. An empty collector sends nothing (events are still
/// traced and queued). The key and the secret are settings of the build, never logged or
/// traced: the key names the game in every batch, the secret signs each batch's body.
struct AnalyticsSettings {
  std::string collectorUrl;
  std::string gameKey;
  std::string secretKey;
  std::string buildVersion;
};

/// The analytics service of one engine (AnalyticsClient::Of(engine)): design events named by a
/// colon-separated identifier and level progression events.
///
/// Each event is written to the trace as `analytics` (kind "design" with `id`, or kind
/// "progression" with `status`, `p1`, `p2` and `score`), counted, and queued durably
/// (EventQueue, in the file Configure names) with a sequence number that rises across launches.
/// Once initialised and configured with a collector, the queue is sent in order, in batches of
/// up to kBatchSize, as a JSON POST: {"game", "build", "session", "dropped", "events"}, each
/// event with its `seq`, `session` and `ts` (Unix milliseconds). A batch is removed from the
/// queue only when the collector answers 2xx; any other answer or a network error is tried
/// again after 1, 2, 4 … up to 60 s of real time (while offline: once a second). A kill
/// during a send can make the collector see a batch twice, never lose one: it drops what it
/// has by `seq`. The body's HMAC-SHA256 under the secret, in base64, is the `Authorization`
/// header.
class AnalyticsClient {
 public:
  static constexpr size_t kBatchSize = 100;
  static constexpr double kLongestBackoff = 60.0;

  static AnalyticsClient& Of(engine::Engine& engine);
  AnalyticsClient();
  ~AnalyticsClient();

  /// Takes the settings and the queue's file (empty, or no collector: in memory only); events
  /// of this launch queued before are kept, after the stored ones.
  void Configure(AnalyticsSettings settings, const std::filesystem::path& queueFile);
  void Initialize() { initialized_ = true; }
  bool initialized() const { return initialized_; }
  void DesignEvent(std::string_view id);
  void ProgressionEvent(ProgressionStatus status, std::string_view p1, std::string_view p2,
                        int score);
  int sent() const { return sent_; }
  /// Events not yet accepted by the collector.
  size_t queued() const;
  /// Sends what is due and takes the collector's answer; the engine calls it every frame.
  void Poll();

 private:
  void Queue(const std::string& members);

  struct Impl;
  std::unique_ptr<Impl> impl_;
  engine::Engine* engine_ = nullptr;
  bool initialized_ = false;
  int sent_ = 0;
};

}  // namespace sdk::analytics
