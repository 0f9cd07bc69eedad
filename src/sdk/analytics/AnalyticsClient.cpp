/*
 * Counts analytics events and writes them to the engine's trace when tracing is on. Callers get
 * the client through Of, which ties it to the engine whose trace it uses.
 */
#include "sdk/analytics/AnalyticsClient.h"

#include "engine/core/Engine.h"

namespace sdk::analytics {

const char* ProgressionStatusName(ProgressionStatus status) {
  switch (status) {
    case ProgressionStatus::Start: return "start";
    case ProgressionStatus::Complete: return "complete";
    case ProgressionStatus::Fail: return "fail";
  }
  return "start";
}

AnalyticsClient& AnalyticsClient::Of(engine::Engine& engine) {
  AnalyticsClient& c = engine.Singleton<AnalyticsClient>();
  // Set on every call, since the singleton is created without its engine; until then events are
  // only counted.
  c.engine_ = &engine;
  return c;
}

void AnalyticsClient::DesignEvent(std::string_view id) {
  // Counted before the trace check, so sent() is the same with tracing on or off and does not
  // depend on Initialize.
  ++sent_;
  if (engine_ && engine_->trace().enabled()) {
    engine_->trace().Write("analytics", {{"kind", "design"}, {"id", std::string(id)}});
  }
}

void AnalyticsClient::ProgressionEvent(ProgressionStatus status, std::string_view p1,
                                       std::string_view p2, int score) {
  ++sent_;
  if (engine_ && engine_->trace().enabled()) {
    engine_->trace().Write("analytics", {{"kind", "progression"},
                                         {"status", ProgressionStatusName(status)},
                                         {"p1", std::string(p1)},
                                         {"p2", std::string(p2)},
                                         {"score", score}});
  }
}

}  // namespace sdk::analytics
