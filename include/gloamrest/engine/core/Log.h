#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace gloam {

enum class LogLevel : std::uint8_t { Info, Warning, Error };

struct LogEntry {
  LogLevel level;
  std::string text;
};

// The engine log: the last entries in memory (for tests and front-ends) and an
// optional sink (stderr for the command line).
class EngineLog {
public:
  using Sink = std::function<void(const LogEntry&)>;

  void Write(LogLevel level, std::string text);
  void SetSink(Sink sink) { sink_ = std::move(sink); }
  const std::deque<LogEntry>& entries() const { return entries_; }
  bool Contains(std::string_view text) const;
  void Clear() { entries_.clear(); }

  static constexpr std::size_t kKept = 4096;

private:
  std::deque<LogEntry> entries_;
  Sink sink_;
};

// Static face of the current engine's log.
class Log {
public:
  static void Info(std::string text);
  static void Warning(std::string text);
  static void Error(std::string text);
};

}  // namespace gloam
