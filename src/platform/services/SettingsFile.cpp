/*
 * Loads, checks, shows and edits a TOML settings file through one table that ties each setting to
 * a reader and a writer. Loading parses the text and lays its values over the base settings,
 * stopping at the first name or value it does not accept. Readers throw a Problem holding only the
 * complaint, and their callers turn it into a SettingsError that names the file or the setting. An
 * edit checks the new value, then the old file, then the whole new text, and only after that
 * replaces the file.
 */
#include "platform/services/SettingsFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <type_traits>
#include <utility>

#include <toml++/toml.h>

#include <gloamrest/services/WebAddress.h>
#include "platform/services/InputFile.h"

namespace gloam {

namespace fs = std::filesystem;

namespace {

// What is wrong with one value, without the file and place (added by the caller).
struct Problem {
  std::string what;
};

std::string Quoted(const fs::path& file) { return "\"" + file.string() + "\""; }

std::string Place(const fs::path& file, const toml::source_region& where) {
  std::string text = file.string();
  if (where.begin.line != 0) {
    text += ":" + std::to_string(where.begin.line) + ":" + std::to_string(where.begin.column);
  }
  return text;
}

// A TOML basic string, for showing and writing values.
std::string TomlString(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    // Compared unsigned: where char is signed, the bytes of a letter such as é are negative and
    // would pass for control characters.
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20 || u == 0x7f) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      out += "\\u00";
      out += kHex[u >> 4];
      out += kHex[u & 0x0f];
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// ---- readers: one per kind of value ---------------------------------------

std::string ReadText(const toml::node& node) {
  // Null for any other kind of value: a bare 5 is refused here, not turned into "5".
  const auto* text = node.as_string();
  if (text == nullptr) throw Problem{"must be a text in double quotes"};
  return text->get();
}

std::string ReadHost(const toml::node& node) {
  std::string host = ReadText(node);
  // Refuses spaces, control characters and the empty text; letters beyond ASCII pass.
  const bool bad = host.empty() || std::any_of(host.begin(), host.end(), [](char c) {
                     const auto u = static_cast<unsigned char>(c);
                     return u <= 0x20 || u == 0x7f;
                   });
  if (bad) throw Problem{"must be a host name or address, without spaces"};
  return host;
}

std::vector<std::string> ReadHostList(const toml::node& node) {
  const auto* list = node.as_array();
  if (list == nullptr || list->empty()) {
    throw Problem{"must be a list of at least one host name, e.g. [\"pool.ntp.org\"]"};
  }
  std::vector<std::string> hosts;
  for (std::size_t i = 0; i < list->size(); ++i) {
    try {
      hosts.push_back(ReadHost(*list->get(i)));
    } catch (const Problem& p) {
      // Counted from 1 for the reader of the message: a bad second host gives "entry 2 must be a
      // host name ...". One bad entry refuses the whole list.
      throw Problem{"entry " + std::to_string(i + 1) + " " + p.what};
    }
  }
  return hosts;
}

// Both bounds are allowed values. The check is done in 64 bits, so a caller whose bounds fit an
// int can narrow the result without loss. A number with a fraction part, even 5.0, is not an
// integer to TOML and is refused.
std::int64_t ReadInteger(const toml::node& node, std::int64_t low, std::int64_t high) {
  const auto* number = node.as_integer();
  if (number == nullptr || number->get() < low || number->get() > high) {
    throw Problem{"must be a whole number from " + std::to_string(low) + " to " +
                  std::to_string(high)};
  }
  return number->get();
}

int ReadPort(const toml::node& node) { return static_cast<int>(ReadInteger(node, 1, 65535)); }

// Up to ten minutes: a longer wait would look like a hang to the player.
int ReadTimeoutMs(const toml::node& node) {
  return static_cast<int>(ReadInteger(node, 1, 600000));
}

// 0 refuses at once; ten minutes is past any command's run.
int ReadLockWaitMs(const toml::node& node) {
  return static_cast<int>(ReadInteger(node, 0, 600000));
}

// A web address of scheme and host (and port): the links add their own paths. It is parsed as a
// browser parses it, so "https://twitter.com@evil.example" is a user name before evil.example.
std::string ReadWebBase(const toml::node& node) {
  std::string address = ReadText(node);
  const std::optional<WebAddress> parts = ParseWebAddress(address);
  const bool lowerScheme = address.starts_with("https://") || address.starts_with("http://");
  // Asked first, so that this mistake gets its own explanation and not the general one below.
  if (parts && parts->hasUserinfo) {
    throw Problem{"must not hold a user name before the host (the part up to \"@\"): a link would go to the "
                  "host after it; give scheme and host only, e.g. \"https://twitter.com\""};
  }
  if (!parts || !lowerScheme || !parts->rest.empty()) {
    throw Problem{"must be an http or https address of scheme and host (and port) only, without a path or a "
                  "trailing /, e.g. \"https://twitter.com\""};
  }
  // The text goes back as it was typed, not rebuilt from its parts, and so shows the same when
  // written out again.
  return address;
}

std::string ReadSalt(const toml::node& node) {
  std::string salt = ReadText(node);
  // Characters, not bytes: a continuation byte does not start one.
  const auto count = std::count_if(salt.begin(), salt.end(), [](char c) {
    // Continuation bytes have the top bits 10. The letter é is C3 A9: C3 counts, A9 does not, so
    // seven ASCII letters and one é are 9 bytes but 8 characters.
    return (static_cast<unsigned char>(c) & 0xc0) != 0x80;
  });
  if (count != 8) {
    throw Problem{"must be 8 characters (it has " + std::to_string(count) + ")"};
  }
  return salt;
}
// An ad network's unit identifier, e.g. "ca-app-pub-0000000000000000/0000000000".
std::string ReadUnitId(const toml::node& node) {
  std::string id = ReadText(node);
  const bool bad = id.empty() || std::any_of(id.begin(), id.end(), [](char c) {
                     const auto u = static_cast<unsigned char>(c);
                     return u <= 0x20 || u == 0x7f;
                   });
  if (bad) throw Problem{"must be an ad unit identifier, without spaces"};
  return id;
}

std::array<std::uint8_t, 8> ReadHexBytes(const toml::node& node) {
  const std::string text = ReadText(node);
  const auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  // Length and digits are settled before the loop, so digit() cannot return -1 there and the index
  // stays inside the text.
  if (text.size() != 16 || !std::all_of(text.begin(), text.end(),
                                        [&](char c) { return digit(c) >= 0; })) {
    throw Problem{"must be 16 hex digits (8 bytes), e.g. \"0123456789abcdef\""};
  }
  std::array<std::uint8_t, 8> bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // The high digit comes first: "1f" gives 1 * 16 + 15 = 31.
    bytes[i] = static_cast<std::uint8_t>(digit(text[2 * i]) * 16 + digit(text[2 * i + 1]));
  }
  return bytes;
}

// ---- writers: the value as a settings file holds it -----------------------

std::string ShowText(const std::string& text) { return TomlString(text); }
std::string ShowInt(const int& value) { return std::to_string(value); }
// The reverse of ReadHexBytes: 31 gives "1f", always in lower case, so a key typed in capitals is
// shown in small letters but reads back to the same bytes.
std::string ShowHexBytes(const std::array<std::uint8_t, 8>& bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (const std::uint8_t b : bytes) {
    text += kHex[b >> 4];
    text += kHex[b & 0x0f];
  }
  return TomlString(text);
}
std::string ShowList(const std::vector<std::string>& items) {
  std::string text = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i != 0) text += ", ";
    text += TomlString(items[i]);
  }
  return text + "]";
}

