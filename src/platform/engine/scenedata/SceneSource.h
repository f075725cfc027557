#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace gloam {

// Where scene data comes from: the compiled-in scenes or a directory.
class SceneSource {
public:
  virtual ~SceneSource() = default;
  // The text of a file by its path relative to the scene root; nothing when
  // absent. Throws SceneLoadError for anything but a regular file of at most 4 MiB.
  virtual std::optional<std::string> Read(std::string_view relativePath) const = 0;
  // How errors should name the file.
  virtual std::string DisplayName(std::string_view relativePath) const = 0;

  static std::unique_ptr<SceneSource> Embedded();
  static std::unique_ptr<SceneSource> Directory(std::filesystem::path root);
};

}  // namespace gloam
