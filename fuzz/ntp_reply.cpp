// The NTP reply: any datagram as the answer of the NTP server. A reply shorter
// than the header, or without a transmit time, is refused; every other one
// gives a date-time.
#include <algorithm>

#include <gloamrest/roulettes/NetworkTimeFetch.h>
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  gloamfuzz::ReplyNetwork network(gloamfuzz::Text(data, size));
  gloam::TimeSettings settings;
  settings.ntpServers = {"ntp.invalid"};
  DateTime time;
  try {
    time = NetworkTimeFetch::Ntp(network, settings);
  } catch (const gloam::NetworkError&) {
    GLOAMFUZZ_CHECK(size < NetworkTimeFetch::NtpPacketSize ||
                    std::all_of(data + 40, data + NetworkTimeFetch::NtpPacketSize, [](std::uint8_t b) { return b == 0; }));
    return 0;
  }
  GLOAMFUZZ_CHECK(DateTime::Parse(time.ToStorageText()) == time);
  time.ToLocalTime();
  time.ToClockText();
  return 0;
}
