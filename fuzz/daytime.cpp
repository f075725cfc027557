// The daytime answer: any text the daytime server sends before it closes. An
// answer without "yy-MM-dd HH:mm:ss" at its eighth character gives nothing and
// a reason.
#include <gloamrest/roulettes/NetworkTimeFetch.h>
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  gloamfuzz::ReplyNetwork network(gloamfuzz::Text(data, size));
  const gloam::TimeSettings settings;
  const NetworkTimeFetch::Outcome outcome = NetworkTimeFetch::TryDaytime(network, settings);
  GLOAMFUZZ_CHECK(outcome.time.has_value() != !outcome.error.empty());
  if (outcome.time) GLOAMFUZZ_CHECK(DateTime::Parse(outcome.time->ToStorageText()) == *outcome.time);
  return 0;
}
