#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {

class Engine;

/// One web request in flight or finished. Read it from the main thread once `done` is set.
struct WebRequest {
  std::string url;
  bool done = false;
  /// The transfer failed (no connection, a refused or timed-out connection, a bad address, a
  /// scheme other than http and https): no response code.
  bool networkError = false;
  /// The HTTP status of a completed transfer (200, 404, …); 0 after a network error.
  long responseCode = 0;
  std::string body;
  /// What went wrong, for logs and tests; empty on success.
  std::string error;

  /// Completed with status 200.
  bool ok() const { return done && !networkError && responseCode == 200; }
};

/// Plain HTTP(S) GETs on libcurl (in a page: the browser's fetch, docs/browser.md), transferred
/// in the background and completed on the main thread at the start of a frame (a routine waits
/// with `co_await WaitUntil{[r] { return r->done; }}`).
/// Only http and https are fetched, redirects are followed (at most 5), a transfer that takes
/// longer than 30 s fails, and a body is capped at 8 MB. Each completion is written to the trace
/// as `http` (method, url, status). One per engine, made on first use.
class Web {
 public:
  static Web& Of(Engine& engine);
  Web();
  ~Web();
  Web(const Web&) = delete;
  Web& operator=(const Web&) = delete;

  std::shared_ptr<WebRequest> Get(const std::string& url);
  /// Moves transfers on and completes the finished ones; the engine calls it every frame.
  void Poll();
  size_t inFlight() const;

 private:
  /// Marks the request done and writes its `http` trace line (both targets, Web.cpp).
  void Complete(WebRequest& request);

  struct Impl;
  std::unique_ptr<Impl> impl_;
  Engine* engine_ = nullptr;
};

}  // namespace engine
