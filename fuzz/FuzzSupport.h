#pragma once
// What the fuzz targets share: engines on in-memory stores whose network
// answers nothing (a fuzzed input must never reach a real host), and a
// transport that answers with the fuzzed bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/services/NetworkTransport.h>

namespace gloamfuzz {

inline std::string_view Text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// A property of the code under test that an input broke: a finding, like a crash.
#define GLOAMFUZZ_CHECK(condition)                                                    \
  do {                                                                                \
    if (!(condition)) {                                                               \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                   \
    }                                                                                 \
  } while (false)

// Every exchange fails, as with the network unplugged.
class NoNetwork final : public gloam::NetworkTransport {
public:
  std::size_t UdpExchange(const std::string&, int, std::span<std::uint8_t>, std::chrono::milliseconds) override {
    throw gloam::NetworkError("no network while fuzzing");
  }
  gloam::HttpResponse HttpGet(const gloam::HttpRequest&) override {
    throw gloam::NetworkError("no network while fuzzing");
  }
  std::string TcpReadAll(const std::string&, int, std::chrono::milliseconds, std::size_t) override {
    throw gloam::NetworkError("no network while fuzzing");
  }
};

// Every exchange answers with `reply`, within the bounds the caller set.
class ReplyNetwork final : public gloam::NetworkTransport {
public:
  explicit ReplyNetwork(std::string_view reply, long status = 200) : reply_(reply), status_(status) {}

  std::size_t UdpExchange(const std::string&, int, std::span<std::uint8_t> buffer,
                          std::chrono::milliseconds) override {
    const std::size_t n = std::min(buffer.size(), reply_.size());
    std::memcpy(buffer.data(), reply_.data(), n);
    return n;
  }
  gloam::HttpResponse HttpGet(const gloam::HttpRequest& request) override {
    if (reply_.size() > request.maxBodyBytes) throw gloam::NetworkError("body over the bound");
    return {status_, reply_};
  }
  std::string TcpReadAll(const std::string&, int, std::chrono::milliseconds, std::size_t maxBytes) override {
    if (reply_.size() > maxBytes) throw gloam::NetworkError("answer over the bound");
    return reply_;
  }

private:
  std::string reply_;
  long status_;
};

// An engine without a profile (in-memory stores, built-in scenes), silent,
// offline.
inline gloam::EngineOptions OfflineOptions() {
  gloam::EngineOptions options;
  options.network = std::make_shared<NoNetwork>();
  options.logSink = [](const gloam::LogEntry&) {};
  return options;
}

}  // namespace gloamfuzz
