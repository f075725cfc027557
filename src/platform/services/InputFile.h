#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace gloam {

// Files the program reads from outside (settings, scene data, the device id)
// are small texts. Past this they are refused, so that a wrong path (a log, a
// device) cannot take the memory.
inline constexpr std::size_t kInputFileLimit = 4 * 1024 * 1024;

// What reading an outside file gave. `problem` completes a sentence that
// begins with the file's name ("is a folder", "is larger than 4 MiB"); the
// caller adds what to do.
struct InputFile {
  enum class Status { Read, Missing, NotRegular, TooLarge, Unreadable };
  Status status = Status::Read;
  std::string text;
  std::string problem;

  bool ok() const { return status == Status::Read; }
};

// Reads a regular file of at most `limit` bytes. Never blocks on a FIFO and
// never reads a device: anything but a regular file is refused before a byte
// is read.
InputFile ReadInputFile(const std::filesystem::path& file, std::size_t limit = kInputFileLimit);

}  // namespace gloam
