// `gloamrest time`, run as a process against peers this test serves on 127.0.0.1.
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/CliFixture.h"
#include "platform/services/LocalPeers.h"
#include "platform/services/TempDir.h"

namespace {

using gloam::testing::ClosedPort;
using gloam::testing::HttpPeer;
using gloam::testing::NtpReply;
using gloam::testing::TcpPeer;
using gloam::testing::UdpPeer;
using ::testing::HasSubstr;

// One finished run of the program. The two output streams are kept apart so that a test can
// require a failure to leave stdout empty.
struct Outcome {
  int exitCode;
  std::string out;
  std::string err;
};

class TimeCommand : public ::testing::Test {
protected:
  // Runs the program through a shell command line. Standard error goes to a file in the profile
  // directory and is read back at once, because the next run's `2>` overwrites it. `args` is
  // pasted in unquoted, so the shell splits it into separate arguments.
  Outcome Gloamrest(const std::string& args) {
    const std::string errFile = (profile / "stderr.txt").string();
    // Three hours east, so local results differ from UTC ones.
    const std::string command = "TZ=XYZ-3 " + std::string(GLOAMREST_BINARY) + " --profile '" +
                                profile.path().string() + "' " + args + " 2>'" + errFile + "'";
    const auto run = gloamrest::testing::RunCommand(command);
    return {run.exitCode, run.output, gloam::testing::ReadFile(errFile)};
  }

