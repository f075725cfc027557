#pragma once

#include <gloamrest/services/NetworkTransport.h>

namespace gloam {

// The browser build's network.
//
// On a page, which may speak neither UDP nor raw TCP and may ask only its own
// origin, every exchange becomes one HEAD request to the page's origin, and
// the answer is made from its Date header (a clock the player cannot set back
// by changing the device's): an NTP reply for UdpExchange, a daytime line for
// TcpReadAll, a time page for HttpGet, whatever host they name. No answer from
// the origin is a NetworkError, so the fetchers see the time sources offline.
//
// Under node the exchanges are real ones with the named host, made by a child
// node so that they can block as the fetchers expect, each within its bound.
class PageNetworkTransport final : public NetworkTransport {
public:
  std::size_t UdpExchange(const std::string& host, int port, std::span<std::uint8_t> buffer,
                          std::chrono::milliseconds receiveTimeout) override;
  HttpResponse HttpGet(const HttpRequest& request) override;
  std::string TcpReadAll(const std::string& host, int port, std::chrono::milliseconds timeout,
                         std::size_t maxBytes) override;
};

}  // namespace gloam
