#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/net/Web.h"
#include "support/LocalHttpServer.h"
#include "support/TestSupport.h"
#include "support/TraceEvents.h"

namespace engine {
namespace {

/// Steps frames until the request is done (at most about 5 s of wall time).
void Await(Engine& e, const std::shared_ptr<WebRequest>& r) {
  for (int i = 0; i < 5000 && !r->done; ++i) {
    test::StepFrames(e, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(r->done) << r->url;
}

/// Whether libcurl is mapped into this process.
bool CurlLoaded() {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    if (line.find("libcurl") != std::string::npos) return true;
  }
  return false;
}

TEST(Web, LibcurlIsLoadedByTheFirstRequestAndServesIt) {
  if (CurlLoaded()) GTEST_SKIP() << "an earlier test in this process loaded libcurl";
  auto e = test::MakeEngine();
  test::LocalHttpServer server;
  server.Set("/a", {200, "first"});
  Web& web = Web::Of(*e);
  test::StepFrames(*e, 3);
  EXPECT_FALSE(CurlLoaded()) << "the engine and its web module come up without libcurl";
  auto r = web.Get(server.Url("/a"));
  EXPECT_TRUE(CurlLoaded());
  Await(*e, r);
  EXPECT_TRUE(r->ok());
  EXPECT_EQ(r->body, "first");
}

TEST(Web, GetsTextToldApartFromHttpAndNetworkErrorsAndTracesEachCompletion) {
  auto e = test::MakeEngine();
  test::LocalHttpServer server;
  server.Set("/list.json", {200, R"([{"id": 1}])"});
  server.Set("/gone", {410, "gone"});
  Web& web = Web::Of(*e);

  auto ok = web.Get(server.Url("/list.json"));
  auto gone = web.Get(server.Url("/gone"));
  auto refused = web.Get("http://127.0.0.1:1/nothing");  // nobody listens there
  auto local = web.Get("file:///etc/hostname");          // not a web address: refused
  for (const auto& r : {ok, gone, refused, local}) Await(*e, r);

  EXPECT_TRUE(ok->ok());
  EXPECT_EQ(ok->body, R"([{"id": 1}])");
  EXPECT_FALSE(gone->ok());
  EXPECT_FALSE(gone->networkError);
  EXPECT_EQ(gone->responseCode, 410);
  EXPECT_TRUE(refused->networkError);
  EXPECT_EQ(refused->responseCode, 0);
  EXPECT_TRUE(local->networkError);
  EXPECT_TRUE(local->body.empty());
  EXPECT_EQ(web.inFlight(), 0u);

  const auto traced = test::CapturedEvents(e->trace(), "http");
  ASSERT_EQ(traced.size(), 4u);
  int statuses = 0;
  for (const auto& t : traced) statuses += t["status"].get<int>();
  EXPECT_EQ(statuses, 200 + 410);
}

// Each request has its own cap on the body: one at the cap arrives whole, one byte more fails
// as a network error with no body kept (a hostile server cannot fill the memory).
TEST(Web, ABodyOverTheRequestsCapFailsAndOneAtTheCapArrivesWhole) {
  auto e = test::MakeEngine();
  test::LocalHttpServer server;
  server.Set("/fits", {200, std::string(1000, 'a')});
  server.Set("/over", {200, std::string(1001, 'a')});
  Web& web = Web::Of(*e);
  auto fits = web.Get(server.Url("/fits"), 1000);
  auto over = web.Get(server.Url("/over"), 1000);
  for (const auto& r : {fits, over}) Await(*e, r);
  EXPECT_TRUE(fits->ok());
  EXPECT_EQ(fits->body.size(), 1000u);
  EXPECT_TRUE(over->networkError);
  EXPECT_TRUE(over->body.empty());
}

// Redirects are followed five times; a sixth is a network error.
TEST(Web, RedirectsAreFollowedFiveTimesAndASixthFails) {
  auto e = test::MakeEngine();
  test::LocalHttpServer server;
  for (int i = 0; i < 6; ++i) {
    server.Set("/r" + std::to_string(i), {302, "", server.Url("/r" + std::to_string(i + 1))});
  }
  server.Set("/r6", {200, "arrived"});
  Web& web = Web::Of(*e);
  auto five = web.Get(server.Url("/r1"));  // r1 … r5, r6: five redirects
  Await(*e, five);
  EXPECT_TRUE(five->ok()) << five->error;
  EXPECT_EQ(five->body, "arrived");
  auto six = web.Get(server.Url("/r0"));
  Await(*e, six);
  EXPECT_TRUE(six->networkError);
}

// Many requests at once run four at a time and all complete; the ones waiting start in order.
TEST(Web, AtMostFourTransfersRunAtOnceAndTheRestWaitTheirTurn) {
  auto e = test::MakeEngine();
  test::LocalHttpServer server;
  server.Set("/a", {200, "x"});
  Web& web = Web::Of(*e);
  std::vector<std::shared_ptr<WebRequest>> requests;
  for (int i = 0; i < 12; ++i) requests.push_back(web.Get(server.Url("/a")));
  EXPECT_EQ(web.running(), Web::kMaxTransfers);
  EXPECT_EQ(web.inFlight(), 12u);
  size_t mostRunning = 0;
  for (int i = 0; i < 5000 && web.inFlight() > 0; ++i) {
    test::StepFrames(*e, 1);
    mostRunning = std::max(mostRunning, web.running());
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_LE(mostRunning, Web::kMaxTransfers);
  for (const auto& r : requests) EXPECT_TRUE(r->ok());
  EXPECT_EQ(server.Hits("/a"), 12);
}

// A server that accepts and never answers fails the transfer at the time-out.
TEST(Web, AServerThatNeverAnswersFailsAtTheTimeOut) {
  auto e = test::MakeEngine();
  test::LocalHttpServer server;
  server.Set("/stall", {200, "late", "", 3000});
  Web& web = Web::Of(*e);
  web.timeoutSeconds = 0.3;
  const auto start = std::chrono::steady_clock::now();
  auto r = web.Get(server.Url("/stall"));
  Await(*e, r);
  const double took =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_TRUE(r->networkError);
  EXPECT_LT(took, 2.5);
}

}  // namespace
}  // namespace engine
