#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace gloam {

/// A network exchange that did not complete: the message says which step
/// failed and why (look-up, connect, send, timeout, oversized answer).
class NetworkError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

/// A plain HTTP GET, bounded in time and size.
struct HttpRequest {
  /// The server's name or IPv4 address, and its TCP port.
  std::string host;
  /// TCP port.
  int port = 80;
  /// What follows the host in the address.
  std::string pathAndQuery = "/";
  std::vector<std::string> headers;  ///< "Name: value", sent as given
  bool noCache = false;               ///< neither served from nor kept in a cache
  std::chrono::milliseconds timeout{5000};  ///< the whole exchange
  std::size_t maxBodyBytes = 1 << 20;  ///< a longer body is a NetworkError
};

/// The status and body of an answer, whatever the status.
struct HttpResponse {
  long status = 0;  ///< the HTTP status (200, 404, ...)
  /// The body, at most the request's maxBodyBytes.
  std::string body;
};

/// The raw exchanges the network time fetchers need. Every wait is bounded;
/// every failure is a NetworkError, never a crash or a hang. Each call blocks its caller
/// (the frame, when game code makes it) for at most its timeout.
class NetworkTransport {
public:
  virtual ~NetworkTransport() = default;

  /// Looks `host` up, takes the first address of the answer (which must be
  /// IPv4), connects a UDP socket to it on `port`, sends `buffer` as one
  /// datagram and receives one reply into the same buffer. A shorter reply
  /// leaves the rest of the buffer as it was; a longer one is cut. Returns the
  /// reply's length; no reply within `receiveTimeout` is a NetworkError.
  virtual std::size_t UdpExchange(const std::string& host, int port, std::span<std::uint8_t> buffer,
                                  std::chrono::milliseconds receiveTimeout) = 0;

  /// A plain HTTP GET. Any status is a response; only a transport failure
  /// (connect, timeout, body over the bound, broken reply) throws NetworkError.
  virtual HttpResponse HttpGet(const HttpRequest& request) = 0;

  /// Connects over TCP and reads until the peer closes, within `timeout` and
  /// `maxBytes`; running over either is a NetworkError.
  virtual std::string TcpReadAll(const std::string& host, int port, std::chrono::milliseconds timeout,
                                 std::size_t maxBytes) = 0;
};

}  // namespace gloam
