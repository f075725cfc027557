/*
 * Asks the network for the time in three ways: an NTP exchange, a web page with a time attribute,
 * and a plain-text daytime answer. Each route fetches through the given NetworkTransport and
 * passes the reply to a separate parser; the overloads without arguments take transport and
 * settings from the running application. Ntp throws on failure and returns the decoded time
 * without a zone conversion. The other two convert to local time and yield DateTime::MinValue on
 * failure, with the reason available from TryTimePage and TryDaytime.
 */
#include <gloamrest/roulettes/NetworkTimeFetch.h>

#include <algorithm>
#include <charconv>
#include <memory>
#include <optional>
#include <stdexcept>

#include <fmt/format.h>

#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/device/Application.h>
#include "roulettes/TimeAttribute.h"

#ifndef GLOAMREST_BUILD_UNIX_DAY
#error "GLOAMREST_BUILD_UNIX_DAY (days from 1970 to the build) comes from src/CMakeLists.txt"
#endif

namespace {

// The range from tab to carriage return also covers line feed, vertical tab and form feed.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A signed 64-bit decimal, with optional surrounding white space and sign.
std::optional<std::int64_t> ParseInt64(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // A digit must follow the optional sign, so a lone "-" and "+-5" are both refused.
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  // Read the magnitude as unsigned so that the most negative value fits.
  std::uint64_t magnitude = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  // Refuses a magnitude beyond 64 bits and trailing text, as in "12abc".
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  constexpr std::uint64_t kLimit = static_cast<std::uint64_t>(INT64_MAX);
  if (magnitude > kLimit + (negative ? 1 : 0)) return std::nullopt;
  // The magnitude of INT64_MIN is one more than the largest positive value, so it cannot be cast
  // and then negated like the others.
  if (negative) return magnitude == kLimit + 1 ? INT64_MIN : -static_cast<std::int64_t>(magnitude);
  return static_cast<std::int64_t>(magnitude);
}

// Reads two characters without a bounds check; the caller must make sure that both exist.
bool TwoDigits(std::string_view text, std::size_t at, int& out) {
  const char a = text[at], b = text[at + 1];
  if (a < '0' || a > '9' || b < '0' || b > '9') return false;
  out = (a - '0') * 10 + (b - '0');
  return true;
}

gloam::NetworkTransport& CurrentNetwork() { return gloam::Engine::Current().network(); }

const gloam::TimeSettings& CurrentSettings() { return gloam::Application::settings().time; }

}  // namespace

// --- NTP ---------------------------------------------------------------------

DateTime NetworkTimeFetch::Ntp() { return Ntp(CurrentNetwork(), CurrentSettings()); }

DateTime NetworkTimeFetch::Ntp(gloam::NetworkTransport& network, const gloam::TimeSettings& settings) {
  if (settings.ntpServers.empty()) throw gloam::NetworkError("no NTP server is set");
  // One buffer serves as both request and reply, so bytes the server does not fill keep the
  // request's values.
  std::array<std::uint8_t, NtpPacketSize> packet{};
  packet[0] = 0x1B;  // leap indicator 0, version 3, mode 3 (client)
  const std::string& server = settings.ntpServers.front();
  const std::size_t got = network.UdpExchange(server, settings.ntpPort, packet, NtpReceiveTimeout);
  // A short reply would be read from the request's zeros: it is no time at all.
  if (got < NtpPacketSize)
    throw gloam::NetworkError(fmt::format("the NTP reply of {} is {} bytes, shorter than the {}-byte header; it is "
                                          "not an answer",
                                          server, got, NtpPacketSize));
  // The transmit time starts at byte 40. Left unchecked, zeros would decode as the start of an
  // era, 1900-01-01 or 2036-02-07 06:28:16 depending on the pivot, instead of failing.
  if (std::all_of(packet.begin() + 40, packet.end(), [](std::uint8_t b) { return b == 0; }))
    throw gloam::NetworkError(fmt::format("the NTP reply of {} carries no transmit time (zero); it is not an answer",
                                          server));
  return NtpTransmitTime(packet);
}

