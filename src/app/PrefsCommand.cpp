/*
 * Lists, reads, writes and deletes entries of a profile's preference store from the command line.
 * List, get, set and delete each build an engine from the context before they touch the store,
 * which they then reach through the static Prefs and SecurePrefs calls. The table of stored keys
 * settles two things the user need not say: whether a name is a secure entry, and which type its
 * value has. Set and delete call Save before they report, and what goes wrong in the checks here
 * leaves as a CommandError.
 */
#include "app/PrefsCommand.h"

#include <algorithm>
#include <charconv>
#include <iostream>
#include <optional>

#include <fmt/format.h>

#include <gloamrest/economy/SecurePrefs.h>
#include <gloamrest/economy/StoredKeys.h>
#include <gloamrest/engine/core/Portability.h>
#include <gloamrest/engine/device/Prefs.h>
#include "app/Command.h"
#include "app/CommandOutput.h"

namespace gloamrest::app {
namespace {

using Type = gloam::PreferenceStore::Type;

// One instance is shared by get, set and delete; since exactly one subcommand runs, their options
// do not mix. An empty type means that --type was not given.
struct PrefsOptions {
  std::string key;
  std::string value;
  std::string type;
  bool secure = false;
};

// The result points into keys::All, so callers do not own it; null means the game's table has no
// such name.
const keys::StoredKey* KnownKey(std::string_view name) {
  for (const auto& k : keys::All)
    if (k.name == name) return &k;
  return nullptr;
}

// The flag can only add secrecy: a key the table marks as secure stays secure without it, and
// there is no way to ask for its plain form.
bool IsSecure(const PrefsOptions& o) {
  const auto* known = KnownKey(o.key);
  return o.secure || (known && known->store == keys::Store::Secure);
}

// An explicit --type wins over the key's own form, and a name that neither settles is text. The
// --type option admits just these three words, so no misspelt one falls through to the table.
Type TypeFor(const PrefsOptions& o) {
  if (o.type == "int") return Type::Int;
  if (o.type == "float") return Type::Float;
  if (o.type == "text") return Type::Text;
  if (const auto* known = KnownKey(o.key)) {
    switch (known->form) {
      case keys::Form::Int: return Type::Int;
      case keys::Form::Float: return Type::Float;
      case keys::Form::Text: return Type::Text;
    }
  }
  return Type::Text;
}

const char* TypeName(Type t) { return t == Type::Int ? "int" : t == Type::Float ? "float" : "text"; }

std::string FloatText(float f) {
  char buffer[32];
  auto [end, ec] = gloam::portable::to_chars(buffer, buffer + sizeof buffer, f);
  return std::string(buffer, end);
}

// The type tag and the variant must agree: std::get throws when an entry is tagged Int but holds a
// string.
std::string ValueText(const gloam::PreferenceStore::Entry& e) {
  switch (e.type) {
    case Type::Int: return std::to_string(std::get<std::int32_t>(e.value));
    case Type::Float: return FloatText(std::get<float>(e.value));
    case Type::Text: return std::get<std::string>(e.value);
  }
  return {};
}

// A value as JSON: numbers as numbers, texts as strings.
nlohmann::ordered_json Typed(const std::string& text, Type type) {
  // Texts return before the number conversion, so a text entry holding 42 stays the string "42" in
  // the JSON.
  if (type == Type::Text) return text;
  const nlohmann::ordered_json number = NumberOrText(text);
  return number;
}

Type TypeOfForm(keys::Form form) {
  return form == keys::Form::Int ? Type::Int : form == keys::Form::Float ? Type::Float : Type::Text;
}

std::optional<std::int32_t> ParseInt(std::string_view text) {
  std::int32_t v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // The whole text must be used up: "12x" parses as 12 but stops at the x and is refused, and
  // 2147483648 fails through ec because it is one past the 32-bit range.
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return v;
}

std::optional<float> ParseFloat(std::string_view text) {
  float v = 0;
  auto [end, ec] = gloam::portable::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return v;
}


// Walks the raw store and turns entries back into readable rows. A secure entry is stored under a
// hashed name, so the known secure names are hashed up front and matched against the stored keys;
// an entry that matches none is shown as it is stored.
void List(const AppContext& context) {
  gloam::Engine engine{context.MakeEngineOptions()};
  struct Row {
    std::string key, type, value;
    nlohmann::ordered_json json;
  };
  std::vector<Row> rows;
  std::vector<std::pair<std::string, const keys::StoredKey*>> hashed;
  for (const auto& k : keys::All)
    if (k.store == keys::Store::Secure) hashed.emplace_back(SecurePrefs::HashedName(k.name), &k);

  for (const auto& e : gloam::Prefs::store().entries()) {
    auto it = std::find_if(hashed.begin(), hashed.end(), [&](const auto& h) { return h.first == e.key; });
    if (it == hashed.end()) {
      rows.push_back({e.key, TypeName(e.type), ValueText(e), Typed(ValueText(e), e.type)});
      continue;
    }
    // Read takes the plain name, not the hashed one found in the store. A failed decryption still
    // gives a row, with null as its JSON value, so one bad entry does not end the listing.
    const auto decrypted = SecurePrefs::Read(it->second->name);
    rows.push_back({std::string(it->second->name), "secure", decrypted ? *decrypted : "(unreadable)",
                    decrypted ? Typed(*decrypted, TypeOfForm(it->second->form)) : nlohmann::ordered_json(nullptr)});
  }
  // Sorted after the names are resolved, so secure entries stand under their readable names and
  // not in hash order.
  std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.key < b.key; });
  nlohmann::ordered_json json{{"entries", nlohmann::ordered_json::array()}};
  for (const auto& r : rows) json["entries"].push_back({{"key", r.key}, {"type", r.type}, {"value", r.json}});
  std::string text;
  if (rows.empty()) {
    text = "No entries in " +
           (context.fresh ? std::string("the fresh profile") : (context.ProfileDir() / "prefs.sqlite").string()) +
           ".\n";
  } else {
    // Starts at the length of the heading "KEY", so shorter names do not push the columns out of
    // line; the type column's 6 is the length of "secure".
    std::size_t width = 3;
    for (const auto& r : rows) width = std::max(width, r.key.size());
    text = fmt::format("{:<{}}  {:<6}  {}\n", "KEY", width, "TYPE", "VALUE");
    for (const auto& r : rows) text += fmt::format("{:<{}}  {:<6}  {}\n", r.key, width, r.type, r.value);
  }
  PrintResult(context, json, text);
}

