/*
 * Exercises three network time sources, NTP, an HTTP page and the daytime service, against peers
 * on the loopback address. A test starts a peer, copies its port into the settings and then
 * fetches through the socket transport; the port is known only once the peer exists. The parsers
 * behind the fetches are also fed bytes directly, without a socket. Ntp returns UTC and throws
 * NetworkError on failure, whereas TimePage and Daytime return local time and give the minimum
 * DateTime instead. Their Try forms report the same failures as an Outcome with no time and an
 * error text.
 */
#include <gloamrest/roulettes/NetworkTimeFetch.h>

#include <array>
#include <atomic>
#include <chrono>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/services/LocalPeers.h"
#include "platform/services/SocketNetworkTransport.h"
#include "roulettes/ZoneGuard.h"

namespace {

using gloam::testing::ClosedPort;
using gloam::testing::HttpPeer;
using gloam::testing::NtpReply;
using gloam::testing::TcpPeer;
using gloam::testing::UdpPeer;
using gloam::testing::ZoneGuard;
using ::testing::HasSubstr;
using namespace std::chrono_literals;

using Clock = std::chrono::steady_clock;
using Packet = std::array<std::uint8_t, NetworkTimeFetch::NtpPacketSize>;

// 45,290 days of 86,400 s; the value needs the full unsigned 32 bits, as it is beyond the signed
// range.
constexpr std::uint32_t kSeconds2024 = 3'913'056'000u;  // 2024-01-01 00:00:00 UTC since 1900
// The time is in microseconds since 1970: 1,700,000,000 s, or 2023-11-14 22:13:20 UTC.
constexpr const char* kHttpBody = R"(<html><body time="1700000000000000" delay="0"/></html>)";

// The input must be no longer than a packet, since the copy runs to its end without a bound; a
// shorter one leaves zeros behind it.
Packet PacketOf(const std::string& bytes) {
  Packet p{};
  std::copy(bytes.begin(), bytes.end(), p.begin());
  return p;
}

// The zone is three hours east of UTC, so a result left in UTC, or converted when it should not
// be, is visibly wrong. Ports are left for each test to set from its own peer.
class NetworkTimeFetchTest : public ::testing::Test {
protected:
  NetworkTimeFetchTest() {
    settings.ntpServers = {"127.0.0.1"};
    settings.httpHost = "127.0.0.1";
    settings.daytimeHost = "127.0.0.1";
    // Short enough for the silent-peer test to see the timeout well inside its two-second limit.
    settings.httpTimeoutMs = 500;
  }

