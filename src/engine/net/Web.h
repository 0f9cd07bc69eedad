#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Engine;

/// One web request in flight or finished. Read it from the main thread once `done` is set.
struct WebRequest {
  std::string url;
  std::string method = "GET";  ///< "GET" or "POST"
  /// What a POST sends, and its extra header lines ("Name: value").
  std::string requestBody;
  std::vector<std::string> requestHeaders;
  bool done = false;
  /// The transfer failed (no connection, a refused or timed-out connection, a bad address, a
  /// scheme other than http and https): no response code.
  bool networkError = false;
  /// The HTTP status of a completed transfer (200, 404, …); 0 after a network error.
  long responseCode = 0;
  std::string body;
  /// The largest body taken; a longer one fails the transfer as a network error.
  size_t maxBody = 0;
  /// What went wrong, for logs and tests; empty on success.
  std::string error;

  /// Completed with status 200.
  bool ok() const { return done && !networkError && responseCode == 200; }
};

/// Whether `url` starts with http:// or https:// (in any case): the only addresses fetched.
bool IsWebAddress(std::string_view url);

/// Plain HTTP(S) GETs and POSTs on libcurl (in a page: the browser's fetch, docs/browser.md),
/// transferred in the background and completed on the main thread at the start of a frame (a
/// routine waits with `co_await WaitUntil{[r] { return r->done; }}`). Only http and https are
/// fetched, redirects are followed (at most 5), a transfer fails after 30 s (10 s to connect), and
/// a body is capped per request (8 MiB unless the caller asks for less). At most kMaxTransfers run
/// at once; later requests wait their turn in order. Each completion is written to the trace as
/// `http` (method, url, status). One per engine, made on first use.
class Web {
 public:
  static constexpr size_t kDefaultMaxBody = size_t{8} << 20;
  static constexpr size_t kMaxTransfers = 4;

  /// A transfer fails after this long, and after connectTimeoutSeconds without a connection
  /// (the browser has no separate connect time-out). Tests shorten them.
  double timeoutSeconds = 30.0;
  double connectTimeoutSeconds = 10.0;

  static Web& Of(Engine& engine);
  Web();
  ~Web();
  Web(const Web&) = delete;
  Web& operator=(const Web&) = delete;

  /// Starts (or queues) a GET whose body may be at most `maxBody` bytes.
  std::shared_ptr<WebRequest> Get(const std::string& url, size_t maxBody = kDefaultMaxBody);
  /// Starts (or queues) a POST of `body` with extra header lines ("Content-Type: …"); the
  /// answer's body may be at most `maxBody` bytes.
  std::shared_ptr<WebRequest> Post(const std::string& url, std::string body,
                                   std::vector<std::string> headers, size_t maxBody = 64 << 10);
  /// Moves transfers on, completes the finished ones and starts queued ones; the engine calls
  /// it every frame.
  void Poll();
  /// Requests not yet done: running and queued.
  size_t inFlight() const { return running_ + queued_.size(); }
  /// Transfers running now (at most kMaxTransfers).
  size_t running() const { return running_; }

 private:
  // Each target's transfers (WebCurl.cpp on the desktop, WebFetch.cpp in a page).
  void Begin(const std::shared_ptr<WebRequest>& request);
  void Advance();
  // Shared (Web.cpp).
  /// Marks the request done and writes its `http` trace line; frees its transfer's place.
  void Complete(WebRequest& request);
  void StartQueued();

  struct Impl;
  std::unique_ptr<Impl> impl_;
  Engine* engine_ = nullptr;
  std::deque<std::shared_ptr<WebRequest>> queued_;
  size_t running_ = 0;
};

}  // namespace engine
