#pragma once
// A file in a folder of the fuzzing process's own, written afresh for each
// input (with SQLite's side files removed), for targets that read files.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace gloamfuzz {

// Made on first use, removed when the process ends normally.
class ScratchDir {
public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "gloamrest-fuzz.XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

private:
  std::filesystem::path path_;
};

inline const std::filesystem::path& ScratchFolder() {
  static const ScratchDir folder;
  return folder.path();
}

inline std::filesystem::path WriteScratch(std::string_view name, std::string_view bytes) {
  const std::filesystem::path file = ScratchFolder() / std::string(name);
  std::error_code ec;
  for (const char* side : {"", "-journal", "-wal", "-shm"}) std::filesystem::remove(file.string() + side, ec);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) std::abort();
  return file;
}

// What the file holds now, to check that a refused file was left as it was.
inline std::string ReadScratch(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace gloamfuzz
