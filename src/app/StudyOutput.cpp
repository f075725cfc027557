/*
 * Passes each call on to the atomic writer and turns its OutputFileError into a CommandError with
 * the same text and exit code 2; other exceptions go through untouched. WriteStudyFile shows the
 * order the calls need: construct, write, then commit.
 */
#include "app/StudyOutput.h"

#include <fmt/format.h>

#include "app/Command.h"
#include "platform/services/OutputFile.h"

namespace gloamrest::app {
namespace {

// The writer's sentences name the file and what to do; a study's failures are bad input (exit 2).
template <class F>
auto AsCommandError(F&& f) {
  try {
    return f();
  } catch (const gloam::OutputFileError& e) {
    throw CommandError(e.what(), 2);
  }
}

}  // namespace

StudyOutput::StudyOutput(std::string file)
    : out_(AsCommandError([&] { return std::make_unique<gloam::OutputFile>(file); })) {}

StudyOutput::~StudyOutput() = default;

void StudyOutput::Write(std::string_view text) {
  AsCommandError([&] { out_->Write(text); });
}

void StudyOutput::Commit() {
  AsCommandError([&] { out_->Commit(); });
}

void StudyOutput::CheckWritable(const std::string& file, const std::string& option, const std::string& profileDir) {
  // The path is tried first, so one that would fail both tests gets the first one's message.
  AsCommandError([&] {
    gloam::CheckOutputWritable(file);
    gloam::RefuseProfileFile(file, profileDir, option + " file");
  });
}

void WriteStudyFile(const std::string& file, std::string_view text) {
  StudyOutput out(file);
  out.Write(text);
  out.Commit();
}

}  // namespace gloamrest::app
