#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace gloam {

/// How much an entry matters: Error for failures the engine contained (a hook's exception,
/// a scene that did not load), Warning for calls it ignored, Info for notes.
enum class LogLevel : std::uint8_t { Info, Warning, Error };

/// One line of the log.
struct LogEntry {
  /// How much it matters.
  LogLevel level;
  std::string text;  ///< one sentence, naming the object path or file where there is one
};

/// The engine log: the last entries in memory (for tests and front-ends) and an
/// optional sink (stderr for the command line).
class EngineLog {
public:
  /// Called with every entry as it is written, on the engine's thread.
  using Sink = std::function<void(const LogEntry&)>;

  /// Keeps the entry (dropping the oldest beyond kKept) and hands it to the sink.
  void Write(LogLevel level, std::string text);
  /// Replaces the sink; an empty one keeps entries in memory only.
  void SetSink(Sink sink) { sink_ = std::move(sink); }
  /// The kept entries, oldest first.
  const std::deque<LogEntry>& entries() const { return entries_; }
  /// True when a kept entry's text contains `text`.
  bool Contains(std::string_view text) const;
  /// Forgets the kept entries (the sink has seen them already).
  void Clear() { entries_.clear(); }

  /// Entries kept in memory.
  static constexpr std::size_t kKept = 4096;

private:
  std::deque<LogEntry> entries_;
  Sink sink_;
};

/// Static face of the current engine's log. Without a current engine the text is dropped
/// (no throw), so code that may run after the engine is gone can still log.
class Log {
public:
  /// Writes an entry of that level.
  static void Info(std::string text);
  /// Writes a Warning entry.
  static void Warning(std::string text);
  /// Writes an Error entry.
  static void Error(std::string text);
};

}  // namespace gloam