DateTime NetworkTimeFetch::BuildDate() {
  return DateTime(DateTime::UnixEpochTicks + std::int64_t{GLOAMREST_BUILD_UNIX_DAY} * TimeSpan::TicksPerDay);
}

// With the build day as pivot, times up to about 68 years on either side of the build decode to
// the right era.
DateTime NetworkTimeFetch::NtpTransmitTime(const std::array<std::uint8_t, NtpPacketSize>& packet) {
  return NtpTransmitTime(packet, BuildDate());
}

DateTime NetworkTimeFetch::NtpTransmitTime(const std::array<std::uint8_t, NtpPacketSize>& packet, DateTime pivot) {
  // The words as a little-endian machine loads them; SwapEndianness makes them the wire's big-endian values.
  auto loaded = [&](std::size_t at) -> std::uint64_t {
    return static_cast<std::uint64_t>(packet[at]) | static_cast<std::uint64_t>(packet[at + 1]) << 8 |
           static_cast<std::uint64_t>(packet[at + 2]) << 16 | static_cast<std::uint64_t>(packet[at + 3]) << 24;
  };
  const std::uint32_t wireSeconds = SwapEndianness(loaded(40));
  const std::uint64_t fractPart = SwapEndianness(loaded(44));
  // The era nearest the pivot: the seconds' offset from the pivot's own low 32 bits, taken as a signed
  // 32-bit step (RFC 5905, section 6), so 2036-02-07 06:28:16 follows 06:28:15 instead of 1900.
  const DateTime epoch(1900, 1, 1);
  const std::int64_t pivotSeconds = (pivot - epoch).Ticks() / TimeSpan::TicksPerSecond;
  // Unsigned subtraction wraps and the cast makes the difference signed. With pivotSeconds
  // 4294967290 and wireSeconds 5 the step is 11, so seconds becomes 4294967301, just past the
  // 32-bit wrap.
  const auto step = static_cast<std::int32_t>(wireSeconds - static_cast<std::uint32_t>(pivotSeconds));
  const std::int64_t seconds = pivotSeconds + step;
  // An early pivot combined with a backward step can land before 1900, and the unsigned cast below
  // would turn that negative count into a huge one.
  if (seconds < 0) throw std::out_of_range("the NTP era's pivot lies before 1968");
  // The fraction counts units of 1/2^32 second, so 0x80000000 gives 500 ms. It is held in 64 bits
  // because the product with 1000 does not fit in 32.
  const std::uint64_t milliseconds =
      static_cast<std::uint64_t>(seconds) * 1000 + (fractPart * 1000) / 0x1'0000'0000ULL;
  return epoch.Add(TimeSpan(static_cast<std::int64_t>(milliseconds) * TimeSpan::TicksPerMillisecond));
}

