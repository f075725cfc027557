/*
 * Turns a recorded match into a checksummed JSON file and back. Saving builds the body, hashes its
 * compact dump and adds the hash as a last field; loading removes that field, dumps the rest again
 * and compares. This works because ordered_json keeps the fields in file order, so an unchanged
 * body dumps to the same text. Loading goes from the cheapest and broadest check to the narrowest:
 * size, nesting, JSON, format, version, checksum, then the fields. The field readers throw plain
 * exceptions, which LoadRecording turns into one CommandError.
 */
#include "app/Replay.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <type_traits>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/Command.h"
#include "platform/services/InputFile.h"
#include "platform/services/OutputFile.h"

namespace gloamrest::app {
namespace {

using Json = nlohmann::ordered_json;
using Type = gloam::PreferenceStore::Type;
using Kind = InputLog::Event::Kind;

constexpr const char* kFormat = "gloamrest replay";
// Ten minutes of the bot's play take about 130 KB, so a day of game time
// stays well below this; past it a file is not a replay.
constexpr std::size_t kReplayFileLimit = 64 * 1024 * 1024;

// FNV-1a, 64 bits: enough to tell a damaged file from a whole one.
std::string Checksum(const std::string& text) {
  std::uint64_t h = 14695981039346656037ull;
  // The unsigned type matters: a signed char above 127 would be sign-extended and flip the upper
  // bits of the hash too.
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return fmt::format("{:016x}", h);
}

// Writes two digits for each byte, zero-padded, so 8 bytes give the 16 digits that Bytes insists
// on: 10 becomes "0a".
std::string Hex(const std::array<std::uint8_t, 8>& bytes) {
  std::string out;
  for (std::uint8_t b : bytes) out += fmt::format("{:02x}", b);
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  throw std::invalid_argument("not a hex digit");
}

// The length is checked before any indexing, and the pairs are read high digit first: "0a" gives 0
// * 16 + 10 = 10.
std::array<std::uint8_t, 8> Bytes(const std::string& hex) {
  if (hex.size() != 16) throw std::invalid_argument("not 16 hex digits");
  std::array<std::uint8_t, 8> out{};
  for (std::size_t i = 0; i < 8; ++i)
    out[i] = static_cast<std::uint8_t>(HexDigit(hex[2 * i]) * 16 + HexDigit(hex[2 * i + 1]));
  return out;
}

// Numbers are read only once they are known to fit: converting a float, or a
// value past the type's range, to an integer is undefined.
template <typename T>
T Whole(const Json& j) {
  static_assert(std::is_integral_v<T>);
  // The parser keeps non-negative integers as unsigned, so negative ones take the second branch.
  // For a 32-bit signed T, 2147483648 is refused; for an unsigned T, -1 is refused; 1.0 is a float
  // and matches neither branch.
  if (j.is_number_unsigned()) {
    const std::uint64_t v = j.get<std::uint64_t>();
    if (v <= static_cast<std::uint64_t>(std::numeric_limits<T>::max())) return static_cast<T>(v);
  } else if (j.is_number_integer()) {
    const std::int64_t v = j.get<std::int64_t>();
    if constexpr (std::is_signed_v<T>) {
      if (v >= std::numeric_limits<T>::min() && v <= std::numeric_limits<T>::max()) return static_cast<T>(v);
    } else {
      if (v >= 0 && static_cast<std::uint64_t>(v) <= std::numeric_limits<T>::max()) return static_cast<T>(v);
    }
  }
  throw std::invalid_argument("not a whole number in range");
}

double Real(const Json& j) {
  if (!j.is_number()) throw std::invalid_argument("not a number");
  const double v = j.get<double>();
  if (!std::isfinite(v)) throw std::invalid_argument("not a finite number");
  return v;
}

// The range is checked while the value is still a double, since narrowing one beyond the float
// range is undefined; 1e39 is refused here.
float Float(const Json& j) {
  const double v = Real(j);
  if (std::fabs(v) > std::numeric_limits<float>::max()) throw std::invalid_argument("past a float");
  return static_cast<float>(v);
}

// A replay nests five deep; anything far deeper is refused on the raw text,
// before the parser or the checksum's dump (which recurses) walks it.
constexpr int kMaxNesting = 32;

// Counts open brackets outside strings, so brackets in a stored text do not add depth. It does not
// match the kinds of bracket or look for missing ones; the parse that follows does that.
bool NestsWithin(const std::string& text, int limit) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      // Skips the escaped character, so that \" does not end the string.
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return false;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return true;
}

const char* TypeName(Type t) { return t == Type::Int ? "int" : t == Type::Float ? "float" : "text"; }

// Load must read what is written here, field for field. An input event is the deepest part: body,
// input array, frame pair, event list, event, which makes five levels. The checksum is left out,
// as it is taken over this body.
Json Body(const Recording& r) {
  Json body;
  body["format"] = kFormat;
  body["version"] = GLOAMREST_VERSION;
  body["setup"] = {{"level", r.setup.level},
                   {"mode", r.setup.mode},
                   {"seconds", r.setup.seconds},
                   {"seed", r.setup.seed},
                   {"botSkill", r.setup.botSkill}};
  body["deviceId"] = r.deviceId;
  body["securePrefs"] = {{"salt", r.securePrefs.salt}, {"key", Hex(r.securePrefs.key)}, {"iv", Hex(r.securePrefs.iv)}};
  body["prefs"] = Json::array();
  for (const auto& e : r.prefs) {
    Json value = std::visit([](const auto& v) { return Json(v); }, e.value);
    // The type name goes along with the value so that loading picks the right variant member and
    // range check without guessing from the number.
    body["prefs"].push_back({e.key, TypeName(e.type), value});
  }
  body["input"] = Json::array();
  for (const auto& [frame, events] : r.input.frames()) {
    Json list = Json::array();
    // The kind is stored as its enum number, so reordering the enum changes what a file means.
    for (const auto& e : events) list.push_back({static_cast<int>(e.kind), e.id, e.position.x, e.position.y});
    body["input"].push_back({frame, list});
  }
  return body;
}

// Uses at() throughout, because it throws on a missing field where operator[] on a const value
// would be undefined. A half-filled recording is dropped when anything throws.
Recording FromBody(const Json& body) {
  Recording r;
  const Json& s = body.at("setup");
  r.setup.level = s.at("level").get<std::string>();
  r.setup.mode = s.at("mode").get<std::string>();
  r.setup.seconds = Real(s.at("seconds"));
  r.setup.seed = Whole<std::uint32_t>(s.at("seed"));
  r.setup.botSkill = Real(s.at("botSkill"));
  r.deviceId = body.at("deviceId").get<std::string>();
  const Json& sp = body.at("securePrefs");
  r.securePrefs.salt = sp.at("salt").get<std::string>();
  r.securePrefs.key = Bytes(sp.at("key").get<std::string>());
  r.securePrefs.iv = Bytes(sp.at("iv").get<std::string>());
  for (const Json& e : body.at("prefs")) {
    gloam::PreferenceStore::Entry entry;
    entry.key = e.at(0).get<std::string>();
    const std::string type = e.at(1).get<std::string>();
    if (type == "int") {
      entry.type = Type::Int;
      entry.value = Whole<std::int32_t>(e.at(2));
    } else if (type == "float") {
      entry.type = Type::Float;
      entry.value = Float(e.at(2));
    } else if (type == "text") {
      entry.type = Type::Text;
      entry.value = e.at(2).get<std::string>();
    } else {
      throw std::invalid_argument("unknown entry type");
    }
    r.prefs.push_back(std::move(entry));
  }
  for (const Json& f : body.at("input")) {
    // A frame number that occurs twice adds its events to the same list, in file order.
    auto& events = r.input.frames()[Whole<std::uint64_t>(f.at(0))];
    for (const Json& e : f.at(1)) {
      const int kind = Whole<int>(e.at(0));
      // Checked before the cast to the enum. TouchEnd has to stay the highest kind: one added
      // after it would be refused here.
      if (kind < 0 || kind > static_cast<int>(Kind::TouchEnd)) throw std::invalid_argument("unknown input kind");
      events.push_back({static_cast<Kind>(kind), Whole<int>(e.at(1)), {Float(e.at(2)), Float(e.at(3))}});
    }
  }
  return r;
}

}  // namespace

