// The browser build's ciphers: crypto-js (MD5, DES in CBC mode, Base64), the
// page's script or node's module of that name, on the same bytes and with the
// same results as the desktop's nettle. Bytes cross as lowercase hex.
#include "platform/services/Crypto.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include <emscripten.h>

namespace {

// Md5 and the Base64 operations take their input in `first`; DES takes key, IV and data in that
// order. The answer is allocated with _malloc and belongs to the caller. An exception becomes "!",
// which can be neither hex nor Base64, so it cannot be mistaken for a result.
EM_JS(char*, gloam_crypto_call, (const char* operation, const char* first, const char* second, const char* third), {
  var C = typeof CryptoJS !== 'undefined' ? CryptoJS : require('crypto-js');
  var op = UTF8ToString(operation);
  var hex = C.enc.Hex;
  var a = UTF8ToString(first), b = UTF8ToString(second), c = UTF8ToString(third);
  var result;
  try {
    if (op === 'md5') {
      result = C.MD5(hex.parse(a)).toString(hex);
    } else if (op === 'des-encrypt' || op === 'des-decrypt') {
      // The fill is made and checked on the C++ side, where a bad one is told apart.
      var settings = {iv: hex.parse(b), mode: C.mode.CBC, padding: C.pad.NoPadding};
      var data = hex.parse(c);
      // Encryption returns an object whose ciphertext is taken out; decryption wants the raw data
      // wrapped in such an object again.
      var out = op === 'des-encrypt' ? C.DES.encrypt(data, hex.parse(a), settings).ciphertext
                                     : C.DES.decrypt(C.lib.CipherParams.create({ciphertext: data}), hex.parse(a), settings);
      result = out.toString(hex);
    } else if (op === 'base64-encode') {
      result = C.enc.Base64.stringify(hex.parse(a));
    } else if (op === 'base64-decode') {
      result = C.enc.Base64.parse(a).toString(hex);
    } else {
      result = "";
    }
  } catch (e) {
    result = '!';
  }
  var size = lengthBytesUTF8(result) + 1;
  var text = _malloc(size);
  stringToUTF8(result, text, size);
  return text;
});

using gloam::crypto::Bytes;

std::string Call(const char* operation, const std::string& a, const std::string& b = {}, const std::string& c = {}) {
  // free matches the _malloc on the script side; the returned string is copied before the pointer
  // releases the buffer.
  std::unique_ptr<char, decltype(&std::free)> answer(gloam_crypto_call(operation, a.c_str(), b.c_str(), c.c_str()),
                                                     &std::free);
  return answer.get();
}

// Holds for digits and lowercase letters only: 'f' gives 15, but 'A' would give -22.
int HexValue(char c) { return c <= '9' ? c - '0' : c - 'a' + 10; }

Bytes FromHex(std::string_view hex) {
  Bytes bytes(hex.size() / 2);
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<std::uint8_t>(HexValue(hex[2 * i]) * 16 + HexValue(hex[2 * i + 1]));
  return bytes;
}

std::string Hex(std::span<const std::uint8_t> bytes) { return gloam::crypto::ToLowerHex(bytes); }

constexpr std::size_t kBlock = 8;

constexpr std::string_view kBase64Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// crypto-js reads leniently; stored texts must have the canonical shape.
bool IsCanonicalBase64Shape(std::string_view text) {
  if (text.size() % 4 != 0) return false;
  // At most two "=" count as fill. In "A===" the third stays in the body, where the alphabet test
  // refuses it. Empty text passes.
  std::size_t fill = 0;
  while (fill < 2 && fill < text.size() && text[text.size() - 1 - fill] == '=') ++fill;
  const auto body = text.substr(0, text.size() - fill);
  return std::all_of(body.begin(), body.end(),
                     [](char c) { return kBase64Alphabet.find(c) != std::string_view::npos; });
}

}  // namespace

namespace gloam::crypto {

std::array<std::uint8_t, 16> Md5(std::span<const std::uint8_t> data) {
  const Bytes digest = FromHex(Call("md5", Hex(data)));
  std::array<std::uint8_t, 16> out{};
  // The smaller size keeps the copy inside both buffers; bytes that did not come back stay zero.
  std::copy_n(digest.begin(), std::min(digest.size(), out.size()), out.begin());
  return out;
}

std::array<std::uint8_t, 16> Md5(std::string_view text) {
  return Md5(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

Bytes DesCbcEncrypt(std::span<const std::uint8_t, 8> key, std::span<const std::uint8_t, 8> iv,
                    std::span<const std::uint8_t> plain) {
  Bytes filled(plain.begin(), plain.end());
  // The fill is 1 to 8 bytes, each holding the count: 5 bytes gain three 03s, and 8 bytes gain a
  // whole block of 08s. The last byte is therefore a count in every case, which decryption relies
  // on.
  const std::size_t fill = kBlock - plain.size() % kBlock;
  filled.insert(filled.end(), fill, static_cast<std::uint8_t>(fill));
  return FromHex(Call("des-encrypt", Hex(key), Hex(iv), Hex(filled)));
}

std::optional<Bytes> DesCbcDecrypt(std::span<const std::uint8_t, 8> key, std::span<const std::uint8_t, 8> iv,
                                   std::span<const std::uint8_t> cipher) {
  // Refusing empty input here also keeps plain.back() below valid.
  if (cipher.empty() || cipher.size() % kBlock != 0) return std::nullopt;
  const std::string answer = Call("des-decrypt", Hex(key), Hex(iv), Hex(cipher));
  // With NoPadding the output is as long as the input, at two hex digits a byte; another length
  // means the call went wrong.
  if (answer == "!" || answer.size() != cipher.size() * 2) return std::nullopt;
  Bytes plain = FromHex(answer);
  // A count of 1 to 8 cannot reach before the start, since at least one block is present. An
  // ending 03 03 03 loses three bytes; 02 03 03 fails, because its last three bytes differ.
  const std::uint8_t fill = plain.back();
  if (fill == 0 || fill > kBlock) return std::nullopt;
  if (!std::all_of(plain.end() - fill, plain.end(), [&](std::uint8_t b) { return b == fill; })) return std::nullopt;
  plain.resize(plain.size() - fill);
  return plain;
}

std::string Base64Encode(std::span<const std::uint8_t> data) { return Call("base64-encode", Hex(data)); }

std::optional<Bytes> Base64Decode(std::string_view text) {
  // The shape test also refuses NUL characters, so the text is not cut short when it crosses as a
  // C string. Empty text decodes to no bytes, which is distinct from nullopt.
  if (!IsCanonicalBase64Shape(text)) return std::nullopt;
  const std::string answer = Call("base64-decode", std::string(text));
  if (answer == "!") return std::nullopt;
  return FromHex(answer);
}

}  // namespace gloam::crypto
