/*
 * Queues web requests and limits how many run at once, leaving the transfers to each target's
 * Begin and Advance. A request passes from Get or Post through queued_ to Begin, and ends in
 * Complete, which Advance calls during Poll. The caller and the queue share the request, so its
 * result appears in the object Get or Post returned.
 */
#include "engine/net/Web.h"

#include <algorithm>
#include <cctype>

#include "engine/runtime/Engine.h"

// What the desktop's transfers (WebCurl.cpp) and the page's (WebFetch.cpp) share.

namespace engine {

bool IsWebAddress(std::string_view url) {
  const auto starts = [url](std::string_view scheme) {
    return url.size() > scheme.size() &&
           std::equal(scheme.begin(), scheme.end(), url.begin(), [](char a, char b) {
             return a == std::tolower(static_cast<unsigned char>(b));
           });
  };
  return starts("http://") || starts("https://");
}

Web& Web::Of(Engine& engine) {
  Web& web = engine.Singleton<Web>();
  if (!web.engine_) {
    web.engine_ = &engine;
    engine.AddSystem(FramePhase::InputFeed, [&web] { web.Poll(); });
  }
  return web;
}

std::shared_ptr<WebRequest> Web::Get(const std::string& url, size_t maxBody) {
  auto request = std::make_shared<WebRequest>();
  request->url = url;
  request->maxBody = maxBody;
  queued_.push_back(request);
  StartQueued();
  return request;
}

std::shared_ptr<WebRequest> Web::Post(const std::string& url, std::string body,
                                      std::vector<std::string> headers, size_t maxBody) {
  auto request = std::make_shared<WebRequest>();
  request->url = url;
  request->method = "POST";
  request->requestBody = std::move(body);
  request->requestHeaders = std::move(headers);
  request->maxBody = maxBody;
  queued_.push_back(request);
  StartQueued();
  return request;
}

void Web::Poll() {
  // Advance goes first so that the places it frees are refilled in the same frame.
  if (running_ > 0) Advance();
  StartQueued();
}

void Web::StartQueued() {
  while (running_ < kMaxTransfers && !queued_.empty()) {
    std::shared_ptr<WebRequest> next = std::move(queued_.front());
    queued_.pop_front();
    // Counted before Begin because a request that fails to start still holds its place until
    // Advance completes it, and Poll calls Advance only while running_ is above 0.
    ++running_;
    Begin(next);
  }
}

// The caller fills in the result first: `done` tells readers it is ready, and the trace line takes
// its status from it.
void Web::Complete(WebRequest& r) {
  if (running_ > 0) --running_;
  r.done = true;
  if (engine_ && engine_->trace().enabled()) {
    engine_->trace().Write("http",
                           {{"method", r.method}, {"url", r.url}, {"status", r.responseCode}});
  }
}

}  // namespace engine
