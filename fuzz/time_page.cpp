// The time page: any body of a 200 answer (the first byte picks another status
// now and then). A body without a usable time="..." gives nothing and a reason.
#include <gloamrest/roulettes/NetworkTimeFetch.h>
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const long status = size > 0 && data[0] == 0xff ? 500 : 200;
  gloamfuzz::ReplyNetwork network(gloamfuzz::Text(data, size), status);
  const gloam::TimeSettings settings;
  const NetworkTimeFetch::Outcome outcome = NetworkTimeFetch::TryTimePage(network, settings);
  GLOAMFUZZ_CHECK(outcome.time.has_value() != !outcome.error.empty());
  if (outcome.time) outcome.time->ToStorageText();
  return 0;
}
