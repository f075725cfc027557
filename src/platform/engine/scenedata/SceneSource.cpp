#include "platform/engine/scenedata/SceneSource.h"

#include <fstream>
#include <sstream>

#include "platform/engine/scenedata/EmbeddedScenes.h"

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
    std::ifstream in(root_ / std::string(relativePath), std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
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
