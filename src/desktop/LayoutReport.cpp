/*
 * Serialises a recorded frame layout to JSON and puts it on disk in one step. Write streams the
 * result of ToJson into a temporary file and renames that over the target, so a failure on the way
 * leaves an earlier report untouched.
 */
#include "LayoutReport.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <unistd.h>

#include <nlohmann/json.hpp>

namespace gloamrest::desktop {

std::string LayoutReport::ToJson() const {
  // The ordered type keeps keys in the order they are set below.
  nlohmann::ordered_json widgetsJson = nlohmann::ordered_json::array();
  for (const LayoutEntry& e : widgets) {
    nlohmann::ordered_json w;
    w["path"] = e.path;
    w["parent"] = e.parent;
    w["kind"] = e.kind;
    w["rect"] = {{"x", e.rect.x}, {"y", e.rect.y}, {"w", e.rect.w}, {"h", e.rect.h}};
    w["text"] = e.text;
    w["textExtent"] = {{"w", e.textWidth}, {"h", e.textHeight}};
    w["lines"] = e.lines;
    w["visible"] = e.visible;
    widgetsJson.push_back(std::move(w));
  }
  nlohmann::ordered_json j;
  j["size"] = {width, height};
  j["widgets"] = std::move(widgetsJson);
  // Texts come from scene data and may hold bytes that are not UTF-8.
  return j.dump(1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

bool LayoutReport::Write(const std::string& path, std::string& error) const {
  const std::filesystem::path target(path);
  std::filesystem::path temp = target;
  // The process id keeps two running windows from writing to the same temporary file.
  temp += ".tmp-" + std::to_string(::getpid());
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) {
      error = "cannot create " + temp.string() + "; check that the folder exists and is writable";
      return false;
    }
    out << ToJson();
    // Flushing brings buffered write errors out before the check; the stream then closes at the
    // end of the block, ahead of the rename.
    out.flush();
    if (!out) {
      error = "cannot write " + temp.string() + " (disk full?)";
      std::error_code ignored;
      std::filesystem::remove(temp, ignored);
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, target, ec);
  if (ec) {
    error = "cannot put the layout at " + path + " (" + ec.message() + "); check the path";
    // The message is built first because this call overwrites ec.
    std::filesystem::remove(temp, ec);
    return false;
  }
  return true;
}

}  // namespace gloamrest::desktop