void SaveRecording(const Recording& recording, const std::filesystem::path& file) {
  Json body = Body(recording);
  // Taken before the checksum field is added, since loading compares against the body without it.
  const std::string checksum = Checksum(body.dump());
  body["checksum"] = checksum;
  try {
    // The file holds the secure-prefs key: for its owner only.
    gloam::WriteOutputFile(file, body.dump() + "\n", 0600);
  } catch (const gloam::OutputFileError& e) {
    throw CommandError(std::string("the replay file: ") + e.what(), 2);
  }
}

Recording LoadRecording(const std::filesystem::path& file) {
  const std::string name = file.string();
  const gloam::InputFile read = gloam::ReadInputFile(file, kReplayFileLimit);
  if (!read.ok())
    throw CommandError(fmt::format("cannot read the replay file '{}': it {}; give a file that play --record wrote",
                                   name, read.problem),
                       2);
  const std::string damaged = "the replay file '" + name + "' is damaged";
  const std::string again = "; record the match again with play --record";
  if (!NestsWithin(read.text, kMaxNesting))
    throw CommandError(fmt::format("{} (it nests deeper than {} levels){}", damaged, kMaxNesting, again), 2);
  Json body;
  try {
    body = Json::parse(read.text);
  } catch (const nlohmann::json::exception&) {
    throw CommandError(damaged + " (it is not whole JSON)" + again, 2);
  }
  // A field of the wrong kind reads as absent here: the messages below say what is wrong.
  const auto text = [&body](const char* key) {
    return body.is_object() && body.contains(key) && body[key].is_string() ? body[key].get<std::string>() : "";
  };
  // A missing or non-string format reads as empty and fails here. Past this point the body is
  // known to be an object, which the lookups below count on.
  if (text("format") != kFormat)
    throw CommandError("'" + name + "' is not a replay file; give a file that play --record wrote", 2);
  const std::string version = text("version");
  // Comes before the checksum, so a whole file from another version gets the version message and
  // is not called damaged.
  if (version != GLOAMREST_VERSION)
    throw CommandError(fmt::format("the replay file '{}' was made by gloamrest {}, and this is {}: a match replays "
                                   "only on the version that recorded it; replay it there, or record it again",
                                   name, version.empty() ? "of an unknown version" : version, GLOAMREST_VERSION),
                       2);
  if (!body.contains("checksum") || !body["checksum"].is_string())
    throw CommandError(damaged + " (its checksum is missing)" + again, 2);
  const std::string checksum = body["checksum"].get<std::string>();
  // Restores the body as it was when it was hashed. The hash covers the dump and not the file's
  // bytes, so whitespace between fields does not matter.
  body.erase("checksum");
  if (Checksum(body.dump()) != checksum) throw CommandError(damaged + " (its checksum does not match)" + again, 2);
  try {
    return FromBody(body);
  } catch (const std::exception&) {
    throw CommandError(damaged + " (a field is missing or of the wrong kind)" + again, 2);
  }
}

}  // namespace gloamrest::app
