/*
 * Serves scene files by relative path, either from a table compiled into the program or from a
 * directory on disk. Both report an absent file as nullopt and leave it to the caller to decide
 * what that means.
 */
#include "platform/engine/scenedata/SceneSource.h"

#include <gloamrest/engine/core/Engine.h>
#include "platform/engine/scenedata/EmbeddedScenes.h"
#include "platform/services/InputFile.h"

namespace gloam {
namespace {

class EmbeddedSource final : public SceneSource {
public:
  std::optional<std::string> Read(std::string_view relativePath) const override {
    for (const auto& f : embedded::Files())
      if (relativePath == f.path) return std::string(f.data, f.size);
    return std::nullopt;
  }
  std::string DisplayName(std::string_view relativePath) const override {
    return "scenes/" + std::string(relativePath) + " (built in)";
  }
};

class DirectorySource final : public SceneSource {
public:
  explicit DirectorySource(std::filesystem::path root) : root_(std::move(root)) {}

  std::optional<std::string> Read(std::string_view relativePath) const override {
    // An absolute path would replace root_ here, so callers must pass a relative one; the loader
    // refuses includes that start with a slash.
    const std::filesystem::path file = root_ / std::string(relativePath);
    InputFile read = ReadInputFile(file);
    // Tested before ok(), so that a missing file gives nullopt while other problems throw.
    if (read.status == InputFile::Status::Missing) return std::nullopt;
    if (!read.ok())
      throw SceneLoadError(file.string() + ": " + read.problem + "; scene data files must be regular JSON files of at most 4 MiB");
    // A member is not moved on return by itself, so without std::move the text would be copied.
    return std::move(read.text);
  }
  std::string DisplayName(std::string_view relativePath) const override {
    return (root_ / std::string(relativePath)).string();
  }

private:
  std::filesystem::path root_;
};

}  // namespace

std::unique_ptr<SceneSource> SceneSource::Embedded() { return std::make_unique<EmbeddedSource>(); }

std::unique_ptr<SceneSource> SceneSource::Directory(std::filesystem::path root) {
  return std::make_unique<DirectorySource>(std::move(root));
}

}  // namespace gloam
