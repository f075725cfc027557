#pragma once

// Peers on 127.0.0.1 that tests start themselves: a UDP responder, and a TCP
// listener that hands each connection to a handler. Each runs one thread and
// stops when destroyed.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

namespace gloam::testing {

inline int BoundLoopbackSocket(int type, int& port) {
  const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("socket failed");
  const int yes = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    throw std::runtime_error("bind to 127.0.0.1 failed");
  }
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  port = ntohs(address.sin_port);
  return fd;
}

// A loopback port with nothing listening on it (UDP and TCP alike, in practice).
inline int ClosedPort() {
  int port = 0;
  ::close(BoundLoopbackSocket(SOCK_STREAM, port));
  return port;
}

// Answers each datagram with what `answer` returns for it; nothing means silence.
class UdpPeer {
public:
  using Answer = std::function<std::optional<std::string>(const std::string& request)>;

  explicit UdpPeer(Answer answer) : answer_(std::move(answer)) {
    fd_ = BoundLoopbackSocket(SOCK_DGRAM, port_);
    thread_ = std::thread([this] { Serve(); });
  }
  UdpPeer(const UdpPeer&) = delete;
  UdpPeer& operator=(const UdpPeer&) = delete;
  ~UdpPeer() {
    stopping_ = true;
    thread_.join();
    ::close(fd_);
  }

  int port() const { return port_; }
  std::vector<std::string> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

private:
  void Serve() {
    while (!stopping_) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 5) <= 0) continue;
      char buffer[2048];
      sockaddr_in from{};
      socklen_t length = sizeof from;
      const ssize_t got = ::recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
      if (got < 0) continue;
      const std::string request(buffer, static_cast<std::size_t>(got));
      {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
      }
      if (const auto reply = answer_(request))
        ::sendto(fd_, reply->data(), reply->size(), 0, reinterpret_cast<sockaddr*>(&from), length);
    }
  }

  Answer answer_;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
  std::thread thread_;
};

// Accepts connections one after another and runs `handler` on each; the
// connection closes when the handler returns. A handler that waits should
// watch `stopping`.
class TcpPeer {
public:
  using Handler = std::function<void(int fd, const std::atomic<bool>& stopping)>;

  explicit TcpPeer(Handler handler) : handler_(std::move(handler)) {
    fd_ = BoundLoopbackSocket(SOCK_STREAM, port_);
    if (::listen(fd_, 8) != 0) throw std::runtime_error("listen failed");
    thread_ = std::thread([this] { Serve(); });
  }
  TcpPeer(const TcpPeer&) = delete;
  TcpPeer& operator=(const TcpPeer&) = delete;
  ~TcpPeer() {
    stopping_ = true;
    thread_.join();
    ::close(fd_);
  }

  int port() const { return port_; }
  int connections() const { return connections_; }

private:
  void Serve() {
    while (!stopping_) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 5) <= 0) continue;
      const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      ++connections_;
      handler_(client, stopping_);
      ::close(client);
    }
  }

  Handler handler_;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> connections_{0};
  std::thread thread_;
};

inline void WriteAll(int fd, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;  // the client gave up; that is its test's business
    sent += static_cast<std::size_t>(n);
  }
}

// Reads an HTTP request head (up to the blank line), for at most a second.
inline std::string ReadRequestHead(int fd) {
  std::string head;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536 &&
         std::chrono::steady_clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 5) <= 0) continue;
    char buffer[4096];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    head.append(buffer, static_cast<std::size_t>(n));
  }
  return head;
}

// Holds the connection open without a word until the peer stops or `limit` passes.
inline void HoldSilently(const std::atomic<bool>& stopping, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!stopping && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// A tiny HTTP server: records each request head and answers with `status` and `body`.
class HttpPeer {
public:
  HttpPeer(int status, std::string body)
      : status_(status), body_(std::move(body)), peer_([this](int fd, const std::atomic<bool>&) { Answer(fd); }) {}

  int port() const { return peer_.port(); }
  std::vector<std::string> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

private:
  void Answer(int fd) {
    const std::string head = ReadRequestHead(fd);
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(head);
    }
    WriteAll(fd, fmt::format("HTTP/1.1 {} Whatever\r\nContent-Type: text/html\r\nContent-Length: {}\r\nConnection: close\r\n\r\n",
                             status_, body_.size()) +
                     body_);
  }

  int status_;
  std::string body_;
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
  TcpPeer peer_;  // last: its thread must stop before the fields it reads go
};

// A 48-byte NTP reply whose transmit timestamp is `seconds` and `fraction`, big-endian.
inline std::string NtpReply(std::uint32_t seconds, std::uint32_t fraction) {
  std::string reply(48, '\0');
  reply[0] = 0x1C;  // version 3, mode 4 (server)
  for (int i = 0; i < 4; ++i) {
    reply[40 + i] = static_cast<char>(seconds >> (24 - 8 * i));
    reply[44 + i] = static_cast<char>(fraction >> (24 - 8 * i));
  }
  return reply;
}

}  // namespace gloam::testing
