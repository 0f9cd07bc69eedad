/*
 * Sends requests through the web service, mostly to a local server, and checks how each outcome
 * shows in the request and in the trace. A reply with an error status is told apart from a request
 * that got no reply. Frames are stepped until all four requests are done, and only then are the
 * results and the trace read.
 */
#include <chrono>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "engine/services/Web.h"
#include "support/LocalHttpServer.h"
#include "support/TestSupport.h"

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

  const auto traced = e->trace().CapturedEvents("http");
  ASSERT_EQ(traced.size(), 4u);
  int statuses = 0;
  for (const auto& t : traced) statuses += t["status"].get<int>();
  // A sum does not depend on the order in which the requests finish: 200 + 410, and 0 for each of
  // the two without a reply.
  EXPECT_EQ(statuses, 200 + 410);
}

}  // namespace
}  // namespace engine
