#include "app/Replay.h"

#include <cstdint>
#include <fstream>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/Command.h"

namespace gloamrest::app {
namespace {

using Json = nlohmann::ordered_json;
using Type = gloam::PreferenceStore::Type;
using Kind = InputLog::Event::Kind;

constexpr const char* kFormat = "gloamrest replay";

// FNV-1a, 64 bits: enough to tell a damaged file from a whole one.
std::string Checksum(const std::string& text) {
  std::uint64_t h = 14695981039346656037ull;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return fmt::format("{:016x}", h);
}

std::string Hex(const std::array<std::uint8_t, 8>& bytes) {
  std::string out;
  for (std::uint8_t b : bytes) out += fmt::format("{:02x}", b);
  return out;
}

std::array<std::uint8_t, 8> Bytes(const std::string& hex) {
  if (hex.size() != 16) throw std::invalid_argument("not 16 hex digits");
  std::array<std::uint8_t, 8> out{};
  for (std::size_t i = 0; i < 8; ++i) out[i] = static_cast<std::uint8_t>(std::stoul(hex.substr(2 * i, 2), nullptr, 16));
  return out;
}

const char* TypeName(Type t) { return t == Type::Int ? "int" : t == Type::Float ? "float" : "text"; }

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
    body["prefs"].push_back({e.key, TypeName(e.type), value});
  }
  body["input"] = Json::array();
  for (const auto& [frame, events] : r.input.frames()) {
    Json list = Json::array();
    for (const auto& e : events) list.push_back({static_cast<int>(e.kind), e.id, e.position.x, e.position.y});
    body["input"].push_back({frame, list});
  }
  return body;
}

Recording FromBody(const Json& body) {
  Recording r;
  const Json& s = body.at("setup");
  r.setup.level = s.at("level").get<std::string>();
  r.setup.mode = s.at("mode").get<std::string>();
  r.setup.seconds = s.at("seconds").get<double>();
  r.setup.seed = s.at("seed").get<std::uint32_t>();
  r.setup.botSkill = s.at("botSkill").get<double>();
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
      entry.value = e.at(2).get<std::int32_t>();
    } else if (type == "float") {
      entry.type = Type::Float;
      entry.value = e.at(2).get<float>();
    } else if (type == "text") {
      entry.type = Type::Text;
      entry.value = e.at(2).get<std::string>();
    } else {
      throw std::invalid_argument("unknown entry type");
    }
    r.prefs.push_back(std::move(entry));
  }
  for (const Json& f : body.at("input")) {
    auto& events = r.input.frames()[f.at(0).get<std::uint64_t>()];
    for (const Json& e : f.at(1)) {
      const int kind = e.at(0).get<int>();
      if (kind < 0 || kind > static_cast<int>(Kind::TouchEnd)) throw std::invalid_argument("unknown input kind");
      events.push_back({static_cast<Kind>(kind), e.at(1).get<int>(), {e.at(2).get<float>(), e.at(3).get<float>()}});
    }
  }
  return r;
}

}  // namespace

void SaveRecording(const Recording& recording, const std::filesystem::path& file) {
  Json body = Body(recording);
  const std::string checksum = Checksum(body.dump());
  body["checksum"] = checksum;
  std::ofstream out(file, std::ios::trunc);
  out << body.dump() << "\n";
  if (!out.flush()) throw CommandError("cannot write the replay file '" + file.string() + "'; check the path", 2);
}

Recording LoadRecording(const std::filesystem::path& file) {
  const std::string name = file.string();
  std::ifstream in(file);
  if (!in) throw CommandError("cannot read the replay file '" + name + "'; check the path", 2);
  std::stringstream text;
  text << in.rdbuf();
  const std::string damaged = "the replay file '" + name + "' is damaged";
  const std::string again = "; record the match again with play --record";
  Json body;
  try {
    body = Json::parse(text.str());
  } catch (const nlohmann::json::exception&) {
    throw CommandError(damaged + " (it is not whole JSON)" + again, 2);
  }
  if (!body.is_object() || body.value("format", "") != kFormat)
    throw CommandError("'" + name + "' is not a replay file; give a file that play --record wrote", 2);
  const std::string version = body.value("version", "");
  if (version != GLOAMREST_VERSION)
    throw CommandError(fmt::format("the replay file '{}' was made by gloamrest {}, and this is {}: a match replays "
                                   "only on the version that recorded it; replay it there, or record it again",
                                   name, version.empty() ? "of an unknown version" : version, GLOAMREST_VERSION),
                       2);
  if (!body.contains("checksum") || !body["checksum"].is_string())
    throw CommandError(damaged + " (its checksum is missing)" + again, 2);
  const std::string checksum = body["checksum"].get<std::string>();
  body.erase("checksum");
  if (Checksum(body.dump()) != checksum) throw CommandError(damaged + " (its checksum does not match)" + again, 2);
  try {
    return FromBody(body);
  } catch (const std::exception&) {
    throw CommandError(damaged + " (a field is missing or of the wrong kind)" + again, 2);
  }
}

}  // namespace gloamrest::app