// ---- the schema ------------------------------------------------------------

struct Setting {
  // Both names are views of string literals in the table below, which last as long as the program.
  std::string_view section;
  std::string_view name;
  // Plain function pointers, so a row holds no state; a reader that throws leaves the setting as
  // it was.
  void (*read)(Settings&, const toml::node&);
  std::string (*show)(const Settings&);
  // Written in a file as a text in quotes (so a command line may give it bare).
  bool isText;
};

// The member pointers and functions are template arguments, so the two lambdas capture nothing and
// can become plain function pointers. isText follows from the field's type: strings and 8-byte
// arrays are both written in quotes. A new setting thus needs one table row, with a reader and
// writer that fit its field.
template <auto Group, auto Field, auto Read, auto Show>
constexpr Setting Make(std::string_view section, std::string_view name) {
  using Value = std::remove_cvref_t<decltype(std::declval<Settings&>().*Group.*Field)>;
  return Setting{section, name,
                 [](Settings& s, const toml::node& node) { (s.*Group).*Field = Read(node); },
                 [](const Settings& s) { return Show((s.*Group).*Field); },
                 std::is_same_v<Value, std::string> ||
                     std::is_same_v<Value, std::array<std::uint8_t, 8>>};
}

using SP = SecurePrefsSettings;
using TS = TimeSettings;
using SS = ShareSettings;
using AS = AdsSettings;
using PS = ProfileSettings;

// Every section of the file, including those whose settings come later.
constexpr std::array<std::string_view, 6> kSections{"secure_prefs", "time", "ads", "share",
                                                    "store", "profile"};

