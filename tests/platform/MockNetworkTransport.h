/*
 * Lets tests script the replies of UDP, HTTP and TCP calls and check their arguments through
 * gMock, in place of a real network.
 */
#pragma once

#include <gmock/gmock.h>

#include <gloamrest/services/NetworkTransport.h>

namespace gloam::testing {

class MockNetworkTransport : public NetworkTransport {
public:
  // The span is writable, so an action can put reply bytes straight into the caller's buffer.
  MOCK_METHOD(std::size_t, UdpExchange,
              (const std::string& host, int port, std::span<std::uint8_t> buffer,
               std::chrono::milliseconds receiveTimeout),
              (override));
  MOCK_METHOD(HttpResponse, HttpGet, (const HttpRequest& request), (override));
  MOCK_METHOD(std::string, TcpReadAll,
              (const std::string& host, int port, std::chrono::milliseconds timeout, std::size_t maxBytes),
              (override));
};

}  // namespace gloam::testing