  // GoogleTest builds a new fixture for each test, so settings written here by one test do not
  // reach another.
  gloam::testing::TempDir profile;
};

TEST_F(TimeCommand, NtpPrintsTheUtcTime) {
  // NTP counts seconds from 1900: 3,913,056,000 less the 2,208,988,800 seconds up to 1970 gives
  // Unix time 1,704,067,200, the start of 2024 in UTC. The fraction counts 1/2^32 of a second, so
  // 1 << 31 is half a second.
  UdpPeer peer([](const std::string&) { return NtpReply(3'913'056'000u, 1u << 31); });
  const Outcome run = Gloamrest(fmt::format("time ntp --host 127.0.0.1 --port {}", peer.port()));
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, fmt::format("ntp 127.0.0.1:{}: 2024-01-01 00:00:00.500 (UTC)\n", peer.port()));
}

TEST_F(TimeCommand, JsonNamesSourceOutcomeTimeAndTicks) {
  UdpPeer peer([](const std::string&) { return NtpReply(3'913'056'000u, 1u << 31); });
  const Outcome run = Gloamrest(fmt::format("time ntp --host 127.0.0.1 --port {} --json", peer.port()));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const auto j = nlohmann::json::parse(run.out);
  EXPECT_EQ(j["source"], "ntp");
  EXPECT_EQ(j["ok"], true);
  EXPECT_EQ(j["time"], "2024-01-01 00:00:00.500");
  // Ticks are 100 ns steps from 0001-01-01, so the half second adds 5,000,000 to midnight's
  // 638,396,640,000,000,000.
  EXPECT_EQ(j["ticks"], 638'396'640'005'000'000);
  EXPECT_FALSE(j.contains("error"));
}

TEST_F(TimeCommand, HttpAndDaytimeGiveLocalTime) {
  // The page gives microseconds since 1970: 1,700,000,000 seconds is 2023-11-14 22:13:20 UTC,
  // which the three-hour zone moves past midnight to 01:13:20 on the 15th.
  HttpPeer page(200, R"(<b time="1700000000000000"/>)");
  TcpPeer daytime([](int fd, const std::atomic<bool>&) {
    gloam::testing::WriteAll(fd, "\n60310 24-01-01 12:34:56 00 0 0  45.6 UT(NIST) *\n");
  });
  const Outcome http = Gloamrest(fmt::format("time http --host 127.0.0.1 --port {} --json", page.port()));
  ASSERT_EQ(http.exitCode, 0) << http.err;
  EXPECT_EQ(nlohmann::json::parse(http.out)["time"], "2023-11-15 01:13:20.000");
  const Outcome day = Gloamrest(fmt::format("time daytime --host 127.0.0.1 --port {}", daytime.port()));
  ASSERT_EQ(day.exitCode, 0) << day.err;
  // The server's 12:34:56 is UTC, so three hours are added.
  EXPECT_THAT(day.out, HasSubstr("2024-01-01 15:34:56.000 (local time)"));
}

struct FailCase {
  const char* what;
  const char* source;
  const char* reason;
};

// GoogleTest finds this by argument-dependent lookup and shows `what` for a failing case; the
// generated test names carry only an index.
void PrintTo(const FailCase& c, std::ostream* os) { *os << c.what; }

class TimeCommandFailure : public TimeCommand, public ::testing::WithParamInterface<FailCase> {};

TEST_P(TimeCommandFailure, SaysWhyOnStderrAndInTheJson) {
  const FailCase& c = GetParam();
  HttpPeer missing(404, "gone");
  // The http case needs a server that answers with a bad status, while the other two need a port
  // where nothing listens.
  const int port = std::string(c.source) == "http" ? missing.port() : ClosedPort();
  const Outcome text = Gloamrest(fmt::format("time {} --host 127.0.0.1 --port {}", c.source, port));
  EXPECT_EQ(text.exitCode, 1);
  EXPECT_EQ(text.out, "");
  EXPECT_THAT(text.err, HasSubstr(fmt::format("the {} fetch from 127.0.0.1:{} failed", c.source, port)));
  EXPECT_THAT(text.err, HasSubstr(c.reason));
  EXPECT_THAT(text.err, HasSubstr("--host and --port"));

  // With --json the failure is still a parsable object on stdout, and only the exit code and `ok`
  // mark it as one.
  const Outcome json = Gloamrest(fmt::format("time {} --host 127.0.0.1 --port {} --json", c.source, port));
  EXPECT_EQ(json.exitCode, 1);
  const auto j = nlohmann::json::parse(json.out);
  EXPECT_EQ(j["source"], c.source);
  EXPECT_EQ(j["ok"], false);
  // This is tick 0 written as a date, so the two time fields agree on a failure too.
  EXPECT_EQ(j["time"], "0001-01-01 00:00:00.000");
  EXPECT_EQ(j["ticks"], 0);
  EXPECT_THAT(j["error"].get<std::string>(), HasSubstr(c.reason));
}

INSTANTIATE_TEST_SUITE_P(, TimeCommandFailure,
                         ::testing::Values(FailCase{"ntp refused", "ntp", "no reply"},
                                           FailCase{"page status", "http", "status 404"},
                                           FailCase{"daytime refused", "daytime", "cannot connect"}));

TEST_F(TimeCommand, NtpRepliesThatAreNoAnswerFailWithTheReason) {
  // The first two replies are cut short of the header; the last is built like a good one but has a
  // transmit time of zero, which would read as 1900-01-01 if it were converted.
  const std::pair<std::string, const char*> replies[] = {
      {"", "is 0 bytes, shorter than the 48-byte header"},
      {std::string(8, '\x1C'), "is 8 bytes, shorter than the 48-byte header"},
      {NtpReply(0, 0), "carries no transmit time"},
  };
  for (const auto& [reply, reason] : replies) {
    // The init-capture gives the lambda a plain reference, since a structured binding cannot be
    // captured by name before C++20. The reference stays valid because the peer is destroyed at
    // the end of each pass.
    UdpPeer peer([&reply = reply](const std::string&) { return reply; });
    const Outcome run = Gloamrest(fmt::format("time ntp --host 127.0.0.1 --port {} --json", peer.port()));
    EXPECT_EQ(run.exitCode, 1) << reason;
    const auto j = nlohmann::json::parse(run.out);
    EXPECT_EQ(j["ok"], false);
    EXPECT_EQ(j["ticks"], 0) << "never 1900-01-01";
    EXPECT_THAT(j["error"].get<std::string>(), HasSubstr(reason));
  }
}

TEST_F(TimeCommand, HostAndPortDefaultToTheSettings) {
  UdpPeer peer([](const std::string&) { return NtpReply(3'913'056'000u, 0); });
  // The peer has to exist first, because its port is written into the settings.
  gloam::testing::WriteFile(profile / "settings.toml",
                            fmt::format("[time]\nntp_servers = [\"127.0.0.1\"]\nntp_port = {}\n", peer.port()));
  const Outcome run = Gloamrest("time ntp");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_THAT(run.out, HasSubstr("2024-01-01 00:00:00.000"));
  // Only a nonzero exit is required here, not a particular code or message.
  EXPECT_NE(Gloamrest("time ntp --port 0").exitCode, 0);
  EXPECT_NE(Gloamrest("time sundial").exitCode, 0);
}

}  // namespace
