#include <algorithm>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <SDL.h>
#include <curl/curl.h>

#include "engine/net/Web.h"

// libcurl is loaded on the first request, not linked: it and the libraries it needs (TLS,
// HTTP/2, IDN, Kerberos, LDAP: 28 in all) cost the launch their loading and their pages, and
// most sessions send nothing before the title is up. Its headers give the types and names; the
// entry points come from the shared library (the package depends on libcurl4).

namespace engine {

namespace {

constexpr long kMaxRedirects = 5;

/// libcurl's entry points, from the shared library (loaded once, kept for the process).
struct Curl {
  CURLcode (*global_init)(long);
  CURLM* (*multi_init)();
  CURLMcode (*multi_cleanup)(CURLM*);
  CURLMcode (*multi_add_handle)(CURLM*, CURL*);
  CURLMcode (*multi_remove_handle)(CURLM*, CURL*);
  CURLMcode (*multi_perform)(CURLM*, int*);
  CURLMsg* (*multi_info_read)(CURLM*, int*);
  CURL* (*easy_init)();
  CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
  CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
  void (*easy_cleanup)(CURL*);
  const char* (*easy_strerror)(CURLcode);
  curl_slist* (*slist_append)(curl_slist*, const char*);
  void (*slist_free_all)(curl_slist*);

  /// The library, loaded and initialised on the first call; null when it cannot be (`error`
  /// says why, the same every call).
  static const Curl* Get(std::string* error);
};

const Curl* Curl::Get(std::string* error) {
  static Curl curl{};
  static const Curl* loaded = nullptr;
  static std::string why;
  static std::once_flag once;
  std::call_once(once, [] {
    void* lib = SDL_LoadObject("libcurl.so.4");
    if (!lib) {
      why = std::string("libcurl is not available: ") + SDL_GetError();
      return;
    }
    bool all = true;
    const auto take = [&](auto& entry, const char* name) {
      void* f = SDL_LoadFunction(lib, name);
      all = all && f;
      entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(f);
    };
    take(curl.global_init, "curl_global_init");
    take(curl.multi_init, "curl_multi_init");
    take(curl.multi_cleanup, "curl_multi_cleanup");
    take(curl.multi_add_handle, "curl_multi_add_handle");
    take(curl.multi_remove_handle, "curl_multi_remove_handle");
    take(curl.multi_perform, "curl_multi_perform");
    take(curl.multi_info_read, "curl_multi_info_read");
    take(curl.easy_init, "curl_easy_init");
    take(curl.easy_setopt, "curl_easy_setopt");
    take(curl.easy_getinfo, "curl_easy_getinfo");
    take(curl.easy_cleanup, "curl_easy_cleanup");
    take(curl.easy_strerror, "curl_easy_strerror");
    take(curl.slist_append, "curl_slist_append");
    take(curl.slist_free_all, "curl_slist_free_all");
    if (!all) {
      why = "libcurl lacks an entry point the game uses";
      return;  // the library stays loaded: it may be in use elsewhere in the process
    }
    curl.global_init(CURL_GLOBAL_DEFAULT);
    loaded = &curl;
  });
  if (!loaded && error) *error = why;
  return loaded;
}

size_t Append(char* data, size_t size, size_t count, void* user) {
  auto* request = static_cast<WebRequest*>(user);
  const size_t n = size * count;
  if (request->body.size() + n > request->maxBody) return 0;  // too big: the transfer fails
  request->body.append(data, n);
  return n;
}

}  // namespace

struct Web::Impl {
  const Curl* curl = nullptr;  // from the first request on
  CURLM* multi = nullptr;
  struct Transfer {
    CURL* easy;
    std::shared_ptr<WebRequest> request;
    curl_slist* headers = nullptr;
  };
  std::vector<Transfer> transfers;
  /// Requests that could not start (no libcurl), completed by the next Advance.
  std::vector<std::shared_ptr<WebRequest>> failed;
};

Web::Web() : impl_(std::make_unique<Impl>()) {}

Web::~Web() {
  if (!impl_->multi) return;
  const Curl& c = *impl_->curl;
  for (auto& t : impl_->transfers) {
    c.multi_remove_handle(impl_->multi, t.easy);
    c.easy_cleanup(t.easy);
    c.slist_free_all(t.headers);
  }
  c.multi_cleanup(impl_->multi);
}

void Web::Begin(const std::shared_ptr<WebRequest>& request) {
  if (!impl_->multi) {
    std::string why;
    impl_->curl = Curl::Get(&why);
    if (!impl_->curl) {
      request->networkError = true;
      request->error = why;
      impl_->failed.push_back(request);
      return;
    }
    impl_->multi = impl_->curl->multi_init();
  }
  const Curl& c = *impl_->curl;
  const auto curl_easy_setopt = c.easy_setopt;
  const auto curl_slist_append = c.slist_append;
  CURL* easy = c.easy_init();
  curl_easy_setopt(easy, CURLOPT_URL, request->url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
  // A body announced larger than the cap fails before any of it arrives.
  curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request->maxBody));
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutSeconds * 1000.0));
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                   static_cast<long>(connectTimeoutSeconds * 1000.0));
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_USERAGENT, "Greasepaint");
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Append);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, request.get());
  curl_slist* headers = nullptr;
  for (const std::string& h : request->requestHeaders)
    headers = curl_slist_append(headers, h.c_str());
  if (headers) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  if (request->method == "POST") {
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(request->requestBody.size()));
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request->requestBody.data());  // kept by the request
  }
  c.multi_add_handle(impl_->multi, easy);
  impl_->transfers.push_back({easy, request, headers});
}

void Web::Advance() {
  for (const auto& r : std::exchange(impl_->failed, {})) Complete(*r);
  if (!impl_->multi) return;
  const Curl& c = *impl_->curl;
  int running = 0;
  c.multi_perform(impl_->multi, &running);
  int left = 0;
  while (CURLMsg* msg = c.multi_info_read(impl_->multi, &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    CURL* easy = msg->easy_handle;
    auto it = std::find_if(impl_->transfers.begin(), impl_->transfers.end(),
                           [easy](const Impl::Transfer& t) { return t.easy == easy; });
    if (it == impl_->transfers.end()) continue;
    WebRequest& r = *it->request;
    if (msg->data.result == CURLE_OK) {
      c.easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &r.responseCode);
    } else {
      r.networkError = true;
      r.responseCode = 0;
      r.error = c.easy_strerror(msg->data.result);
      r.body.clear();
    }
    Complete(r);
    c.multi_remove_handle(impl_->multi, easy);
    c.easy_cleanup(easy);
    c.slist_free_all(it->headers);
    impl_->transfers.erase(it);
  }
}

}  // namespace engine