// One line per setting.
const std::array kSchema{
    Make<&Settings::securePrefs, &SP::salt, ReadSalt, ShowText>("secure_prefs", "salt"),
    Make<&Settings::securePrefs, &SP::key, ReadHexBytes, ShowHexBytes>("secure_prefs", "key"),
    Make<&Settings::securePrefs, &SP::iv, ReadHexBytes, ShowHexBytes>("secure_prefs", "iv"),
    Make<&Settings::time, &TS::ntpServers, ReadHostList, ShowList>("time", "ntp_servers"),
    Make<&Settings::time, &TS::ntpPort, ReadPort, ShowInt>("time", "ntp_port"),
    Make<&Settings::time, &TS::httpHost, ReadHost, ShowText>("time", "http_host"),
    Make<&Settings::time, &TS::httpPort, ReadPort, ShowInt>("time", "http_port"),
    Make<&Settings::time, &TS::daytimeHost, ReadHost, ShowText>("time", "daytime_host"),
    Make<&Settings::time, &TS::daytimePort, ReadPort, ShowInt>("time", "daytime_port"),
    Make<&Settings::time, &TS::httpTimeoutMs, ReadTimeoutMs, ShowInt>("time", "http_timeout_ms"),
    Make<&Settings::share, &SS::storePageBase, ReadWebBase, ShowText>("share", "store_page_base"),
    Make<&Settings::share, &SS::facebook, ReadWebBase, ShowText>("share", "facebook"),
    Make<&Settings::share, &SS::googlePlus, ReadWebBase, ShowText>("share", "google_plus"),
    Make<&Settings::share, &SS::twitter, ReadWebBase, ShowText>("share", "twitter"),
    Make<&Settings::share, &SS::makerSite, ReadWebBase, ShowText>("share", "maker_site"),
    Make<&Settings::ads, &AS::interstitialUnitId, ReadUnitId, ShowText>("ads", "interstitial_unit_id"),
    Make<&Settings::ads, &AS::rewardedUnitId, ReadUnitId, ShowText>("ads", "rewarded_unit_id"),
    Make<&Settings::profile, &PS::lockWaitMs, ReadLockWaitMs, ShowInt>("profile", "lock_wait_ms"),
};

// The result points into the table and stays good for the whole run; null means there is no such
// setting. Names must match exactly, capitals included.
const Setting* FindSetting(std::string_view section, std::string_view name) {
  for (const Setting& s : kSchema) {
    if (s.section == section && s.name == name) return &s;
  }
  return nullptr;
}

// Used to end an error message. A section that is known but has no row, as "store", gets the
// sentence without a list.
std::string SettingsOf(std::string_view section) {
  std::string names;
  for (const Setting& s : kSchema) {
    if (s.section != section) continue;
    if (!names.empty()) names += ", ";
    names += s.name;
  }
  return names.empty() ? "[" + std::string(section) + "] has no settings yet"
                       : "the settings of [" + std::string(section) + "] are " + names;
}

std::string SectionList() {
  std::string names;
  for (const std::string_view section : kSections) {
    if (!names.empty()) names += ", ";
    names += "[" + std::string(section) + "]";
  }
  return names;
}

std::string AllSettingNames() {
  std::string names;
  for (const Setting& s : kSchema) {
    if (!names.empty()) names += ", ";
    // The same "section.name" form that SetSettingInFile takes, so a name can be copied from the
    // message.
    names += std::string(s.section) + "." + std::string(s.name);
  }
  return names;
}

[[noreturn]] void Fail(const fs::path& file, const toml::source_region& where,
                       const std::string& what) {
  throw SettingsError(Place(file, where) + ": " + what);
}

// Works on its own copy of the settings, so a throw halfway leaves the caller without a
// half-applied set. What the document does not mention keeps the value passed in.
Settings ApplyDocument(const toml::table& document, const fs::path& file, Settings settings) {
  for (const auto& [sectionKey, sectionNode] : document) {
    const std::string_view section = sectionKey.str();
    if (std::find(kSections.begin(), kSections.end(), section) == kSections.end()) {
      // A table here is a misspelt section, and anything else is a setting written above the first
      // section header, so each gets its own advice.
      Fail(file, sectionKey.source(),
           sectionNode.is_table()
               ? "unknown section [" + std::string(section) + "]; the sections are " +
                     SectionList() + ": fix or remove it"
               : "unknown setting `" + std::string(section) +
                     "` outside any section; settings go in a section such as [secure_prefs]");
    }
    const auto* table = sectionNode.as_table();
    // The name is a section's but the file gives it a value, as in "time = 5".
    if (table == nullptr) {
      Fail(file, sectionKey.source(),
           "`" + std::string(section) + "` must be a section, written [" + std::string(section) +
               "], not a value");
    }
    for (const auto& [nameKey, valueNode] : *table) {
      const std::string fullName = std::string(section) + "." + std::string(nameKey.str());
      const Setting* setting = FindSetting(section, nameKey.str());
      if (setting == nullptr) {
        // An unknown name is reported at the name, a bad value at the value, so the place in the
        // message is the part to change.
        Fail(file, nameKey.source(),
             "unknown setting `" + fullName + "`; " + SettingsOf(section) + ": fix or remove it");
      }
      try {
        setting->read(settings, valueNode);
      } catch (const Problem& problem) {
        Fail(file, valueNode.source(),
             "setting `" + fullName + "` " + problem.what +
                 "; fix it, or remove it to use the built-in value");
      }
    }
  }
  return settings;
}

