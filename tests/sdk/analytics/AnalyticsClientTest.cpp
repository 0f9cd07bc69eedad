// The analytics client against a local collector: a durable queue, batches in order with rising
// sequence numbers, back-off on failures, nothing lost to a kill.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "engine/runtime/Engine.h"
#include "sdk/analytics/AnalyticsClient.h"
#include "sdk/analytics/EventQueue.h"
#include "sdk/analytics/Sha256.h"
#include "support/LocalHttpServer.h"
#include "support/TestSupport.h"

namespace sdk::analytics {
namespace {

namespace fs = std::filesystem;

std::string Hex(const std::array<uint8_t, 32>& d) {
  std::string out;
  char two[3];
  for (uint8_t b : d) {
    std::snprintf(two, sizeof two, "%02x", b);
    out += two;
  }
  return out;
}

TEST(Sha256, KnownDigestsAndSignatures) {
  EXPECT_EQ(Hex(Sha256("")), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Hex(Sha256("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(Hex(Sha256(std::string(1000, 'a'))),
            "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3");
  // RFC 4231, test cases 2 and 6 (a key longer than a block).
  EXPECT_EQ(Hex(HmacSha256("Jefe", "what do ya want for nothing?")),
            "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
  EXPECT_EQ(Hex(HmacSha256(std::string(131, '\xaa'),
                           "Test Using Larger Than Block-Size Key - Hash Key First")),
            "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54");
  const uint8_t bytes[] = {'M', 'a', 'n', 'y'};
  EXPECT_EQ(Base64(bytes, 4), "TWFueQ==");
  EXPECT_EQ(Base64(bytes, 3), "TWFu");
}

class Collector : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("greasepaint_analytics_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  /// A launch of the game: an engine whose client sends to the local collector.
  std::unique_ptr<engine::Engine> Launch(bool online = true) {
    auto e = test::MakeEngine();
    e->services().reachability = online ? engine::NetworkReachability::ReachableViaLocalAreaNetwork
                                        : engine::NetworkReachability::NotReachable;
    AnalyticsClient& c = AnalyticsClient::Of(*e);
    c.Configure({server_.Url("/collect"), "game-key", "s3cret-value", "0.3.0"},
                dir_ / "queue.jsonl");
    c.Initialize();
    return e;
  }
  /// Steps frames for `seconds` of real time, sleeping a little so the collector can answer.
  static void Run(engine::Engine& e, double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      test::StepFrames(e, 1);
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
  }
  /// Steps frames until `done` holds, for at most about 10 s of wall time.
  template <class Done>
  static void RunUntil(engine::Engine& e, Done done) {
    for (int i = 0; i < 10000 && !done(); ++i) {
      test::StepFrames(e, 1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  /// The sequence numbers of every event the collector has been sent, batch by batch.
  std::vector<uint64_t> SentSeqs() {
    std::vector<uint64_t> seqs;
    for (const std::string& body : server_.Bodies("/collect")) {
      const nlohmann::json batch = nlohmann::json::parse(body);
      for (const auto& ev : batch["events"]) seqs.push_back(ev["seq"]);
    }
    return seqs;
  }

  test::LocalHttpServer server_;
  fs::path dir_;
};

// Offline, events wait in the queue, and a launch that ends before going online keeps them;
// the next launch sends them in order with their numbers, tries again after a refusal, and
// removes them only once the collector has accepted them.
TEST_F(Collector, EventsWaitOfflineSurviveALaunchAndGoOutInOrderOnceAccepted) {
  {
    auto offline = Launch(false);
    AnalyticsClient& c = AnalyticsClient::Of(*offline);
    c.DesignEvent("MainMenu:PlayButtonClicked:1");
    c.ProgressionEvent(ProgressionStatus::Start, "GamePlay", "Level", 1);
    c.DesignEvent("LevelStart:levelNumber:1");
    Run(*offline, 3.0);
    EXPECT_EQ(server_.Hits("/collect"), 0);
    EXPECT_EQ(c.queued(), 3u);
  }  // the game is closed (or killed) offline

  server_.Set("/collect", {503, "busy"});
  auto online = Launch(true);
  AnalyticsClient& c = AnalyticsClient::Of(*online);
  const auto when = [&](int hits) {
    RunUntil(*online, [&] { return server_.Hits("/collect") >= hits; });
    return online->time().realtimeSinceStartup();
  };
  const double first = when(1);
  const double second = when(2);  // the first retry waits 1 s, the next 2 s
  server_.Set("/collect", {200, "{}"});
  const double third = when(3);
  EXPECT_GE(second - first, 1.0);
  EXPECT_LT(second - first, 1.5);
  EXPECT_GE(third - second, 2.0);
  EXPECT_LT(third - second, 2.5);
  RunUntil(*online, [&] { return c.queued() == 0; });
  EXPECT_EQ(c.queued(), 0u) << "an accepted batch leaves the queue";
  EXPECT_EQ(server_.Hits("/collect"), 3) << "refused batches were kept and sent again";
  EXPECT_EQ(SentSeqs(), (std::vector<uint64_t>{1, 2, 3, 1, 2, 3, 1, 2, 3}));

  const std::string body = server_.Bodies("/collect").back();
  const nlohmann::json batch = nlohmann::json::parse(body);
  EXPECT_EQ(batch["game"], "game-key");
  EXPECT_EQ(batch["build"], "0.3.0");
  EXPECT_EQ(batch["events"][1]["kind"], "progression");
  EXPECT_EQ(batch["events"][1]["score"], 1);
  EXPECT_EQ(batch["events"][2]["id"], "LevelStart:levelNumber:1");
  const auto signature = HmacSha256("s3cret-value", body);
  EXPECT_NE(server_.Heads("/collect")
                .back()
                .find("Authorization: " + Base64(signature.data(), signature.size())),
            std::string::npos);
  EXPECT_EQ(body.find("s3cret"), std::string::npos) << "the secret never travels";

  c.DesignEvent("Gameplay:QuitGame:1");  // numbers go on where they stopped
  RunUntil(*online, [&] { return server_.Hits("/collect") >= 4; });
  EXPECT_EQ(SentSeqs().back(), 4u);
}

// A launch killed while its batch is with the collector has not removed it: the next launch
// sends the same events with the same numbers, so the collector drops the second copy and
// nothing is lost.
TEST_F(Collector, AKillDuringASendLosesNothingAndRepeatsOnlyNumberedEvents) {
  server_.Set("/collect", {200, "{}", "", 1500});  // the answer comes too late for this launch
  {
    auto first = Launch(true);
    AnalyticsClient& c = AnalyticsClient::Of(*first);
    for (int i = 1; i <= 5; ++i) c.DesignEvent("Level:" + std::to_string(i));
    Run(*first, 0.3);
    EXPECT_EQ(c.queued(), 5u);
  }  // killed with the batch in flight
  server_.Set("/collect", {200, "{}"});
  auto second = Launch(true);
  RunUntil(*second, [&] { return AnalyticsClient::Of(*second).queued() == 0; });
  EXPECT_EQ(AnalyticsClient::Of(*second).queued(), 0u);
  const std::vector<uint64_t> seqs = SentSeqs();
  ASSERT_EQ(seqs.size(), 10u);
  EXPECT_EQ(std::vector<uint64_t>(seqs.begin(), seqs.begin() + 5),
            (std::vector<uint64_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(std::vector<uint64_t>(seqs.begin() + 5, seqs.end()),
            (std::vector<uint64_t>{1, 2, 3, 4, 5}));
  const auto bodies = server_.Bodies("/collect");
  EXPECT_EQ(nlohmann::json::parse(bodies[0])["events"], nlohmann::json::parse(bodies[1])["events"]);
}

// The queue keeps the newest kMaxEvents, says how many it dropped, and a line torn by a kill in
// the middle of an append is dropped on loading with one warning; the rest are kept.
TEST(EventQueueTest, ItIsBoundedAndReadsPastATornLastLine) {
  const fs::path file =
      fs::temp_directory_path() / ("greasepaint_queue_" + std::to_string(::getpid()) + ".jsonl");
  fs::remove(file);
  std::vector<std::string> warnings;
  {
    EventQueue q;
    q.Open(file, [&](const std::string& w) { warnings.push_back(w); });
    for (int i = 0; i < static_cast<int>(EventQueue::kMaxEvents) + 5; ++i)
      q.Push("\"kind\":\"design\",\"id\":\"x\"");
    EXPECT_EQ(q.size(), EventQueue::kMaxEvents);
    EXPECT_EQ(q.dropped(), 5u);
    EXPECT_EQ(q.Front(1)[0].seq, 6u);
  }
  std::ofstream(file, std::ios::app) << "{\"seq\":2006,\"kind\":\"des";  // a kill mid-append
  EventQueue again;
  again.Open(file, [&](const std::string& w) { warnings.push_back(w); });
  EXPECT_EQ(again.size(), EventQueue::kMaxEvents);
  EXPECT_EQ(again.dropped(), 5u);
  EXPECT_EQ(again.nextSeq(), 2006u);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("unreadable line"), std::string::npos);
  again.Accept(1000);
  EXPECT_EQ(again.Front(1)[0].seq, 1001u);
  EXPECT_EQ(again.dropped(), 0u);
  fs::remove(file);
}

}  // namespace
}  // namespace sdk::analytics
