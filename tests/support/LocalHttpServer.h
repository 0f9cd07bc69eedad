#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace test {

/// A small HTTP/1.0 server on 127.0.0.1 for tests: fixed answers by path, and a count of the
/// requests each path got. Unknown paths answer 404.
class LocalHttpServer {
 public:
  struct Answer {
    int status = 200;
    std::string body;
    std::string location;  ///< a Location header (for redirects)
    int stallMs = 0;       ///< waits this long before answering (a stalled server)
  };

  LocalHttpServer() {
    listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int yes = 1;
    ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname reads the choice back for Url.
    addr.sin_port = 0;
    ::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listen_, 16);
    socklen_t len = sizeof addr;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~LocalHttpServer() {
    // On Linux the shutdown wakes the blocked accept with an error, which ends Serve so that join
    // can return.
    stop_ = true;
    ::shutdown(listen_, SHUT_RDWR);
    ::close(listen_);
    thread_.join();
  }

  void Set(const std::string& path, Answer answer) {
    std::lock_guard<std::mutex> lock(mutex_);
    answers_[path] = std::move(answer);
  }
  int Hits(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    return hits_[path];
  }
  /// Waits (a bounded real-time wait) until `path` has had at least `count` requests: a request
  /// the game has sent may still be on its way to this server's thread. False if it never came.
  bool WaitForHits(const std::string& path, int count,
                   std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    std::unique_lock<std::mutex> lock(mutex_);
    return hit_.wait_for(lock, limit, [&] { return hits_[path] >= count; });
  }
  /// The bodies and the request lines with headers each request to `path` carried, in order.
  std::vector<std::string> Bodies(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    return bodies_[path];
  }
  std::vector<std::string> Heads(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    return heads_[path];
  }
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

 private:
  void Serve() {
    while (!stop_) {
      const int c = ::accept(listen_, nullptr, nullptr);
      if (c < 0) break;
      std::string request;
      char buf[1024];
      while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = ::recv(c, buf, sizeof buf, 0);
        if (n <= 0) break;
        request.append(buf, static_cast<size_t>(n));
      }
      // A POST's body: as long as its Content-Length says.
      const size_t headEnd = request.find("\r\n\r\n");
      size_t length = 0;
      if (const size_t cl = request.find("Content-Length: ");
          cl != std::string::npos && cl < headEnd) {
        length = std::stoul(request.substr(cl + 16));
      }
      while (headEnd != std::string::npos && request.size() < headEnd + 4 + length) {
        const ssize_t n = ::recv(c, buf, sizeof buf, 0);
        if (n <= 0) break;
        request.append(buf, static_cast<size_t>(n));
      }
      const size_t start = request.find(' ') + 1;
      const std::string path = request.substr(start, request.find(' ', start) - start);
      Answer answer{404, "not found"};
      {
        std::lock_guard<std::mutex> lock(mutex_);
        ++hits_[path];
        hit_.notify_all();
        if (headEnd != std::string::npos) {
          heads_[path].push_back(request.substr(0, headEnd));
          bodies_[path].push_back(request.substr(headEnd + 4));
        }
        if (auto it = answers_.find(path); it != answers_.end()) answer = it->second;
      }
      for (int waited = 0; waited < answer.stallMs && !stop_; waited += 10) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      std::string head = "HTTP/1.0 " + std::to_string(answer.status) +
                         " X\r\nContent-Length: " + std::to_string(answer.body.size()) +
                         "\r\nConnection: close\r\n";
      if (!answer.location.empty()) head += "Location: " + answer.location + "\r\n";
      head += "\r\n";
      const std::string out = head + answer.body;
      ::send(c, out.data(), out.size(), MSG_NOSIGNAL);
      ::close(c);
    }
  }

  int listen_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable hit_;
  std::map<std::string, Answer> answers_;
  std::map<std::string, int> hits_;
  std::map<std::string, std::vector<std::string>> bodies_;
  std::map<std::string, std::vector<std::string>> heads_;
};

}  // namespace test
