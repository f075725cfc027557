#pragma once

#include <sys/types.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace gloam {

// Files the program writes (replays, event logs, pictures, study tables) are
// written whole or not at all: the bytes go to a temporary file beside the
// target, which is synced and renamed over it. A kill at any instant leaves
// the old file or the new one, never a torn or empty one.

// Why a file could not be written, as a sentence naming the file and what to do.
class OutputFileError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class OutputFile {
public:
  /// Opens a fresh temporary file beside `target` with permission `mode`
  /// (less the umask; 0600 for files holding key material). Throws
  /// OutputFileError when the folder cannot take it or `target` names a
  /// folder, FIFO or device. A symbolic link is followed: its target is replaced.
  explicit OutputFile(const std::filesystem::path& target, mode_t mode = 0644);
  /// Without Commit the temporary file is removed and the target left as it was.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  /// Appends bytes; throws OutputFileError (the disk is full, ...).
  void Write(std::string_view bytes);
  /// Syncs the bytes, renames them over the target and syncs the folder, so
  /// the new file survives a power cut too. Throws OutputFileError; the target
  /// is then unchanged.
  void Commit();

  /// The path as given (the error messages name it so).
  const std::filesystem::path& target() const { return display_; }

private:
  [[noreturn]] void Fail(const std::string& what, int error);
  void Discard();

  std::filesystem::path display_;  // as given
  std::filesystem::path target_;   // what is replaced: a link's target
  std::filesystem::path temp_;
  int fd_ = -1;
};

/// Writes `bytes` as the whole of `file`, atomically (see OutputFile).
void WriteOutputFile(const std::filesystem::path& file, std::string_view bytes, mode_t mode = 0644);

/// Checks, before any work whose result goes to `file`, that it can be
/// written: its folder exists and takes new files, and `file` is not a folder,
/// FIFO, device or socket. Throws OutputFileError saying what to change.
void CheckOutputWritable(const std::filesystem::path& file);

/// Throws OutputFileError when `file` resolves to one of the profile's own
/// files (its stores, settings, device id, their journals or the lock), which
/// an output written over them would destroy. `what` names the output ("the
/// replay file").
void RefuseProfileFile(const std::filesystem::path& file, const std::filesystem::path& profileDir,
                       std::string_view what);

}  // namespace gloam
