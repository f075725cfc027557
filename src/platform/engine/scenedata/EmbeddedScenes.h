#pragma once

#include <cstddef>
#include <span>

// The scene files compiled into the library (generated at build time).
namespace gloam::embedded {

struct File {
  const char* path;
  const char* data;
  std::size_t size;
};

std::span<const File> Files();

}  // namespace gloam::embedded
