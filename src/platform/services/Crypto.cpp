/*
 * Wraps nettle for MD5, DES in CBC mode and Base64. Encryption pads a copy of the input and
 * encrypts it in place; decryption reverses this and checks the padding before it returns the
 * data. Bad input gives nullopt, so an empty result is a valid one. Each cipher call builds its
 * own key schedule and chaining block, so no state passes between calls.
 */
#include "platform/services/Crypto.h"

#include <nettle/base64.h>
#include <nettle/cbc.h>
#include <nettle/des.h>
#include <nettle/md5.h>

#include <algorithm>

namespace gloam::crypto {

namespace {

// Exact-signature adapters: calling nettle's DES functions through a cast
// function pointer would be undefined behaviour.
void DesEncryptBlocks(const void* ctx, std::size_t length, std::uint8_t* dst,
                      const std::uint8_t* src) {
  // The CBC routine hands the context over untyped, so it must point to a des_ctx.
  nettle_des_encrypt(static_cast<const des_ctx*>(ctx), length, dst, src);
}

void DesDecryptBlocks(const void* ctx, std::size_t length, std::uint8_t* dst,
                      const std::uint8_t* src) {
  nettle_des_decrypt(static_cast<const des_ctx*>(ctx), length, dst, src);
}

des_ctx MakeDesContext(std::span<const std::uint8_t, 8> key) {
  des_ctx ctx{};
  // The result only reports a weak key; the schedule is set either way, and
  // the key is a build setting we must honour as given.
  static_cast<void>(nettle_des_set_key(&ctx, key.data()));
  return ctx;
}

constexpr std::string_view kBase64Alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Wants a length divisible by 4, at most two "=" at the end and only alphabet characters before
// them. Empty text passes, as does "AB=="; "A===" fails because its first "=" counts as body.
bool IsCanonicalBase64Shape(std::string_view text) {
  if (text.size() % 4 != 0) return false;
  std::size_t fill = 0;
  while (fill < 2 && fill < text.size() && text[text.size() - 1 - fill] == '=') ++fill;
  const auto body = text.substr(0, text.size() - fill);
  return std::all_of(body.begin(), body.end(), [](char c) {
    return kBase64Alphabet.find(c) != std::string_view::npos;
  });
}

}  // namespace

std::array<std::uint8_t, 16> Md5(std::span<const std::uint8_t> data) {
  md5_ctx ctx;
  nettle_md5_init(&ctx);
  nettle_md5_update(&ctx, data.size(), data.data());
  std::array<std::uint8_t, 16> digest{};
  nettle_md5_digest(&ctx, digest.size(), digest.data());
  return digest;
}

std::array<std::uint8_t, 16> Md5(std::string_view text) {
  return Md5(std::span{reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

Bytes DesCbcEncrypt(std::span<const std::uint8_t, 8> key, std::span<const std::uint8_t, 8> iv,
                    std::span<const std::uint8_t> plain) {
  // PKCS#7 always adds a fill, a whole block of it when the input is aligned.
  const std::size_t fill = DES_BLOCK_SIZE - plain.size() % DES_BLOCK_SIZE;
  Bytes buffer(plain.begin(), plain.end());
  // Each fill byte holds the fill's length: 5 bytes gain three 3s, 8 bytes gain eight 8s, and
  // empty input becomes one whole block.
  buffer.insert(buffer.end(), fill, static_cast<std::uint8_t>(fill));

  const des_ctx ctx = MakeDesContext(key);
  // nettle updates the chaining block as it goes, so it gets a copy and the caller's iv stays
  // unchanged.
  std::array<std::uint8_t, DES_BLOCK_SIZE> chain{};
  std::copy(iv.begin(), iv.end(), chain.begin());
  nettle_cbc_encrypt(&ctx, &DesEncryptBlocks, DES_BLOCK_SIZE, chain.data(), buffer.size(),
                     buffer.data(), buffer.data());
  return buffer;
}

std::optional<Bytes> DesCbcDecrypt(std::span<const std::uint8_t, 8> key,
                                   std::span<const std::uint8_t, 8> iv,
                                   std::span<const std::uint8_t> cipher) {
  // Padded data fills at least one block, so empty input is refused too; back() below needs a byte
  // to read.
  if (cipher.empty() || cipher.size() % DES_BLOCK_SIZE != 0) return std::nullopt;

  Bytes buffer(cipher.size());
  const des_ctx ctx = MakeDesContext(key);
  std::array<std::uint8_t, DES_BLOCK_SIZE> chain{};
  std::copy(iv.begin(), iv.end(), chain.begin());
  nettle_cbc_decrypt(&ctx, &DesDecryptBlocks, DES_BLOCK_SIZE, chain.data(), cipher.size(),
                     buffer.data(), cipher.data());

  const std::uint8_t fill = buffer.back();
  // The range is tested before fill is used as an offset: a 9 would reach back past the start of
  // an 8-byte buffer.
  if (fill == 0 || fill > DES_BLOCK_SIZE) return std::nullopt;
  // All the fill bytes must agree: an ending of 03 03 03 is accepted and removed, while 02 03 03
  // is refused.
  if (!std::all_of(buffer.end() - fill, buffer.end(),
                   [fill](std::uint8_t b) { return b == fill; })) {
    return std::nullopt;
  }
  buffer.resize(buffer.size() - fill);
  return buffer;
}

std::string Base64Encode(std::span<const std::uint8_t> data) {
  // Four characters for every three bytes or part of three, so 5 bytes take 8 characters.
  std::string text(BASE64_ENCODE_RAW_LENGTH(data.size()), '\0');
  nettle_base64_encode_raw(text.data(), data.size(), data.data());
  return text;
}

std::optional<Bytes> Base64Decode(std::string_view text) {
  // nettle skips white space and tolerates missing fill; stored texts are
  // written canonically, so anything else is not ours.
  if (!IsCanonicalBase64Shape(text)) return std::nullopt;

  base64_decode_ctx ctx;
  nettle_base64_decode_init(&ctx);
  Bytes out(BASE64_DECODE_LENGTH(text.size()));
  std::size_t written = out.size();
  // The update step reports invalid input, and the final step reports text that stops partway
  // through a group.
  if (!nettle_base64_decode_update(&ctx, &written, out.data(), text.size(), text.data()) ||
      !nettle_base64_decode_final(&ctx)) {
    return std::nullopt;
  }
  // The buffer was sized for the longest possible result; "AQ==" yields a single byte, so the rest
  // is cut off.
  out.resize(written);
  return out;
}

}  // namespace gloam::crypto
