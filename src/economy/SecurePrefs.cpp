/*
 * Stores preferences under hashed names with encrypted values, on top of gloam::Prefs. A write
 * formats a number as text, encrypts it and stores it as Base64; a read reverses these steps and
 * falls back to the caller's default when one fails. The salt, key and initialisation vector come
 * from the application settings.
 */
#include <gloamrest/economy/SecurePrefs.h>

#include <charconv>
#include <stdexcept>
#include <system_error>

#include <gloamrest/engine/core/Portability.h>
#include <gloamrest/engine/device/Application.h>
#include <gloamrest/engine/device/Prefs.h>
#include <gloamrest/engine/device/SystemInfo.h>
#include "platform/services/Crypto.h"

namespace crypto = gloam::crypto;

namespace {

// Accepts a number just when it uses up the whole text: "12" gives 12, while "12a" stops early and
// gives nothing, as does a number out of range.
template <typename Number>
std::optional<Number> ParseWhole(std::string_view text) {
  Number number{};
  const char* end = text.data() + text.size();
  const auto [stop, error] = gloam::portable::from_chars(text.data(), end, number);
  if (error != std::errc{} || stop != end) return std::nullopt;
  return number;
}

template <typename Number>
std::string Format(Number number) {
  // to_chars writes no terminating zero, so the length comes from result.ptr. An int32 needs at
  // most 11 characters.
  char buffer[64];
  const auto result = gloam::portable::to_chars(buffer, buffer + sizeof buffer, number);
  return std::string(buffer, result.ptr);
}

}  // namespace

// The name depends on the key, the salt and the device identifier. If one of them changes, entries
// written before are no longer found.
std::string SecurePrefs::md5(std::string_view key) {
  const auto& settings = gloam::Application::settings().securePrefs;
  std::string joined(key);
  joined += settings.salt;
  joined += gloam::SystemInfo::deviceUniqueIdentifier();
  // std::string already holds UTF-8; a digest is always 32 hex digits.
  return crypto::ToLowerHex(crypto::Md5(joined));
}

std::string SecurePrefs::HashedName(std::string_view key) { return md5(key); }

std::string SecurePrefs::encrypt(std::string_view text) {
  // The cipher works on UTF-16LE bytes, and decrypt converts back from the same form, so both must
  // change together.
  const auto utf16 = crypto::Utf8ToUtf16Le(text);
  if (!utf16) {
    throw std::invalid_argument("a secure preference text must be UTF-8; this one is not");
  }
  const auto& settings = gloam::Application::settings().securePrefs;
  return crypto::Base64Encode(crypto::DesCbcEncrypt(settings.key, settings.iv, *utf16));
}

std::optional<std::string> SecurePrefs::decrypt(std::string_view stored) {
  const auto cipher = crypto::Base64Decode(stored);
  // Bad Base64, a failed decryption and invalid UTF-16 give an empty optional instead of an
  // exception.
  if (!cipher) return std::nullopt;
  const auto& settings = gloam::Application::settings().securePrefs;
  const auto plain = crypto::DesCbcDecrypt(settings.key, settings.iv, *cipher);
  if (!plain) return std::nullopt;
  return crypto::Utf16LeToUtf8(*plain);
}

// A missing entry and an unreadable one look the same to the caller; HasKey tells them apart.
std::optional<std::string> SecurePrefs::Read(std::string_view key) {
  if (!HasKey(key)) return std::nullopt;
  return decrypt(gloam::Prefs::GetString(md5(key)));
}

void SecurePrefs::SetString(std::string_view key, std::string_view value) {
  gloam::Prefs::SetString(md5(key), encrypt(value));
}

std::string SecurePrefs::GetString(std::string_view key, std::string_view defaultValue) {
  auto text = Read(key);
  return text ? *std::move(text) : std::string(defaultValue);
}

std::string SecurePrefs::GetString(std::string_view key) { return GetString(key, {}); }

void SecurePrefs::SetInt(std::string_view key, std::int32_t value) {
  SetString(key, Format(value));
}

std::int32_t SecurePrefs::GetInt(std::string_view key, std::int32_t defaultValue) {
  const auto text = Read(key);
  if (!text) return defaultValue;
  return ParseWhole<std::int32_t>(*text).value_or(defaultValue);
}

std::int32_t SecurePrefs::GetInt(std::string_view key) { return GetInt(key, 0); }

void SecurePrefs::SetFloat(std::string_view key, float value) { SetString(key, Format(value)); }

float SecurePrefs::GetFloat(std::string_view key, float defaultValue) {
  const auto text = Read(key);
  if (!text) return defaultValue;
  return ParseWhole<float>(*text).value_or(defaultValue);
}

float SecurePrefs::GetFloat(std::string_view key) { return GetFloat(key, 0.0f); }

bool SecurePrefs::HasKey(std::string_view key) { return gloam::Prefs::HasKey(md5(key)); }

void SecurePrefs::DeleteKey(std::string_view key) { gloam::Prefs::DeleteKey(md5(key)); }

// Passes straight to gloam::Prefs with no filter on hashed names, so plain entries such as the
// score go too.
void SecurePrefs::DeleteAll() { gloam::Prefs::DeleteAll(); }

void SecurePrefs::Save() { gloam::Prefs::Save(); }
