#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <gloamrest/roulettes/DateTime.h>
#include <gloamrest/services/NetworkTransport.h>
#include <gloamrest/services/Settings.h>

/// The three network time sources every cooldown class carries: NTP over UDP, the HTTP time page
/// and the daytime service over TCP. The overloads without a transport use the current engine's
/// network transport and [time] settings (they throw std::logic_error without a current engine).
class NetworkTimeFetch {
public:
  /// Bytes of an NTP request and reply.
  static constexpr std::size_t NtpPacketSize = 48;
  /// How long the NTP exchange waits for the reply.
  static constexpr std::chrono::milliseconds NtpReceiveTimeout{3000};
  /// The time page's path on the HTTP host.
  static constexpr std::string_view TimePagePath = "/actualtime.cgi?lzbc=siqm9b";
  /// A longer time page is a failure.
  static constexpr std::size_t MaxTimePageBytes = 1 << 20;
  /// A longer daytime answer is a failure.
  static constexpr std::size_t MaxDaytimeBytes = 4096;

  /// What a fetch got, or why it got nothing.
  struct Outcome {
    std::optional<DateTime> time;  ///< the time got
    std::string error;  ///< why none, when none
  };

  /// NTP from the first configured server: UTC. Throws gloam::NetworkError when the exchange fails,
  /// no server is set, the reply is shorter than NtpPacketSize or carries no transmit time (zero).
  static DateTime Ntp();
  /// Ntp through `network` with `settings`.
  static DateTime Ntp(gloam::NetworkTransport& network, const gloam::TimeSettings& settings);
  /// The transmit timestamp of a reply, UTC: its seconds wrap every 2^32 s (136 years), so they are
  /// read in the era that puts them nearest `pivot` (within 68 years of it). BuildDate by default.
  static DateTime NtpTransmitTime(const std::array<std::uint8_t, NtpPacketSize>& packet);
  /// NtpTransmitTime with the era nearest `pivot`, which must lie after 1968-01-20.
  static DateTime NtpTransmitTime(const std::array<std::uint8_t, NtpPacketSize>& packet, DateTime pivot);
  /// The day this program was built (midnight UTC), the pivot of the NTP era.
  static DateTime BuildDate();
  /// The low 32 bits of `x` in reverse byte order.
  static std::uint32_t SwapEndianness(std::uint64_t x);

  /// The HTTP time page, in local time; the minimum date-time on any failure.
  static DateTime TimePage();
  /// TimePage through `network` with `settings`.
  static DateTime TimePage(gloam::NetworkTransport& network, const gloam::TimeSettings& settings);
  /// TimePage with the reason of a failure.
  static Outcome TryTimePage(gloam::NetworkTransport& network, const gloam::TimeSettings& settings);
  /// The instant in the page's body, still in UTC; nothing when there is none.
  static std::optional<DateTime> TimePageInstant(std::string_view body);

  /// The daytime service, in local time; the minimum date-time on any failure.
  static DateTime Daytime();
  /// Daytime through `network` with `settings`.
  static DateTime Daytime(gloam::NetworkTransport& network, const gloam::TimeSettings& settings);
  /// Daytime with the reason of a failure.
  static Outcome TryDaytime(gloam::NetworkTransport& network, const gloam::TimeSettings& settings);
  /// The instant of a daytime answer, still in UTC; nothing when it does not fit.
  static std::optional<DateTime> DaytimeInstant(std::string_view answer);
};
