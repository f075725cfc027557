#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The cryptographic primitives the stored state needs.
namespace gloam::crypto {

using Bytes = std::vector<std::uint8_t>;

std::array<std::uint8_t, 16> Md5(std::span<const std::uint8_t> data);
std::array<std::uint8_t, 16> Md5(std::string_view text);

// DES in CBC mode with PKCS#7 padding.
Bytes DesCbcEncrypt(std::span<const std::uint8_t, 8> key, std::span<const std::uint8_t, 8> iv,
                    std::span<const std::uint8_t> plain);
// Nothing when the input is not a whole number of blocks or the fill is bad.
std::optional<Bytes> DesCbcDecrypt(std::span<const std::uint8_t, 8> key,
                                   std::span<const std::uint8_t, 8> iv,
                                   std::span<const std::uint8_t> cipher);

// Standard alphabet, "=" fill, no line breaks.
std::string Base64Encode(std::span<const std::uint8_t> data);
// Nothing when the text is not Base64.
std::optional<Bytes> Base64Decode(std::string_view text);

// UTF-8 <-> UTF-16LE without a byte-order mark; nothing for malformed input.
std::optional<Bytes> Utf8ToUtf16Le(std::string_view text);
std::optional<std::string> Utf16LeToUtf8(std::span<const std::uint8_t> bytes);

std::string ToLowerHex(std::span<const std::uint8_t> bytes);

}  // namespace gloam::crypto