  ZoneGuard zone{gloam::testing::kUtcPlus3};
  gloam::SocketNetworkTransport transport;
  gloam::TimeSettings settings;
};

// --- NTP ---------------------------------------------------------------------

TEST(SwapEndianness, ReversesTheLowFourBytes) {
  EXPECT_EQ(NetworkTimeFetch::SwapEndianness(0x11223344u), 0x44332211u);
  // The argument is 64 bits wide, but its upper half is dropped: 0xAABBCCDD does not appear in the
  // result.
  EXPECT_EQ(NetworkTimeFetch::SwapEndianness(0xAABBCCDD'11223344ull), 0x44332211u);
  EXPECT_EQ(NetworkTimeFetch::SwapEndianness(0), 0u);
  EXPECT_EQ(NetworkTimeFetch::SwapEndianness(0xFF), 0xFF000000u);
}

// The seconds field has 32 bits and wraps after 2^32 s, about 136 years, so the same bits name one
// instant in each era and the pivot decides between them. The fraction counts 1/2^32 s, which
// makes 1u << 31 half a second.
struct NtpVector {
  const char* what;
  std::uint32_t seconds;
  std::uint32_t fraction;
  DateTime pivot;  // the era nearest this date is taken
  DateTime utc;
};

void PrintTo(const NtpVector& c, std::ostream* os) { *os << c.what; }

class NtpTransmitTime : public ::testing::TestWithParam<NtpVector> {};

TEST_P(NtpTransmitTime, IsMillisecondsInTheEraNearestThePivotTruncated) {
  const NtpVector& c = GetParam();
  EXPECT_EQ(NetworkTimeFetch::NtpTransmitTime(PacketOf(NtpReply(c.seconds, c.fraction)), c.pivot), c.utc);
}

// A fixed pivot keeps the rows independent of the day on which the tests are built.
const DateTime kBuilt2026(2026, 12, 25);

// 2024-01-01 lies 76 years before a pivot of 2100, but one era later it is 2160, just 60 years
// after, so the later era wins. Milliseconds are cut, not rounded: a fraction of 0xFFFFFFFF gives
// 999, and 4,294,967 * 1000 is still just below 2^32, so it gives 0.
INSTANTIATE_TEST_SUITE_P(
    , NtpTransmitTime,
    ::testing::Values(
        NtpVector{"2024 and a half second", kSeconds2024, 1u << 31, kBuilt2026, DateTime(2024, 1, 1, 0, 0, 0, 500)},
        NtpVector{"all bits set: the last second of era 0", 4'294'967'295u, 0, kBuilt2026,
                  DateTime(2036, 2, 7, 6, 28, 15)},
        NtpVector{"zero seconds after 2036 are era 1", 0, 0, kBuilt2026, DateTime(2036, 2, 7, 6, 28, 16)},
        NtpVector{"era 1, the fraction truncates", 1, 0xFFFFFFFFu, kBuilt2026, DateTime(2036, 2, 7, 6, 28, 17, 999)},
        NtpVector{"era 1, just under a millisecond", 5, 4'294'967u, kBuilt2026, DateTime(2036, 2, 7, 6, 28, 21)},
        NtpVector{"a pivot in era 1 still reads the end of era 0", 4'294'967'295u, 0, DateTime(2090, 1, 1),
                  DateTime(2036, 2, 7, 6, 28, 15)},
        NtpVector{"more than 68 years before the pivot is the next era", kSeconds2024, 0, DateTime(2100, 1, 1),
                  DateTime(2160, 2, 7, 6, 28, 16)},
        NtpVector{"a pivot in 1970 reads 1970", 2'208'988'800u, 0, DateTime(1970, 1, 1), DateTime(1970, 1, 1)}));

// The pivot is a date at midnight. The upper bound allows a day beyond the present because a build
// day in a zone east of UTC can begin before that day does in UTC.
TEST(NtpEra, TheDefaultPivotIsTheBuildDay) {
  const DateTime built = NetworkTimeFetch::BuildDate();
  EXPECT_EQ(built.Hour(), 0);
  EXPECT_EQ(built.Minute(), 0);
  EXPECT_GE(built, DateTime(2026, 1, 1)) << "this code was written in 2026";
  EXPECT_LE(built, DateTime::UtcNow().AddHours(24));
  const Packet endOfEra0 = PacketOf(NtpReply(4'294'967'295u, 0));
  EXPECT_EQ(NetworkTimeFetch::NtpTransmitTime(endOfEra0), NetworkTimeFetch::NtpTransmitTime(endOfEra0, built));
}

TEST_F(NetworkTimeFetchTest, NtpAsksTheFirstServerAndStaysInUtc) {
  // The half second in the reply shows that the fraction survives the whole path from socket to
  // result.
  UdpPeer peer([](const std::string&) { return NtpReply(kSeconds2024, 1u << 31); });
  settings.ntpPort = peer.port();
  // Only the first name is ever asked; the second would not even resolve.
  settings.ntpServers = {"127.0.0.1", "second.server.invalid"};
  EXPECT_EQ(NetworkTimeFetch::Ntp(transport, settings), DateTime(2024, 1, 1, 0, 0, 0, 500));
  ASSERT_EQ(peer.requests().size(), 1u);
  std::string expected(48, '\0');
  // In binary 00 011 011: no leap warning, version 3, client mode. The other 47 bytes of the
  // request must be zero.
  expected[0] = 0x1B;
  EXPECT_EQ(peer.requests()[0], expected);
}

TEST_F(NetworkTimeFetchTest, NtpAcrossThe2036RolloverKeepsCounting) {
  // Atomic because the test changes it while the peer's handler, which may run on another thread,
  // reads it by reference.
  std::atomic<std::uint32_t> seconds{4'294'967'295u};
  UdpPeer peer([&](const std::string&) { return NtpReply(seconds, 1u << 31); });
  settings.ntpPort = peer.port();
  EXPECT_EQ(NetworkTimeFetch::Ntp(transport, settings), DateTime(2036, 2, 7, 6, 28, 15, 500));
  // The wrap from the largest value to 0 is a step of one second, from 15.5 to 16.5. The
  // half-second fraction matters here: a transmit time with both halves zero is refused as no
  // answer.
  seconds = 0;  // the first second of era 1
  EXPECT_EQ(NetworkTimeFetch::Ntp(transport, settings), DateTime(2036, 2, 7, 6, 28, 16, 500));
  seconds = 3600;
  EXPECT_EQ(NetworkTimeFetch::Ntp(transport, settings), DateTime(2036, 2, 7, 7, 28, 16, 500));
}

// Length 0 is a real case, since an empty datagram does arrive and differs from silence. Every
// length must raise an error that states the size received, so that no missing bytes are read as
// time.
TEST_F(NetworkTimeFetchTest, NtpRepliesShorterThanTheHeaderAreNoAnswer) {
  // Every length from nothing to one byte short, cut from a good reply.
  const std::string good = NtpReply(kSeconds2024, 1u << 31);
  std::atomic<std::size_t> length{0};
  UdpPeer peer([&](const std::string&) { return good.substr(0, length); });
  settings.ntpPort = peer.port();
  for (std::size_t n = 0; n < NetworkTimeFetch::NtpPacketSize; ++n) {
    length = n;
    try {
      const DateTime got = NetworkTimeFetch::Ntp(transport, settings);
      ADD_FAILURE() << n << " bytes were taken as " << got.ToStorageText();
    } catch (const gloam::NetworkError& e) {
      EXPECT_THAT(e.what(), HasSubstr(fmt::format("is {} bytes, shorter than the 48-byte header", n)));
      EXPECT_THAT(e.what(), HasSubstr("not an answer"));
    }
  }
  // 48 lengths and 48 requests show that a short reply is not followed by a second attempt.
  EXPECT_EQ(peer.requests().size(), NetworkTimeFetch::NtpPacketSize) << "each was one exchange";
  // The uncut reply from the same peer is accepted, so the refusals above came from the length and
  // nothing else.
  length = good.size();
  EXPECT_EQ(NetworkTimeFetch::Ntp(transport, settings), DateTime(2024, 1, 1, 0, 0, 0, 500));
}

struct OddReply {
  const char* what;
  std::string reply;
  std::optional<DateTime> utc;  // nothing: refused
};

void PrintTo(const OddReply& c, std::ostream* os) { *os << c.what; }

// The fixture already derives from testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class NtpOddReplies : public NetworkTimeFetchTest, public ::testing::WithParamInterface<OddReply> {};

// Goes through Ntp and not the parser alone, because NtpTransmitTime turns a zero transmit time
// into an instant in 2036 while Ntp refuses it.
TEST_P(NtpOddReplies, AreReadWhenWholeAndRefusedWithoutATransmitTime) {
  const OddReply& c = GetParam();
  UdpPeer peer([&](const std::string&) { return c.reply; });
  settings.ntpPort = peer.port();
  if (c.utc) {
    EXPECT_EQ(NetworkTimeFetch::Ntp(transport, settings), *c.utc);
  } else {
    EXPECT_THROW(NetworkTimeFetch::Ntp(transport, settings), gloam::NetworkError);
  }
}

// The transmit time is the last 8 of the 48 bytes, so the second row fills the first 40 and still
// has no time. Bytes of 0xFF are a valid reading, the last second of era 0 with its fraction cut
// to 999 ms, and bytes after the packet are ignored.
INSTANTIATE_TEST_SUITE_P(
    , NtpOddReplies,
    ::testing::Values(
        OddReply{"all zeros", std::string(48, '\0'), std::nullopt},
        OddReply{"a zero transmit time after a filled header", std::string(40, '\x1C') + std::string(8, '\0'),
                 std::nullopt},
        OddReply{"garbage", std::string(48, '\xFF'), DateTime(2036, 2, 7, 6, 28, 15, 999)},
        OddReply{"longer than a packet", NtpReply(kSeconds2024, 0) + "trailing", DateTime(2024, 1, 1)}));

// The handler returns nothing, so no datagram is sent and the wait must run out. The 500 ms HTTP
// timeout in the settings does not shorten this wait. The lower bound leaves 100 ms for timer
// slack, and the steady clock keeps clock adjustments out of the measurement.
TEST_F(NetworkTimeFetchTest, NtpSilentPeerFailsAfterThreeSeconds) {
  UdpPeer peer([](const std::string&) { return std::nullopt; });
  settings.ntpPort = peer.port();
  const auto start = Clock::now();
  EXPECT_THROW(NetworkTimeFetch::Ntp(transport, settings), gloam::NetworkError);
  const auto waited = Clock::now() - start;
  EXPECT_GE(waited, 2900ms);
  EXPECT_LT(waited, 4s);
}

// Unlike the other two sources, Ntp does not turn a failure into the minimum DateTime. An empty
// server list is reported in the same way, although there is no first server to contact.
TEST_F(NetworkTimeFetchTest, NtpFailuresReachTheCaller) {
  settings.ntpPort = ClosedPort();
  EXPECT_THROW(NetworkTimeFetch::Ntp(transport, settings), gloam::NetworkError);
  settings.ntpServers = {"::1"};
  EXPECT_THROW(NetworkTimeFetch::Ntp(transport, settings), gloam::NetworkError);
  settings.ntpServers = {};
  EXPECT_THROW(NetworkTimeFetch::Ntp(transport, settings), gloam::NetworkError);
}

// --- HTTP time page ----------------------------------------------------------

TEST_F(NetworkTimeFetchTest, TimePageGivesTheInstantInLocalTime) {
  HttpPeer peer(200, kHttpBody);
  settings.httpPort = peer.port();
  // 2023-11-14 22:13:20 UTC, three hours east.
  EXPECT_EQ(NetworkTimeFetch::TimePage(transport, settings), DateTime(2023, 11, 15, 1, 13, 20));
}

TEST_F(NetworkTimeFetchTest, TimePageRequestIsTheOneTheDesignedPageExpects) {
  HttpPeer peer(200, kHttpBody);
  settings.httpPort = peer.port();
  NetworkTimeFetch::TimePage(transport, settings);
  ASSERT_EQ(peer.requests().size(), 1u);
  const std::string head = peer.requests()[0];
  EXPECT_THAT(head, ::testing::StartsWith("GET /actualtime.cgi?lzbc=siqm9b HTTP/1.1\r\n"));
  // The line breaks on both sides make each match a whole header line, so a longer value that
  // merely contains the expected text would fail.
  for (const char* header : {"Accept: text/html, application/xhtml+xml, */*",
                             "User-Agent: Mozilla/5.0 (compatible; MSIE 10.0; Windows NT 6.1; Trident/6.0)",
                             "Content-Type: application/x-www-form-urlencoded", "Cache-Control: no-cache, no-store",
                             "Pragma: no-cache"})
    EXPECT_THAT(head, HasSubstr(std::string("\r\n") + header + "\r\n"));
}

struct PageCase {
  const char* what;
  int status;
  std::string body;
};

void PrintTo(const PageCase& c, std::ostream* os) { *os << c.what; }

class TimePageFailures : public NetworkTimeFetchTest, public ::testing::WithParamInterface<PageCase> {};

// TimePage hides the reason behind the minimum value, so the same page is fetched again through
// TryTimePage to see that no time is set and that a reason is given.
TEST_P(TimePageFailures, GiveTheMinimumDateTime) {
  const PageCase& c = GetParam();
  HttpPeer peer(c.status, c.body);
  settings.httpPort = peer.port();
  EXPECT_EQ(NetworkTimeFetch::TimePage(transport, settings), DateTime::MinValue());
  const NetworkTimeFetch::Outcome outcome = NetworkTimeFetch::TryTimePage(transport, settings);
  EXPECT_FALSE(outcome.time);
  EXPECT_FALSE(outcome.error.empty());
}

// The three status rows carry a readable body, so the status alone must cause the refusal, and a
// redirect counts as a failure. The huge row has a good time at its start followed by 2 MiB of
// spaces, so there the size must cause it.
INSTANTIATE_TEST_SUITE_P(
    , TimePageFailures,
    ::testing::Values(PageCase{"not found", 404, kHttpBody}, PageCase{"server error", 500, kHttpBody},
                      PageCase{"redirect", 302, kHttpBody}, PageCase{"no time", 200, "<html>no clock here</html>"},
                      PageCase{"not a number", 200, R"(<b time="soon"/>)"},
                      PageCase{"huge", 200, std::string(kHttpBody) + std::string(2 << 20, ' ')}));

TEST_F(NetworkTimeFetchTest, TimePageUnreachableOrSilentGivesTheMinimumInBoundedTime) {
  settings.httpPort = ClosedPort();
  EXPECT_EQ(NetworkTimeFetch::TimePage(transport, settings), DateTime::MinValue());

  // This peer accepts the connection and then says nothing, so unlike the closed port it gives the
  // client no error, and the client's timeout has to end the call.
  TcpPeer silent([](int, const std::atomic<bool>& stopping) { gloam::testing::HoldSilently(stopping); });
  settings.httpPort = silent.port();
  const auto start = Clock::now();
  EXPECT_EQ(NetworkTimeFetch::TimePage(transport, settings), DateTime::MinValue());
  EXPECT_LT(Clock::now() - start, 2s);
}

struct BodyCase {
  const char* what;
  std::string body;
  std::optional<DateTime> utc;
};

void PrintTo(const BodyCase& c, std::ostream* os) { *os << c.what; }

class TimePageBodies : public ::testing::TestWithParam<BodyCase> {};

// TimePageInstant returns UTC; conversion to local time belongs to TimePage, so these rows do not
// need a ZoneGuard.
TEST_P(TimePageBodies, TakeTheFirstTimeAttributeAsMicroseconds) {
  EXPECT_EQ(NetworkTimeFetch::TimePageInstant(GetParam().body), GetParam().utc);
}

const DateTime kVector(2023, 11, 14, 22, 13, 20);

// The name must start at a word boundary, which the hyphen in "x-time" provides and "xtime" lacks.
// The first match decides even when its value is bad, so a good one later is not tried. 1500
// microseconds is 1.5 ms and rounds to 2, while 1499 rounds to 1. The largest 64-bit value parses
// as a number but lies some 292,000 years ahead, past the calendar. The binary row gives its
// length, 27, because the text begins with a zero byte.
INSTANTIATE_TEST_SUITE_P(
    , TimePageBodies,
    ::testing::Values(
        BodyCase{"the vector", R"(time="1700000000000000")", kVector},
        BodyCase{"after a non-word character", R"(<t x-time="1700000000000000">)", kVector},
        BodyCase{"no word boundary", R"(<t xtime="1700000000000000">)", std::nullopt},
        BodyCase{"first match wins", R"(time="nope" time="1700000000000000")", std::nullopt},
        BodyCase{"single quotes", R"(time='1700000000000000')", std::nullopt},
        BodyCase{"empty", R"(time="")", std::nullopt},
        BodyCase{"surrounding spaces", R"(time=" 1700000000000000 ")", kVector},
        BodyCase{"plus sign", R"(time="+1700000000000000")", kVector},
        BodyCase{"before 1970", R"(time="-1000")", DateTime(1969, 12, 31, 23, 59, 59, 999)},
        BodyCase{"half a millisecond rounds up", R"(time="1500")", DateTime(1970, 1, 1, 0, 0, 0, 2)},
        BodyCase{"under half rounds down", R"(time="1499")", DateTime(1970, 1, 1, 0, 0, 0, 1)},
        BodyCase{"no closing quote", R"(time="1700000000000000)", kVector},
        BodyCase{"past year 9999", R"(time="9223372036854775807")", std::nullopt},
        BodyCase{"before year one", R"(time="-9223372036854775808")", std::nullopt},
        BodyCase{"over 64 bits", R"(time="99999999999999999999")", std::nullopt},
        BodyCase{"fraction", R"(time="1.5")", std::nullopt},
        BodyCase{"binary around it", std::string("\x00\xff time=\"1700000000000000\"\xfe", 27), kVector}));

// --- daytime -----------------------------------------------------------------

struct DaytimeCase {
  const char* what;
  std::string answer;
  std::optional<DateTime> utc;
};

void PrintTo(const DaytimeCase& c, std::ostream* os) { *os << c.what; }

class DaytimeAnswers : public ::testing::TestWithParam<DaytimeCase> {};

// Skipping 7 characters, the newline, five digits and a space, leaves "24-01-01 12:34:56", which
// is 17 long, so an answer needs at least 24 characters.
TEST_P(DaytimeAnswers, ReadSeventeenCharactersFromTheEighth) {
  EXPECT_EQ(NetworkTimeFetch::DaytimeInstant(GetParam().answer), GetParam().utc);
}

// Two-digit years 00 to 29 belong to the 2000s and 30 to 99 to the 1900s. Without the leading
// newline the slice starts one character late, at "4-01-01", and is refused, so the position is
// fixed and not searched for. The one-digit month row has an extra space that keeps the slice at
// 17 characters, which leaves its form as the reason for refusal.
INSTANTIATE_TEST_SUITE_P(
    , DaytimeAnswers,
    ::testing::Values(
        DaytimeCase{"the service's form", "\n60310 24-01-01 12:34:56 00 0 0  45.6 UT(NIST) *\n",
                    DateTime(2024, 1, 1, 12, 34, 56)},
        DaytimeCase{"exactly 24", "\n60310 24-01-01 12:34:56", DateTime(2024, 1, 1, 12, 34, 56)},
        DaytimeCase{"23 characters", "\n60310 24-01-01 12:34:5", std::nullopt},
        DaytimeCase{"empty", "", std::nullopt},
        DaytimeCase{"year 29 is 2029", "\n00000 29-06-30 00:00:00\n", DateTime(2029, 6, 30)},
        DaytimeCase{"year 30 is 1930", "\n00000 30-06-30 00:00:00\n", DateTime(1930, 6, 30)},
        DaytimeCase{"year 99 is 1999", "\n00000 99-12-31 23:59:59\n", DateTime(1999, 12, 31, 23, 59, 59)},
        DaytimeCase{"year 00 is 2000", "\n00000 00-02-29 00:00:00\n", DateTime(2000, 2, 29)},
        DaytimeCase{"slashes", "\n60310 24/01/01 12:34:56\n", std::nullopt},
        DaytimeCase{"one-digit month", "\n60310 24-1-01 12:34:56 \n", std::nullopt},
        DaytimeCase{"month 13", "\n60310 24-13-01 12:34:56\n", std::nullopt},
        DaytimeCase{"not a leap year", "\n60310 23-02-29 12:34:56\n", std::nullopt},
        DaytimeCase{"hour 24", "\n60310 24-01-01 24:00:00\n", std::nullopt},
        DaytimeCase{"shifted by one", "60310 24-01-01 12:34:56 00\n", std::nullopt}));

// 12:34:56 UTC becomes 15:34:56 in the fixture's zone. The handler returns after writing, which
// lets the client see the end of the answer.
TEST_F(NetworkTimeFetchTest, DaytimeGivesTheInstantInLocalTime) {
  TcpPeer peer([](int fd, const std::atomic<bool>&) {
    gloam::testing::WriteAll(fd, "\n60310 24-01-01 12:34:56 00 0 0  45.6 UT(NIST) *\n");
  });
  settings.daytimePort = peer.port();
  EXPECT_EQ(NetworkTimeFetch::Daytime(transport, settings), DateTime(2024, 1, 1, 15, 34, 56));
}

TEST_F(NetworkTimeFetchTest, DaytimeFailuresGiveTheMinimumInBoundedTime) {
  TcpPeer shortAnswer([](int fd, const std::atomic<bool>&) { gloam::testing::WriteAll(fd, "\n60310 24-01-01"); });
  // Sends a complete answer but keeps the connection open. It still counts as a failure, so the
  // client must wait for the end of the stream and give up in time.
  TcpPeer endless([](int fd, const std::atomic<bool>& stopping) {
    gloam::testing::WriteAll(fd, "\n60310 24-01-01 12:34:56 00 0 0  45.6 UT(NIST) *\n");
    gloam::testing::HoldSilently(stopping);
  });
  // Starts with a readable 24-character answer, then adds as many spaces as the byte limit, so the
  // total exceeds the limit by 24.
  TcpPeer flood([](int fd, const std::atomic<bool>&) {
    gloam::testing::WriteAll(fd, "\n60310 24-01-01 12:34:56" + std::string(NetworkTimeFetch::MaxDaytimeBytes, ' '));
  });
  // The peers are declared outside the loop so that they are still listening when their port's
  // turn comes; the last port has no listener.
  for (const int port : {shortAnswer.port(), endless.port(), flood.port(), ClosedPort()}) {
    settings.daytimePort = port;
    const auto start = Clock::now();
    const NetworkTimeFetch::Outcome outcome = NetworkTimeFetch::TryDaytime(transport, settings);
    EXPECT_LT(Clock::now() - start, 2s);
    EXPECT_FALSE(outcome.time) << port;
    EXPECT_FALSE(outcome.error.empty());
  }
  // The settings still hold the closed port from the final pass, so this checks that Daytime turns
  // that failure into the minimum value.
  EXPECT_EQ(NetworkTimeFetch::Daytime(transport, settings), DateTime::MinValue());
}

}  // namespace
