// The settings file: text over the built-in settings. A file that does not
// read must say so with a SettingsError. What reads is shown as `settings
// show` shows it, and that form reads back to the same settings.
#include <map>

#include "FuzzSupport.h"
#include "platform/services/SettingsFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::pair<std::string, std::string>> shown;
  try {
    shown = gloam::DescribeSettings(gloam::LoadSettingsText(gloamfuzz::Text(data, size), "fuzz.toml"));
  } catch (const gloam::SettingsError&) {
    return 0;
  }
  std::map<std::string, std::string> sections;
  for (const auto& [name, value] : shown) {
    const auto dot = name.find('.');
    GLOAMFUZZ_CHECK(dot != std::string::npos);
    sections[name.substr(0, dot)] += name.substr(dot + 1) + " = " + value + "\n";
  }
  std::string document;
  for (const auto& [section, lines] : sections) document += "[" + section + "]\n" + lines;
  GLOAMFUZZ_CHECK(gloam::DescribeSettings(gloam::LoadSettingsText(document, "shown.toml")) == shown);
  return 0;
}