void Get(const AppContext& context, const PrefsOptions& o) {
  gloam::Engine engine{context.MakeEngineOptions()};
  if (IsSecure(o)) {
    // Asked before Read, so that an absent entry and one that does not decrypt get different
    // messages.
    if (!SecurePrefs::HasKey(o.key)) throw CommandError(fmt::format("no secure entry '{}' in this profile", o.key));
    const auto text = SecurePrefs::Read(o.key);
    if (!text)
      throw CommandError(fmt::format(
          "the secure entry '{}' is present but unreadable (written with another DES key or IV, or edited by hand)",
          o.key));
    // Secure values come back as text; the known form decides whether the JSON shows a number, and
    // a key outside the table is shown as a string.
    const auto* known = KnownKey(o.key);
    PrintResult(context,
                {{"key", o.key}, {"type", "secure"}, {"value", Typed(*text, known ? TypeOfForm(known->form) : Type::Text)}},
                *text + "\n");
    return;
  }
  // Scans the entries instead of calling a typed getter, because the entry itself carries its
  // type. This also finds a hashed name copied from the list.
  for (const auto& e : gloam::Prefs::store().entries()) {
    if (e.key == o.key) {
      PrintResult(context, {{"key", o.key}, {"type", TypeName(e.type)}, {"value", Typed(ValueText(e), e.type)}},
                  ValueText(e) + "\n");
      return;
    }
  }
  throw CommandError(fmt::format("no entry '{}' in this profile (see `gloamrest prefs list`)", o.key));
}

