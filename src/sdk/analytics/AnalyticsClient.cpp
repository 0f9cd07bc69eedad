/*
 * Turns game events into JSON text, stores them in an EventQueue and posts them to the collector
 * in signed batches. DesignEvent and ProgressionEvent count, trace and queue an event whatever the
 * state of the network. Sending happens apart from that in Poll, which Of hooks into the engine's
 * frame and which has one request in flight at a time. A failed send leaves the batch queued and
 * only moves the time of the next try. Configure and Initialize must both have run before Poll
 * sends.
 */
#include "sdk/analytics/AnalyticsClient.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>

#include <nlohmann/json.hpp>

#include "engine/net/Web.h"
#include "engine/runtime/Engine.h"
#include "sdk/analytics/EventQueue.h"
#include "sdk/analytics/Sha256.h"

namespace sdk::analytics {

namespace {

/// A fresh identity for this launch (not a game draw: it never touches the seeded source).
std::string NewSessionId() {
  std::random_device device;
  // Four 32-bit values of 8 hex digits each make 32 characters, plus the closing zero.
  char text[33];
  std::snprintf(text, sizeof text, "%08x%08x%08x%08x", device(), device(), device(), device());
  return text;
}

}  // namespace

struct AnalyticsClient::Impl {
  AnalyticsSettings settings;
  EventQueue queue;
  std::string session = NewSessionId();
  std::shared_ptr<engine::WebRequest> sending;
  uint64_t sendingThrough = 0;  // the last seq of the batch in flight
  double nextTry = 0.0;         // real time of the next send
  double backoff = 0.0;
  std::string lastProblem;
  bool systemAdded = false;
};

const char* ProgressionStatusName(ProgressionStatus status) {
  switch (status) {
    case ProgressionStatus::Start: return "start";
    case ProgressionStatus::Complete: return "complete";
    case ProgressionStatus::Fail: return "fail";
  }
  return "start";
}

AnalyticsClient::AnalyticsClient() : impl_(std::make_unique<Impl>()) {}
AnalyticsClient::~AnalyticsClient() = default;

AnalyticsClient& AnalyticsClient::Of(engine::Engine& engine) {
  AnalyticsClient& c = engine.Singleton<AnalyticsClient>();
  c.engine_ = &engine;
  // Of may be called many times; the flag keeps Poll at one run per frame.
  if (!c.impl_->systemAdded) {
    c.impl_->systemAdded = true;
    engine.AddSystem(engine::FramePhase::InputFeed, [&c] { c.Poll(); });
  }
  return c;
}

void AnalyticsClient::Configure(AnalyticsSettings settings,
                                const std::filesystem::path& queueFile) {
  impl_->settings = std::move(settings);
  // Copied out first because Open clears the queue and restarts its numbering from the file.
  std::vector<EventQueue::Event> earlier = impl_->queue.Front(EventQueue::kMaxEvents);
  engine::Engine* e = engine_;
  // Without a collector nothing will ever take the events: keep them in memory only.
  const std::filesystem::path file =
      impl_->settings.collectorUrl.empty() ? std::filesystem::path() : queueFile;
  impl_->queue.Open(file, [e](const std::string& line) {
    if (e) e->log().Warning(line);
  });
  // Events of this launch from before the queue had its file follow the stored ones.
  for (const EventQueue::Event& ev : earlier) {
    // The old number is dropped since Push gives a new one, and the braces are cut because Push
    // adds its own: {"seq":1,"kind":"design"} becomes "kind":"design" and is stored as 41 if that
    // is the file's next number.
    nlohmann::json j = nlohmann::json::parse(ev.json);
    j.erase("seq");
    const std::string members = j.dump();
    impl_->queue.Push(members.substr(1, members.size() - 2));
  }
}

size_t AnalyticsClient::queued() const {
  return impl_->queue.size();
}

// `members` is a run of JSON pairs without braces; Push wraps it and puts seq in front.
void AnalyticsClient::Queue(const std::string& members) {
  const auto now = engine_ ? engine_->services().clock->NowUtc() : std::chrono::system_clock::now();
  const long long ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  impl_->queue.Push("\"session\":" + nlohmann::json(impl_->session).dump() +
                    ",\"ts\":" + std::to_string(ms) + "," + members);
}

void AnalyticsClient::DesignEvent(std::string_view id) {
  // Counts events made, not events delivered.
  ++sent_;
  if (engine_ && engine_->trace().enabled()) {
    engine_->trace().Write("analytics", {{"kind", "design"}, {"id", std::string(id)}});
  }
  // The id must be valid UTF-8, since dump throws on other bytes.
  Queue("\"kind\":\"design\",\"id\":" + nlohmann::json(std::string(id)).dump());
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
  Queue("\"kind\":\"progression\",\"status\":\"" + std::string(ProgressionStatusName(status)) +
        "\",\"p1\":" + nlohmann::json(std::string(p1)).dump() + ",\"p2\":" +
        nlohmann::json(std::string(p2)).dump() + ",\"score\":" + std::to_string(score));
}

void AnalyticsClient::Poll() {
  Impl& m = *impl_;
  if (!engine_ || !initialized_ || m.settings.collectorUrl.empty()) return;
  const double now = engine_->time().realtimeSinceStartup();
  if (m.sending) {
    // Waiting here keeps batches in order: the next one is not built until this one is answered.
    if (!m.sending->done) return;
    const long status = m.sending->responseCode;
    if (!m.sending->networkError && status >= 200 && status < 300) {
      // Removal goes by number, not by count: with 1 to 100 in flight, an event 101 queued
      // meanwhile stays.
      m.queue.Accept(m.sendingThrough);
      m.backoff = 0.0;
      // With nextTry at now, the code below can send the next batch in this same call.
      m.nextTry = now;
      m.lastProblem.clear();
    } else {
      // From 0 the waits run 1, 2, 4, 8, 16, 32 and then 60, as 64 is capped.
      m.backoff = std::min(m.backoff > 0.0 ? m.backoff * 2.0 : 1.0, kLongestBackoff);
      m.nextTry = now + m.backoff;
      const std::string problem =
          m.sending->networkError ? "no answer" : "answer " + std::to_string(status);
      // A repeated reason is not logged again, so an outage with one cause gives one line.
      if (problem != m.lastProblem) {
        m.lastProblem = problem;
        engine_->log().Warning("analytics: the collector gave " + problem + "; " +
                               std::to_string(m.queue.size()) +
                               " events wait and are sent again later");
      }
    }
    m.sending.reset();
  }
  if (m.queue.empty() || now + 1e-9 < m.nextTry) return;
  if (engine_->internetReachability() == engine::NetworkReachability::NotReachable) {
    // Being offline leaves backoff alone, as no request was made that could fail.
    m.nextTry = now + 1.0;
    return;
  }
  const std::vector<EventQueue::Event> batch = m.queue.Front(kBatchSize);
  std::string events = "[";
  for (const EventQueue::Event& e : batch) events += (events.size() > 1 ? "," : "") + e.json;
  events += "]";
  const std::string body = "{\"game\":" + nlohmann::json(m.settings.gameKey).dump() +
                           ",\"build\":" + nlohmann::json(m.settings.buildVersion).dump() +
                           ",\"session\":" + nlohmann::json(m.session).dump() +
                           ",\"dropped\":" + std::to_string(m.queue.dropped()) +
                           ",\"events\":" + events + "}";
  // The signature covers the exact bytes of body, so body must be posted unchanged after this.
  const auto signature = HmacSha256(m.settings.secretKey, body);
  m.sendingThrough = batch.back().seq;
  m.sending = engine::Web::Of(*engine_).Post(
      m.settings.collectorUrl, body,
      {"Content-Type: application/json",
       "Authorization: " + Base64(signature.data(), signature.size())});
}

}  // namespace sdk::analytics
