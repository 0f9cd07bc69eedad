#include <algorithm>
#include <mutex>

#include <curl/curl.h>

#include "engine/net/Web.h"

namespace engine {

namespace {

constexpr long kMaxRedirects = 5;

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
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
  CURLM* multi = nullptr;
  struct Transfer {
    CURL* easy;
    std::shared_ptr<WebRequest> request;
    curl_slist* headers = nullptr;
  };
  std::vector<Transfer> transfers;
};

Web::Web() : impl_(std::make_unique<Impl>()) {
  GlobalInit();
  impl_->multi = curl_multi_init();
}

Web::~Web() {
  for (auto& t : impl_->transfers) {
    curl_multi_remove_handle(impl_->multi, t.easy);
    curl_easy_cleanup(t.easy);
    curl_slist_free_all(t.headers);
  }
  curl_multi_cleanup(impl_->multi);
}

void Web::Begin(const std::shared_ptr<WebRequest>& request) {
  CURL* easy = curl_easy_init();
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
  curl_multi_add_handle(impl_->multi, easy);
  impl_->transfers.push_back({easy, request, headers});
}

void Web::Advance() {
  int running = 0;
  curl_multi_perform(impl_->multi, &running);
  int left = 0;
  while (CURLMsg* msg = curl_multi_info_read(impl_->multi, &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    CURL* easy = msg->easy_handle;
    auto it = std::find_if(impl_->transfers.begin(), impl_->transfers.end(),
                           [easy](const Impl::Transfer& t) { return t.easy == easy; });
    if (it == impl_->transfers.end()) continue;
    WebRequest& r = *it->request;
    if (msg->data.result == CURLE_OK) {
      curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &r.responseCode);
    } else {
      r.networkError = true;
      r.responseCode = 0;
      r.error = curl_easy_strerror(msg->data.result);
      r.body.clear();
    }
    Complete(r);
    curl_multi_remove_handle(impl_->multi, easy);
    curl_easy_cleanup(easy);
    curl_slist_free_all(it->headers);
    impl_->transfers.erase(it);
  }
}

}  // namespace engine