// Parses the value before the engine is built, so a value of the wrong type is refused before the
// profile is opened.
void Set(const AppContext& context, const PrefsOptions& o) {
  const Type type = TypeFor(o);
  std::optional<std::int32_t> i;
  std::optional<float> f;
  // The assignment inside the condition fills i exactly when the type is Int, and f below likewise
  // for Float; the dereferences further down rely on it. With --type int, "1.5" stops here.
  if (type == Type::Int && !(i = ParseInt(o.value)))
    throw CommandError(fmt::format("'{}' holds a whole number (32-bit); '{}' is not one", o.key, o.value));
  if (type == Type::Float && !(f = ParseFloat(o.value)))
    throw CommandError(fmt::format("'{}' holds a number with '.' as the decimal point; '{}' is not one", o.key, o.value));

  gloam::Engine engine{context.MakeEngineOptions()};
  if (IsSecure(o)) {
    if (type == Type::Int)
      SecurePrefs::SetInt(o.key, *i);
    else if (type == Type::Float)
      SecurePrefs::SetFloat(o.key, *f);
    else
      SecurePrefs::SetString(o.key, o.value);
  } else {
    if (type == Type::Int)
      gloam::Prefs::SetInt(o.key, *i);
    else if (type == Type::Float)
      gloam::Prefs::SetFloat(o.key, *f);
    else
      gloam::Prefs::SetString(o.key, o.value);
  }
  // Comes before the result is printed, so an exception from saving is not preceded by a success
  // message.
  gloam::Prefs::Save();
  PrintResult(context,
              {{"key", o.key}, {"type", IsSecure(o) ? "secure" : TypeName(type)}, {"value", Typed(o.value, type)}},
              fmt::format("Set {}{} ({}) to {}.\n", o.key, IsSecure(o) ? " (secure)" : "", TypeName(type), o.value));
}

void Delete(const AppContext& context, const PrefsOptions& o) {
  gloam::Engine engine{context.MakeEngineOptions()};
  const bool secure = IsSecure(o);
  // Deleting an absent key is reported as an error, so presence is looked up first, in the same
  // kind of entry that the deletion will use.
  const bool present = secure ? SecurePrefs::HasKey(o.key) : gloam::Prefs::HasKey(o.key);
  if (!present) throw CommandError(fmt::format("no {}entry '{}' to delete", secure ? "secure " : "", o.key));
  if (secure)
    SecurePrefs::DeleteKey(o.key);
  else
    gloam::Prefs::DeleteKey(o.key);
  gloam::Prefs::Save();
  PrintResult(context, {{"deleted", o.key}, {"secure", secure}},
              fmt::format("Deleted {}{}.\n", o.key, secure ? " (secure)" : ""));
}

}  // namespace

void AddPrefsCommand(CLI::App& app, AppContext& context) {
  // The callbacks hold copies of this pointer, which keeps the options alive after this function
  // returns; the context is held by reference and must outlive the app.
  auto o = std::make_shared<PrefsOptions>();
  CLI::App* prefs = app.add_subcommand("prefs", "Read and edit the profile's preference store");
  prefs->require_subcommand(1);
  const std::string secureHelp = "Treat KEY as a secure entry (keys of the game's secure table always are)";

  prefs->add_subcommand("list", "Show every entry; secure entries of known keys decrypted")
      ->callback([&context] { List(context); });

  CLI::App* get = prefs->add_subcommand("get", "Print the value of one entry");
  get->add_option("KEY", o->key, "The key")->required();
  get->add_flag("--secure", o->secure, secureHelp);
  get->callback([&context, o] { Get(context, *o); });

  CLI::App* set = prefs->add_subcommand("set", "Write one entry");
  set->add_option("KEY", o->key, "The key")->required();
  set->add_option("VALUE", o->value, "The value")->required();
  set->add_flag("--secure", o->secure, secureHelp);
  set->add_option("--type", o->type, "int, float or text (default: the key's own type, else text)")
      ->check(CLI::IsMember({"int", "float", "text"}));
  set->callback([&context, o] { Set(context, *o); });

  CLI::App* del = prefs->add_subcommand("delete", "Remove one entry");
  del->add_option("KEY", o->key, "The key")->required();
  del->add_flag("--secure", o->secure, secureHelp);
  del->callback([&context, o] { Delete(context, *o); });
}

}  // namespace gloamrest::app
