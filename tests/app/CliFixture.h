#pragma once
// The command line as a user runs it: a real process on a scratch profile.
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "platform/services/TempDir.h"

namespace gloamrest::testing {

struct Outcome {
  int exitCode;
  std::string output;  // stdout and stderr together
};

// Runs a shell command line and gives its exit code and what it wrote to stdout.
inline Outcome RunCommand(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) throw std::runtime_error("popen failed");
  std::string output;
  std::array<char, 4096> buffer{};
  while (std::size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) output.append(buffer.data(), n);
  const int status = pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

class Cli : public ::testing::Test {
protected:
  Outcome Gloamrest(const std::string& args) { return GloamrestIn(profile, args); }
  Outcome GloamrestIn(const gloam::testing::TempDir& dir, const std::string& args) {
    return RunCommand(std::string(GLOAMREST_BINARY) + " --profile '" + dir.path().string() + "' " + args + " 2>&1");
  }

  gloam::testing::TempDir profile;
};

}  // namespace gloamrest::testing
