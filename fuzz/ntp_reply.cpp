// The NTP reply: any datagram as the answer of the NTP server. A short reply
// leaves the rest of the request in the buffer; every reply gives a date-time.
#include <gloamrest/roulettes/NetworkTimeFetch.h>
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  gloamfuzz::ReplyNetwork network(gloamfuzz::Text(data, size));
  gloam::TimeSettings settings;
  settings.ntpServers = {"ntp.invalid"};
  const DateTime time = NetworkTimeFetch::Ntp(network, settings);
  GLOAMFUZZ_CHECK(DateTime::Parse(time.ToStorageText()) == time);
  time.ToLocalTime();
  time.ToClockText();
  return 0;
}