// A syntax error leaves as a SettingsError like the others; the callers need not know the parser's
// own exception.
toml::table ParseDocument(std::string_view text, const fs::path& file) {
  try {
    return toml::parse(text, file.string());
  } catch (const toml::parse_error& error) {
    Fail(file, error.source(),
         "not valid TOML: " + std::string(error.description()) + "; fix the file or remove it");
  }
}

// The file's text; nothing when it does not exist.
std::optional<std::string> ReadIfPresent(const fs::path& file) {
  InputFile read = ReadInputFile(file);
  // Only a missing file gives an empty result. One that is there but cannot be used throws, so
  // that its settings are not quietly replaced by the built-in ones.
  switch (read.status) {
    case InputFile::Status::Read: return std::move(read.text);
    case InputFile::Status::Missing: return std::nullopt;
    case InputFile::Status::NotRegular:
    case InputFile::Status::TooLarge:
      throw SettingsError("settings file " + Quoted(file) + " " + read.problem +
                          "; pass the path of a settings.toml file");
    // Leaves the switch for the throw below it, which also serves as the end for a status not
    // listed.
    case InputFile::Status::Unreadable: break;
  }
  throw SettingsError("settings file " + Quoted(file) + " " + read.problem + "; check that it is readable");
}

// The value a user typed on the command line as a TOML node. A text setting
// takes the words as they are unless they are quoted.
toml::table ParseValue(const Setting& setting, std::string_view value) {
  const bool quoted = !value.empty() && (value.front() == '"' || value.front() == '\'');
  try {
    // A salt typed as 12345678 would parse as a number; put in quotes first, it stays a text.
    if (setting.isText && !quoted) return toml::parse("v = " + TomlString(value));
    try {
      // Here the words are TOML already: 123 is a number and ["a", "b"] a list. A bare
      // pool.ntp.org is neither, so it is wrapped as a text and the list reader explains what it
      // needs.
      return toml::parse("v = " + std::string(value));
    } catch (const toml::parse_error&) {
      // Not a TOML value at all: the setting's reader says what it wants.
      return toml::parse("v = " + TomlString(value));
    }
  } catch (const toml::parse_error& error) {
    // Reached when even the quoted form does not parse, as with bytes that are not UTF-8.
    throw SettingsError("the value given for `" + std::string(setting.section) + "." +
                        std::string(setting.name) + "` is not usable (" +
                        std::string(error.description()) + "); give it as UTF-8 text");
  }
}

void WriteAtomically(const fs::path& file, const std::string& content) {
  // A bare file name has no parent path, and the temporary file then goes to the current folder.
  const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  // The same folder as the target, because rename cannot cross file systems. For
  // conf/settings.toml this is conf/.settings.toml.XXXXXX, whose X's mkstemp overwrites in place.
  std::string temp = (folder / ("." + file.filename().string() + ".XXXXXX")).string();
  const int fd = mkstemp(temp.data());
  if (fd < 0) {
    throw SettingsError("cannot write the settings file " + Quoted(file) + " (" +
                        std::strerror(errno) + "); check that its folder is writable");
  }
  // The file may hold the secure preferences' key: for the owner's eyes only, whatever the umask
  // or the file it replaces.
  if (::fchmod(fd, 0600) != 0) {
    // Saved before close and unlink, which may set errno themselves.
    const int why = errno;
    ::close(fd);
    ::unlink(temp.c_str());
    throw SettingsError("cannot write the settings file " + Quoted(file) + " (" + std::strerror(why) +
                        "); check the folder's permissions");
  }
  const char* data = content.data();
  std::size_t left = content.size();
  bool ok = true;
  // One write may take only part of the bytes, so the loop moves on by what was taken until none
  // are left.
  while (ok && left > 0) {
    const ssize_t n = ::write(fd, data, left);
    if (n < 0 && errno == EINTR) continue;
    // A result of 0 counts as a failure too; otherwise the loop could go round without end.
    ok = n > 0;
    if (ok) {
      data += n;
      left -= static_cast<std::size_t>(n);
    }
  }
  // The bytes must be on disk before the rename, or a power cut could leave the new name on an
  // empty file.
  ok = ok && ::fsync(fd) == 0;
  // Keeps the reason for a failed write or sync, which the close below may overwrite.
  const int savedErrno = errno;
  // The close stands first in the expression so that it runs even after a failure.
  ok = (::close(fd) == 0) && ok;
  // The rename replaces the old file in one step, and is tried only when all before it worked;
  // until then the old file is untouched.
  if (!ok || ::rename(temp.c_str(), file.c_str()) != 0) {
    const int why = ok ? errno : savedErrno;
    ::unlink(temp.c_str());
    throw SettingsError("cannot write the settings file " + Quoted(file) + " (" +
                        std::strerror(why) + "); check free disk space and permissions");
  }
}

}  // namespace

