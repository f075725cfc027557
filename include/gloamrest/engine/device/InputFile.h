#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace gloam {

/// The size past which an outside file is refused. Files the program reads from outside
/// (settings, scene data, the device id, a host's scripts) are small texts, so that a wrong path
/// (a log, a device) cannot take the memory.
inline constexpr std::size_t kInputFileLimit = 4 * 1024 * 1024;

/// What reading an outside file gave. `problem` completes a sentence that begins with the
/// file's name ("is a folder, not a regular file", "is larger than 4 MiB"); the caller adds
/// what to do.
struct InputFile {
  /// How the read went.
  enum class Status {
    Read,        ///< `text` holds the whole file
    Missing,     ///< no such file
    NotRegular,  ///< a folder, FIFO, device or socket: refused before a byte is read
    TooLarge,    ///< over the limit: refused
    Unreadable   ///< it could not be opened or read (permissions, I/O)
  };
  Status status = Status::Read;  ///< how the read went
  std::string text;              ///< the file's bytes, when Read
  std::string problem;           ///< what is wrong, when not Read

  /// True when the file was read.
  bool ok() const { return status == Status::Read; }
};

/// Reads a regular file of at most `limit` bytes. Never blocks on a FIFO and never reads a
/// device: the type is checked on the opened file, and anything but a regular file is refused
/// before a byte is read. Never throws for what the file is; the status says.
InputFile ReadInputFile(const std::filesystem::path& file, std::size_t limit = kInputFileLimit);

}  // namespace gloam
