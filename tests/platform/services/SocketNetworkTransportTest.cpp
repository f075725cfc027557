#include "platform/services/SocketNetworkTransport.h"

#include <array>
#include <chrono>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/services/LocalPeers.h"

namespace {

using gloam::NetworkError;
using gloam::testing::ClosedPort;
using gloam::testing::HttpPeer;
using gloam::testing::TcpPeer;
using gloam::testing::UdpPeer;
using ::testing::HasSubstr;
using namespace std::chrono_literals;

using Clock = std::chrono::steady_clock;

std::string Text(const std::array<std::uint8_t, 8>& buffer) { return std::string(buffer.begin(), buffer.end()); }

class SocketNetworkTransportTest : public ::testing::Test {
protected:
  gloam::SocketNetworkTransport transport;
};

// --- UDP ---------------------------------------------------------------------

struct UdpCase {
  const char* what;
  std::string reply;
  std::size_t length;
  std::string buffer;  // after the exchange
};

void PrintTo(const UdpCase& c, std::ostream* os) { *os << c.what; }

class UdpReplies : public SocketNetworkTransportTest, public ::testing::WithParamInterface<UdpCase> {};

TEST_P(UdpReplies, ReceiveIntoTheRequestBuffer) {
  const UdpCase& c = GetParam();
  UdpPeer peer([&](const std::string&) { return c.reply; });
  std::array<std::uint8_t, 8> buffer{'r', 'e', 'q', 'u', 'e', 's', 't', '!'};
  EXPECT_EQ(transport.UdpExchange("127.0.0.1", peer.port(), buffer, 1000ms), c.length);
  EXPECT_EQ(Text(buffer), c.buffer);
  ASSERT_EQ(peer.requests().size(), 1u);
  EXPECT_EQ(peer.requests()[0], "request!");
}

INSTANTIATE_TEST_SUITE_P(, UdpReplies,
                         ::testing::Values(UdpCase{"full", "ANSWER!!", 8, "ANSWER!!"},
                                           UdpCase{"short leaves the rest", "ABC", 3, "ABCuest!"},
                                           UdpCase{"long is cut", "0123456789", 8, "01234567"},
                                           UdpCase{"empty", "", 0, "request!"}));

TEST_F(SocketNetworkTransportTest, UdpResolvesLocalhostByName) {
  UdpPeer peer([](const std::string&) { return std::string("pong"); });
  std::array<std::uint8_t, 4> buffer{'p', 'i', 'n', 'g'};
  // localhost may list ::1 first; then the IPv4-only rule refuses it, which is also an answer.
  try {
    EXPECT_EQ(transport.UdpExchange("localhost", peer.port(), buffer, 1000ms), 4u);
  } catch (const NetworkError& e) {
    EXPECT_THAT(e.what(), HasSubstr("IPv4"));
  }
}

TEST_F(SocketNetworkTransportTest, UdpSilentPeerTimesOutWithinTheGivenWait) {
  UdpPeer peer([](const std::string&) { return std::nullopt; });
  std::array<std::uint8_t, 4> buffer{};
  const auto start = Clock::now();
  EXPECT_THROW(
      {
        try {
          transport.UdpExchange("127.0.0.1", peer.port(), buffer, 200ms);
        } catch (const NetworkError& e) {
          EXPECT_THAT(e.what(), HasSubstr("no reply"));
          throw;
        }
      },
      NetworkError);
  const auto waited = Clock::now() - start;
  EXPECT_GE(waited, 190ms);
  EXPECT_LT(waited, 2s);
}

struct BadTarget {
  const char* what;
  std::string host;
  int port;  // 0: a closed loopback port
  const char* reason;
};

void PrintTo(const BadTarget& c, std::ostream* os) { *os << c.what; }

class UdpBadTargets : public SocketNetworkTransportTest, public ::testing::WithParamInterface<BadTarget> {};

TEST_P(UdpBadTargets, FailWithAReason) {
  const BadTarget& c = GetParam();
  std::array<std::uint8_t, 4> buffer{};
  const auto start = Clock::now();
  try {
    transport.UdpExchange(c.host, c.port ? c.port : ClosedPort(), buffer, 1000ms);
    ADD_FAILURE() << "no error";
  } catch (const NetworkError& e) {
    EXPECT_THAT(e.what(), HasSubstr(c.reason));
  }
  EXPECT_LT(Clock::now() - start, 900ms);
}

INSTANTIATE_TEST_SUITE_P(, UdpBadTargets,
                         ::testing::Values(BadTarget{"refused", "127.0.0.1", 0, "no reply"},
                                           BadTarget{"IPv6 first", "::1", 123, "not an IPv4 address"},
                                           BadTarget{"no host", "", 123, "no host name"},
                                           BadTarget{"port zero", "127.0.0.1", -1, "not between"},
                                           BadTarget{"port too big", "127.0.0.1", 70000, "not between"}));

// --- HTTP --------------------------------------------------------------------

gloam::HttpRequest Request(int port) {
  gloam::HttpRequest r;
  r.host = "127.0.0.1";
  r.port = port;
  r.pathAndQuery = "/page.cgi?a=b";
  r.timeout = 2000ms;
  return r;
}

TEST_F(SocketNetworkTransportTest, HttpSendsTheRequestLineAndHeadersAsGiven) {
  HttpPeer peer(200, "hello");
  gloam::HttpRequest r = Request(peer.port());
  r.headers = {"Accept: text/plain", "X-Thing: one two"};
  r.noCache = true;
  const gloam::HttpResponse response = transport.HttpGet(r);
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.body, "hello");
  ASSERT_EQ(peer.requests().size(), 1u);
  const std::string head = peer.requests()[0];
  EXPECT_THAT(head, ::testing::StartsWith("GET /page.cgi?a=b HTTP/1.1\r\n"));
  EXPECT_THAT(head, HasSubstr("\r\nAccept: text/plain\r\n"));
  EXPECT_THAT(head, HasSubstr("\r\nX-Thing: one two\r\n"));
  EXPECT_THAT(head, HasSubstr("\r\nCache-Control: no-cache, no-store\r\n"));
  EXPECT_THAT(head, HasSubstr("\r\nPragma: no-cache\r\n"));
  EXPECT_THAT(head, HasSubstr(fmt::format("\r\nHost: 127.0.0.1:{}\r\n", peer.port())));
}

