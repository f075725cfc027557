#include "app/StudyOutput.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fmt/format.h>

#include "app/Command.h"

namespace gloamrest::app {
namespace {

std::string TempBeside(const std::string& file) {
  static std::atomic<unsigned> counter{0};
  return fmt::format("{}.tmp-{}-{}", file, ::getpid(), counter++);
}

[[noreturn]] void Fail(const std::string& file, const char* what, int why) {
  throw CommandError(fmt::format("cannot write '{}' ({}: {}); check the path, its folder and the free space", file,
                                 what, std::strerror(why)),
                     2);
}

}  // namespace

StudyOutput::StudyOutput(std::string file) : file_(std::move(file)), temp_(TempBeside(file_)) {
  out_ = std::fopen(temp_.c_str(), "wxe");
  if (!out_) Fail(file_, "opening a file beside it", errno);
}

StudyOutput::~StudyOutput() {
  if (!out_) return;
  std::fclose(out_);
  std::remove(temp_.c_str());
}

void StudyOutput::Write(std::string_view text) {
  if (std::fwrite(text.data(), 1, text.size(), out_) != text.size()) Fail(file_, "writing", errno);
}

void StudyOutput::Commit() {
  std::FILE* out = out_;
  out_ = nullptr;
  const bool written = std::fflush(out) == 0 && ::fsync(::fileno(out)) == 0;
  const int why = errno;
  if (std::fclose(out) != 0 || !written) {
    std::remove(temp_.c_str());
    Fail(file_, "finishing", why);
  }
  if (std::rename(temp_.c_str(), file_.c_str()) != 0) {
    const int renameWhy = errno;
    std::remove(temp_.c_str());
    Fail(file_, "putting it in place", renameWhy);
  }
}

void StudyOutput::CheckWritable(const std::string& file, const std::string& option) {
  std::error_code ignored;
  if (std::filesystem::is_directory(file, ignored))
    throw CommandError(option + " '" + file + "' is a folder; name a file", 2);
  // The temporary file beside it is what the writing needs.
  const std::string probe = TempBeside(file);
  std::FILE* out = std::fopen(probe.c_str(), "wxe");
  if (!out)
    throw CommandError(fmt::format("cannot write {} '{}' ({}); check the path and its folder", option, file,
                                   std::strerror(errno)),
                       2);
  std::fclose(out);
  std::remove(probe.c_str());
}

void WriteStudyFile(const std::string& file, std::string_view text) {
  StudyOutput out(file);
  out.Write(text);
  out.Commit();
}

}  // namespace gloamrest::app
