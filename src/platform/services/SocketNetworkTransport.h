#pragma once

#include <chrono>

#include <gloamrest/services/NetworkTransport.h>

namespace gloam {

// The real network: POSIX sockets for UDP and TCP, libcurl for HTTP. Name
// look-ups are bounded too, since a resolver is a network peer like any other.
class SocketNetworkTransport : public NetworkTransport {
public:
  explicit SocketNetworkTransport(std::chrono::milliseconds lookupTimeout = std::chrono::milliseconds(5000));

  std::size_t UdpExchange(const std::string& host, int port, std::span<std::uint8_t> buffer,
                          std::chrono::milliseconds receiveTimeout) override;
  HttpResponse HttpGet(const HttpRequest& request) override;
  std::string TcpReadAll(const std::string& host, int port, std::chrono::milliseconds timeout,
                         std::size_t maxBytes) override;

private:
  std::chrono::milliseconds lookupTimeout_;
};

}  // namespace gloam
