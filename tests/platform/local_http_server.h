#pragma once
// A real HTTP server on 127.0.0.1 for tests of the HTTP client and the internet check:
//   /ok 200, /error 500, /missing 404, /empty 204, /moved 302 to /ok,
//   /slow answers only when the server is stopped (or after a minute), to let a client time out,
//   /endless 200 with a body that goes on (up to 1 GB) while the client reads,
//   /away 302 to an address off this machine (192.0.2.1, a documentation address).
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include <httplib.h>

namespace tb::testing {

class LocalHttpServer {
 public:
  LocalHttpServer() {
    server_.Get("/ok", [this](const httplib::Request&, httplib::Response& res) {
      ++hits_;
      res.set_content("fine", "text/plain");
    });
    server_.Get("/error", [this](const httplib::Request&, httplib::Response& res) {
      ++hits_;
      res.status = 500;
      res.set_content("broken", "text/plain");
    });
    server_.Get("/empty", [this](const httplib::Request&, httplib::Response& res) {
      ++hits_;
      res.status = 204;
    });
    server_.Get("/moved", [this](const httplib::Request&, httplib::Response& res) {
      ++hits_;
      res.set_redirect("/ok");
    });
    server_.Get("/endless", [this](const httplib::Request&, httplib::Response& res) {
      ++hits_;
      res.set_chunked_content_provider("application/octet-stream", [this](size_t, httplib::DataSink& sink) {
        static const std::string chunk(64 * 1024, 'x');
        if (sent_ >= (1u << 30) || !sink.write(chunk.data(), chunk.size())) return false;
        sent_ += chunk.size();
        return true;
      });
    });
    server_.Get("/away", [this](const httplib::Request&, httplib::Response& res) {
      ++hits_;
      res.set_redirect("http://192.0.2.1/ok");
    });
    server_.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      ++hits_;
      std::unique_lock lock(mutex_);
      released_.wait_for(lock, std::chrono::minutes(1), [this] { return stopping_; });
      res.set_content("late", "text/plain");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("the test HTTP server could not bind");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() is ignored until the accept loop runs, so a server stopped earlier would never end.
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~LocalHttpServer() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    released_.notify_all();
    server_.stop();
    thread_.join();
  }

  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  // Requests that reached a handler.
  int Hits() const { return hits_; }
  // Body bytes /endless has handed to its connections.
  size_t Sent() const { return sent_; }

  // An address on which nothing listens: a port that was free a moment ago.
  static std::string RefusedUrl() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
      throw std::runtime_error("no free port");
    ::close(fd);
    return "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/ok";
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::atomic<size_t> sent_{0};
  std::atomic<int> hits_{0};
  std::mutex mutex_;
  std::condition_variable released_;
  bool stopping_ = false;
};

}  // namespace tb::testing
