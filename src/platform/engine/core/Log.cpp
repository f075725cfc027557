/*
 * Keeps an engine's latest log entries and passes each to an optional sink; the static calls write
 * to the current engine's log and drop the text when there is none.
 */
#include <gloamrest/engine/core/Log.h>

#include <gloamrest/engine/core/Engine.h>

namespace gloam {

void EngineLog::Write(LogLevel level, std::string text) {
  entries_.push_back(LogEntry{level, std::move(text)});
  if (entries_.size() > kKept) entries_.pop_front();
  if (sink_) sink_(entries_.back());
}

// Searches only the entries still kept, with case counting; an empty text matches any entry.
bool EngineLog::Contains(std::string_view text) const {
  for (const auto& e : entries_)
    if (e.text.find(text) != std::string::npos) return true;
  return false;
}

namespace {
void WriteCurrent(LogLevel level, std::string text) {
  if (Engine* engine = Engine::TryCurrent()) engine->log().Write(level, std::move(text));
}
}  // namespace

void Log::Info(std::string text) { WriteCurrent(LogLevel::Info, std::move(text)); }
void Log::Warning(std::string text) { WriteCurrent(LogLevel::Warning, std::move(text)); }
void Log::Error(std::string text) { WriteCurrent(LogLevel::Error, std::move(text)); }

}  // namespace gloam
