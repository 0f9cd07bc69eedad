#include <algorithm>
#include <cstring>

#include <emscripten/fetch.h>

#include "engine/net/Web.h"

// Web requests in a page: the browser's own fetch (emscripten's Fetch API over XMLHttpRequest).
// The browser calls back between frames on the main thread; completions are handed to the game
// in Poll, at the start of a frame, exactly as the desktop's libcurl transfers are.

namespace engine {

struct Web::Impl {
  struct Transfer {
    emscripten_fetch_t* fetch = nullptr;  // null once it failed before starting
    std::shared_ptr<WebRequest> request;
    bool finished = false;
    bool tooBig = false;
    std::vector<std::string> headerText;
    std::vector<const char*> headerPointers;
  };
  // Held by pointer: the browser's callbacks keep the address of their transfer.
  std::vector<std::unique_ptr<Transfer>> transfers;

  static void OnDone(emscripten_fetch_t* fetch) {
    static_cast<Transfer*>(fetch->userData)->finished = true;
  }
  static void OnProgress(emscripten_fetch_t* fetch) {
    auto* t = static_cast<Transfer*>(fetch->userData);
    // The announced size where the server gives one, else what has arrived so far.
    const size_t cap = t->request->maxBody;
    if (fetch->totalBytes > cap || fetch->dataOffset + fetch->numBytes > cap) {
      t->tooBig = true;
      t->finished = true;
    }
  }
};

Web::Web() : impl_(std::make_unique<Impl>()) {}

Web::~Web() {
  for (auto& t : impl_->transfers) {
    if (t->fetch) emscripten_fetch_close(t->fetch);  // aborts one still in flight
  }
}

void Web::Begin(const std::shared_ptr<WebRequest>& request) {
  const std::string& url = request->url;
  auto transfer = std::make_unique<Impl::Transfer>();
  transfer->request = request;
  if (!IsWebAddress(url)) {
    transfer->finished = true;  // refused at once, reported at the next poll like any failure
  } else {
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, request->method == "POST" ? "POST" : "GET");
    // Name/value pairs, null-terminated, alive until the fetch ends (held by the transfer).
    for (const std::string& h : request->requestHeaders) {
      const size_t colon = h.find(':');
      if (colon == std::string::npos) continue;
      transfer->headerText.push_back(h.substr(0, colon));
      const size_t value = h.find_first_not_of(' ', colon + 1);
      transfer->headerText.push_back(value == std::string::npos ? std::string() : h.substr(value));
    }
    for (const std::string& part : transfer->headerText)
      transfer->headerPointers.push_back(part.c_str());
    transfer->headerPointers.push_back(nullptr);
    attr.requestHeaders = transfer->headerPointers.data();
    if (request->method == "POST") {
      attr.requestData = request->requestBody.data();
      attr.requestDataSize = request->requestBody.size();
    }
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = static_cast<unsigned>(timeoutSeconds * 1000.0);
    attr.userData = transfer.get();
    attr.onsuccess = &Impl::OnDone;
    attr.onerror = &Impl::OnDone;
    attr.onprogress = &Impl::OnProgress;
    transfer->fetch = emscripten_fetch(&attr, url.c_str());
    if (!transfer->fetch) transfer->finished = true;
  }
  impl_->transfers.push_back(std::move(transfer));
}

void Web::Advance() {
  auto& transfers = impl_->transfers;
  for (auto it = transfers.begin(); it != transfers.end();) {
    Impl::Transfer& t = **it;
    if (!t.finished) {
      ++it;
      continue;
    }
    WebRequest& r = *t.request;
    // The browser reports a refused connection, a timeout, a blocked cross-origin read or mixed
    // content alike: status 0 and nothing else to tell them apart.
    const unsigned short status = t.fetch ? t.fetch->status : 0;
    if (!t.fetch) {
      r.networkError = true;
      r.error = IsWebAddress(r.url) ? "the browser refused the request" : "Unsupported protocol";
    } else if (t.tooBig) {
      r.networkError = true;
      r.error = "the response is larger than " + std::to_string(r.maxBody) + " bytes";
    } else if (status == 0) {
      r.networkError = true;
      r.error = "the browser could not complete the request (network, timeout or CORS)";
    } else {
      r.responseCode = status;
      r.body.assign(t.fetch->data, static_cast<size_t>(t.fetch->numBytes));
    }
    if (r.networkError) {
      r.responseCode = 0;
      r.body.clear();
    }
    Complete(r);
    if (t.fetch) emscripten_fetch_close(t.fetch);
    it = transfers.erase(it);
  }
}

}  // namespace engine