// Only the low 32 bits take part: 0x11223344 becomes 0x44332211.
std::uint32_t NetworkTimeFetch::SwapEndianness(std::uint64_t x) {
  return static_cast<std::uint32_t>(((x & 0x0000'00ff) << 24) | ((x & 0x0000'ff00) << 8) | ((x & 0x00ff'0000) >> 8) |
                                    ((x & 0xff00'0000) >> 24));
}

// --- HTTP time page ----------------------------------------------------------

DateTime NetworkTimeFetch::TimePage() { return TimePage(CurrentNetwork(), CurrentSettings()); }

DateTime NetworkTimeFetch::TimePage(gloam::NetworkTransport& network, const gloam::TimeSettings& settings) {
  return TryTimePage(network, settings).time.value_or(DateTime::MinValue());
}

// The outcome holds either a time and an empty reason, or no time and a reason. Exceptions derived
// from std::exception are caught and become the reason, so a transport failure does not reach the
// caller.
NetworkTimeFetch::Outcome NetworkTimeFetch::TryTimePage(gloam::NetworkTransport& network,
                                                        const gloam::TimeSettings& settings) {
  gloam::HttpRequest request;
  request.host = settings.httpHost;
  request.port = settings.httpPort;
  request.pathAndQuery = std::string(TimePagePath);
  request.headers = {
      "Accept: text/html, application/xhtml+xml, */*",
      "User-Agent: Mozilla/5.0 (compatible; MSIE 10.0; Windows NT 6.1; Trident/6.0)",
      "Content-Type: application/x-www-form-urlencoded",
  };
  // A cached page would carry the time of an earlier answer.
  request.noCache = true;
  request.timeout = std::chrono::milliseconds(settings.httpTimeoutMs);
  request.maxBodyBytes = MaxTimePageBytes;
  try {
    const gloam::HttpResponse response = network.HttpGet(request);
    if (response.status != 200)
      return {std::nullopt, fmt::format("the time page answered with status {}, not 200", response.status)};
    const std::optional<DateTime> instant = TimePageInstant(response.body);
    if (!instant)
      return {std::nullopt, "the time page holds no time=\"...\" with a microsecond count in the date-time range"};
    return {instant->ToLocalTime(), {}};
  } catch (const std::exception& e) {
    return {std::nullopt, e.what()};
  }
}

std::optional<DateTime> NetworkTimeFetch::TimePageInstant(std::string_view body) {
  const std::optional<std::string_view> digits = gloamrest::roulettes::FirstTimeAttribute(body);
  if (!digits) return std::nullopt;
  const std::optional<std::int64_t> microseconds = ParseInt64(*digits);
  if (!microseconds) return std::nullopt;
  try {
    // The count is in microseconds since 1970, and AddMilliseconds rounds it to a whole
    // millisecond: 1700000000123456 becomes 1700000000123 ms. A count too large for the calendar
    // throws and ends as no value.
    return DateTime(1970, 1, 1).AddMilliseconds(static_cast<double>(*microseconds) / 1000.0);
  } catch (const std::out_of_range&) {
    return std::nullopt;
  }
}

// --- daytime -----------------------------------------------------------------

DateTime NetworkTimeFetch::Daytime() { return Daytime(CurrentNetwork(), CurrentSettings()); }

DateTime NetworkTimeFetch::Daytime(gloam::NetworkTransport& network, const gloam::TimeSettings& settings) {
  return TryDaytime(network, settings).time.value_or(DateTime::MinValue());
}

NetworkTimeFetch::Outcome NetworkTimeFetch::TryDaytime(gloam::NetworkTransport& network,
                                                       const gloam::TimeSettings& settings) {
  try {
    const std::string answer = network.TcpReadAll(settings.daytimeHost, settings.daytimePort,
                                                  std::chrono::milliseconds(settings.httpTimeoutMs), MaxDaytimeBytes);
    const std::optional<DateTime> instant = DaytimeInstant(answer);
    if (!instant)
      return {std::nullopt, fmt::format("the daytime answer ({} bytes) has no yy-MM-dd HH:mm:ss at its eighth character",
                                        answer.size())};
    return {instant->ToLocalTime(), {}};
  } catch (const std::exception& e) {
    return {std::nullopt, e.what()};
  }
}

std::optional<DateTime> NetworkTimeFetch::DaytimeInstant(std::string_view answer) {
  // The slice below needs 7 skipped characters plus 17 of date and time. This test also guarantees
  // the positions that TwoDigits reads unchecked.
  if (answer.size() < 24) return std::nullopt;
  const std::string_view s = answer.substr(7, 17);  // yy-MM-dd HH:mm:ss
  int yy = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  const bool shaped = TwoDigits(s, 0, yy) && s[2] == '-' && TwoDigits(s, 3, month) && s[5] == '-' &&
                      TwoDigits(s, 6, day) && s[8] == ' ' && TwoDigits(s, 9, hour) && s[11] == ':' &&
                      TwoDigits(s, 12, minute) && s[14] == ':' && TwoDigits(s, 15, second);
  if (!shaped) return std::nullopt;
  // Two-digit years split at 30: 29 means 2029 and 30 means 1930.
  const int year = yy < 30 ? 2000 + yy : 1900 + yy;
  try {
    // The shape test lets through fields such as month 13 or hour 25; the constructor refuses
    // them, which also ends as no value.
    return DateTime(year, month, day, hour, minute, second);
  } catch (const std::out_of_range&) {
    return std::nullopt;
  }
}