TEST_F(SocketNetworkTransportTest, HttpWithoutNoCacheSendsNoCacheHeaders) {
  HttpPeer peer(200, "");
  transport.HttpGet(Request(peer.port()));
  ASSERT_EQ(peer.requests().size(), 1u);
  EXPECT_THAT(peer.requests()[0], ::testing::Not(HasSubstr("Cache-Control")));
  EXPECT_THAT(peer.requests()[0], ::testing::Not(HasSubstr("Pragma")));
}

TEST_F(SocketNetworkTransportTest, HttpAnyStatusIsAResponseAndRedirectsAreNotFollowed) {
  for (const int status : {404, 500, 302}) {
    HttpPeer peer(status, "body");
    const gloam::HttpResponse response = transport.HttpGet(Request(peer.port()));
    EXPECT_EQ(response.status, status);
    EXPECT_EQ(peer.requests().size(), 1u);
  }
}

TEST_F(SocketNetworkTransportTest, HttpBodyOverTheBoundFails) {
  HttpPeer peer(200, std::string(5000, 'x'));
  gloam::HttpRequest r = Request(peer.port());
  r.maxBodyBytes = 4096;
  EXPECT_THROW(
      {
        try {
          transport.HttpGet(r);
        } catch (const NetworkError& e) {
          EXPECT_THAT(e.what(), HasSubstr("larger than 4096 bytes"));
          throw;
        }
      },
      NetworkError);
  r.maxBodyBytes = 5000;
  EXPECT_EQ(transport.HttpGet(r).body.size(), 5000u);
}

TEST_F(SocketNetworkTransportTest, HttpSilentServerFailsWithinTheTimeout) {
  TcpPeer peer([](int, const std::atomic<bool>& stopping) { gloam::testing::HoldSilently(stopping); });
  gloam::HttpRequest r = Request(peer.port());
  r.timeout = 300ms;
  const auto start = Clock::now();
  EXPECT_THROW(transport.HttpGet(r), NetworkError);
  EXPECT_LT(Clock::now() - start, 2s);
}

TEST_F(SocketNetworkTransportTest, HttpBrokenAnswerFails) {
  TcpPeer peer([](int fd, const std::atomic<bool>&) {
    gloam::testing::ReadRequestHead(fd);
    gloam::testing::WriteAll(fd, "this is not HTTP\r\n\r\n");
  });
  EXPECT_THROW(transport.HttpGet(Request(peer.port())), NetworkError);
}

TEST_F(SocketNetworkTransportTest, HttpBadTargetsFail) {
  EXPECT_THROW(transport.HttpGet(Request(ClosedPort())), NetworkError);
  gloam::HttpRequest r = Request(80);
  for (const char* host : {"", "evil.example/x", "user@host", "a b"}) {
    r.host = host;
    EXPECT_THROW(transport.HttpGet(r), NetworkError) << host;
  }
  r = Request(80);
  r.pathAndQuery = "no-slash";
  EXPECT_THROW(transport.HttpGet(r), NetworkError);
}

// --- TCP ---------------------------------------------------------------------

TEST_F(SocketNetworkTransportTest, TcpReadsUntilThePeerCloses) {
  TcpPeer peer([](int fd, const std::atomic<bool>&) {
    gloam::testing::WriteAll(fd, "part one, ");
    std::this_thread::sleep_for(20ms);
    gloam::testing::WriteAll(fd, "part two");
  });
  EXPECT_EQ(transport.TcpReadAll("127.0.0.1", peer.port(), 2000ms, 100), "part one, part two");
}

TEST_F(SocketNetworkTransportTest, TcpAnswerOverTheBoundFails) {
  TcpPeer peer([](int fd, const std::atomic<bool>&) { gloam::testing::WriteAll(fd, std::string(101, 'x')); });
  EXPECT_THROW(transport.TcpReadAll("127.0.0.1", peer.port(), 2000ms, 100), NetworkError);
}

TEST_F(SocketNetworkTransportTest, TcpPeerThatNeverClosesFailsWithinTheTimeout) {
  TcpPeer peer([](int fd, const std::atomic<bool>& stopping) {
    gloam::testing::WriteAll(fd, "some of it");
    gloam::testing::HoldSilently(stopping);
  });
  const auto start = Clock::now();
  try {
    transport.TcpReadAll("127.0.0.1", peer.port(), 200ms, 100);
    ADD_FAILURE() << "no error";
  } catch (const NetworkError& e) {
    EXPECT_THAT(e.what(), HasSubstr("within 200 ms"));
  }
  EXPECT_LT(Clock::now() - start, 2s);
}

TEST_F(SocketNetworkTransportTest, TcpUnreachableFails) {
  try {
    transport.TcpReadAll("127.0.0.1", ClosedPort(), 1000ms, 100);
    ADD_FAILURE() << "no error";
  } catch (const NetworkError& e) {
    EXPECT_THAT(e.what(), HasSubstr("cannot connect"));
  }
  EXPECT_THROW(transport.TcpReadAll("", 13, 1000ms, 100), NetworkError);
}

}  // namespace