// For a file that must be there: a missing one is an error, where LoadSettingsFileIfPresent hands
// back the base settings.
Settings LoadSettingsFile(const fs::path& file, Settings base) {
  const std::optional<std::string> text = ReadIfPresent(file);
  if (!text) {
    throw SettingsError("settings file " + Quoted(file) +
                        " does not exist; create it or pass another --settings");
  }
  return LoadSettingsText(*text, file, std::move(base));
}

Settings LoadSettingsFileIfPresent(const fs::path& file, Settings base) {
  const std::optional<std::string> text = ReadIfPresent(file);
  // An empty file is still a file: it is parsed, sets nothing and so also yields the base.
  return text ? LoadSettingsText(*text, file, std::move(base)) : base;
}

// The path only names the source in messages; nothing is opened here.
Settings LoadSettingsText(std::string_view text, const fs::path& file, Settings base) {
  return ApplyDocument(ParseDocument(text, file), file, std::move(base));
}

// Rows come in the table's order, each value written as TOML, so a text has its quotes and
// escapes.
std::vector<std::pair<std::string, std::string>> DescribeSettings(const Settings& settings) {
  std::vector<std::pair<std::string, std::string>> out;
  out.reserve(kSchema.size());
  for (const Setting& s : kSchema) {
    out.emplace_back(std::string(s.section) + "." + std::string(s.name), s.show(settings));
  }
  return out;
}

void SetSettingInFile(const fs::path& file, std::string_view name, std::string_view value) {
  // Split at the first dot: "time.ntp_port" gives section "time" and name "ntp_port". A name
  // without a dot matches nothing.
  const auto dot = name.find('.');
  const Setting* setting =
      dot == std::string_view::npos ? nullptr : FindSetting(name.substr(0, dot), name.substr(dot + 1));
  if (setting == nullptr) {
    throw SettingsError("unknown setting `" + std::string(name) + "`; the settings are " +
                        AllSettingNames());
  }

  toml::table given = ParseValue(*setting, value);
  try {
    // The value is tried on throwaway settings by the same reader that loading uses, before the
    // file is even opened.
    Settings scratch;
    setting->read(scratch, *given.get("v"));
  } catch (const Problem& problem) {
    throw SettingsError("setting `" + std::string(name) + "` " + problem.what + " (got " +
                        std::string(value) + "); " + Quoted(file) + " was not changed");
  }

  // Stays empty when there is no file yet, and the edit then creates one with just this setting.
  toml::table document;
  if (const std::optional<std::string> text = ReadIfPresent(file)) {
    document = ParseDocument(*text, file);
    ApplyDocument(document, file, Settings{});  // refuse to build on a broken file
  }
  const std::string section(setting->section);
  // A section the file lacks is added empty, so the lookup below finds a table.
  if (!document.contains(section)) document.insert(section, toml::table{});
  // Cannot be null: ApplyDocument has refused a file where a known section is not a table.
  toml::table& target = *document.get_as<toml::table>(section);
  // The visit gives the node its real type, a number, text or list, which the insert needs to
  // store it as such. An older value of the same name is replaced.
  given.get("v")->visit(
      [&](const auto& node) { target.insert_or_assign(std::string(setting->name), node); });

  std::ostringstream out;
  out << document << '\n';
  const std::string content = std::move(out).str();
  // The finished text is read back just as a later load would read it; if it does not pass, this
  // throws and the file on disk stays as it was.
  ApplyDocument(ParseDocument(content, file), file, Settings{});
  WriteAtomically(file, content);
}

}  // namespace gloam
