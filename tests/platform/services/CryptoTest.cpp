/*
 * Checks digests, DES in CBC mode, Base64 and the UTF-8/UTF-16 conversions against known results,
 * then feeds the decoders input they must refuse. Where an operation has an inverse, the tests
 * also run the result back and expect the input again. The decoders and converters answer
 * malformed input with an empty optional, so a refusal is told apart from a valid empty result.
 */
#include "platform/services/Crypto.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gloam::crypto {
namespace {

// Reads two digits at a time and ignores a single digit left at the end. A pair that doesn't start
// with a number makes std::stoi throw, which fails the test using it.
Bytes FromHex(std::string_view hex) {
  Bytes out;
  // Written as i + 1 < size because size() - 1 would wrap to a huge value for an empty string.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  }
  return out;
}

Bytes FromText(std::string_view text) { return Bytes(text.begin(), text.end()); }

TEST(Md5, MatchesPublishedDigests) {
  // RFC 1321 test suite.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  // The 80-character case is longer than MD5's 64-byte block, so the digest has to carry its state
  // from one block to the next.
  for (const auto& [text, digest] : cases) {
    EXPECT_EQ(ToLowerHex(Md5(text)), digest) << text;
    // The same text goes through the byte span overload too, so both ways in must agree.
    const Bytes bytes = FromText(text);
    EXPECT_EQ(ToLowerHex(Md5(std::span<const std::uint8_t>(bytes))), digest) << text;
  }
}

TEST(ToLowerHex, WritesTwoDigitsPerByteInOrder) {
  EXPECT_EQ(ToLowerHex(Bytes{}), "");
  // 0x00 and 0x0f show that a leading zero is kept; without it the bytes couldn't be told apart in
  // the text.
  EXPECT_EQ(ToLowerHex(Bytes{0x00, 0x0f, 0xa0, 0xff}), "000fa0ff");
}

constexpr std::array<std::uint8_t, 8> kClassicKey{0x13, 0x34, 0x57, 0x79, 0x9b, 0xbc, 0xdf, 0xf1};
constexpr std::array<std::uint8_t, 8> kZeroIv{};

TEST(DesCbc, FirstBlockMatchesTheClassicDesExample) {
  // With a zero IV the first CBC block is plain DES of the first block; the
  // aligned input then gets a whole block of PKCS#7 fill.
  const Bytes plain = FromHex("0123456789abcdef");
  const Bytes cipher = DesCbcEncrypt(kClassicKey, kZeroIv, plain);
  // Has to stop the test on failure, since taking the first 8 bytes of a shorter span is
  // undefined.
  ASSERT_EQ(cipher.size(), 16u);
  EXPECT_EQ(ToLowerHex(std::span(cipher).first(8)), "85e813540f0ab405");
  EXPECT_EQ(DesCbcDecrypt(kClassicKey, kZeroIv, cipher), plain);
}

TEST(DesCbc, RoundTripsEveryLengthAcrossTwoBlocks) {
  const std::array<std::uint8_t, 8> iv{1, 2, 3, 4, 5, 6, 7, 8};
  // 0 to 17 covers empty input, partial blocks, the exact lengths 8 and 16, and one byte into a
  // third block.
  for (std::size_t length = 0; length <= 17; ++length) {
    Bytes plain(length);
    // The cast keeps the low 8 bits: i = 7 gives 264, stored as 8.
    for (std::size_t i = 0; i < length; ++i) plain[i] = static_cast<std::uint8_t>(i * 37 + 5);
    const Bytes cipher = DesCbcEncrypt(kClassicKey, iv, plain);
    // Fill is always added, from 1 to 8 bytes: length 7 gives 8 bytes, but length 8 gives 16.
    EXPECT_EQ(cipher.size(), (length / 8 + 1) * 8) << length;
    EXPECT_EQ(DesCbcDecrypt(kClassicKey, iv, cipher), plain) << length;
  }
}

TEST(DesCbc, IvChangesTheResult) {
  const Bytes plain = FromText("same text");
  const std::array<std::uint8_t, 8> otherIv{0, 0, 0, 0, 0, 0, 0, 1};
  EXPECT_NE(DesCbcEncrypt(kClassicKey, kZeroIv, plain), DesCbcEncrypt(kClassicKey, otherIv, plain));
}

TEST(DesCbc, RejectsInputThatIsNotWholeBlocksOrHasBadFill) {
  // Encrypt 16 chosen bytes and keep only their two blocks: the decrypted
  // "fill" is then whatever the chosen last bytes are.
  const auto cutAfterTwoBlocks = [](std::string_view lastBytesHex) {
    // Pads with 'x' so that the total is 16 whatever the tail: "0102" is two bytes, which leaves
    // 14 in front.
    Bytes plain(16 - lastBytesHex.size() / 2, 'x');
    const Bytes tail = FromHex(lastBytesHex);
    plain.insert(plain.end(), tail.begin(), tail.end());
    Bytes cipher = DesCbcEncrypt(kClassicKey, kZeroIv, plain);
    // Sixteen bytes encrypt to 24, the last block being the real fill. CBC decrypts a block from
    // itself and the one before it, so dropping the third leaves the first two readable.
    cipher.resize(16);
    return cipher;
  };
  struct Case {
    const char* name;
    Bytes cipher;
  };
  // The first three fail on length alone. The others are whole blocks whose last byte is outside 1
  // to 8 or promises more equal bytes than there are.
  const std::vector<Case> cases{
      {"empty", {}},
      {"seven bytes", Bytes(7, 1)},
      {"nine bytes", Bytes(9, 1)},
      {"fill byte 0", cutAfterTwoBlocks("00")},
      {"fill byte 9", cutAfterTwoBlocks("09")},
      {"fill bytes differ", cutAfterTwoBlocks("0102")},
      {"fill 3 with a wrong byte", cutAfterTwoBlocks("040303")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DesCbcDecrypt(kClassicKey, kZeroIv, c.cipher), std::nullopt) << c.name;
  }
  // A proper fill in the chosen bytes is accepted and removed.
  const auto good = DesCbcDecrypt(kClassicKey, kZeroIv, cutAfterTwoBlocks("030303"));
  ASSERT_TRUE(good.has_value());
  // The three fill bytes are taken off the 16.
  EXPECT_EQ(good->size(), 13u);
}

TEST(Base64, MatchesRfc4648Vectors) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"", ""},         {"f", "Zg=="},        {"fo", "Zm8="},       {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [plain, text] : cases) {
    EXPECT_EQ(Base64Encode(FromText(plain)), text);
    EXPECT_EQ(Base64Decode(text), FromText(plain)) << text;
  }
  const Bytes all = [] {
    Bytes b(256);
    for (int i = 0; i < 256; ++i) b[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    return b;
  }();
  const std::string text = Base64Encode(all);
  // 256 bytes become 344 characters, long enough for an encoder that wraps its lines to be
  // noticed.
  EXPECT_EQ(text.find('\n'), std::string::npos);
  EXPECT_EQ(Base64Decode(text), all);
}

TEST(Base64, RejectsTextThatIsNotCanonicalBase64) {
  // "Zh==" would give the same byte as "Zg==" if its unused low bits were ignored; refusing it
  // leaves one text per value. '-' and '_' belong to the URL alphabet, which isn't accepted here.
  for (const std::string_view text :
       {"Zg=", "Zg", "Z", "Z===", "====", "Zm9v\n", " Zm9v", "Zm 9v", "Zm=v", "Zg==Zg==", "Zm9v!",
        "Zm9-", "Zm9_", "Zh=="}) {
    EXPECT_EQ(Base64Decode(text), std::nullopt) << text;
  }
}

TEST(Utf16Le, EncodesEveryUtf8Length) {
  // The hex shows the low byte of each unit first. U+1F600 less 0x10000 is 0xF600, which splits
  // into D83D and DE00, written 3dd800de. The string with a zero byte needs its explicit length,
  // or it would end after "a".
  const std::vector<std::pair<std::string, std::string>> cases{
      {"", ""},
      {"A", "4100"},
      {std::string("a\0b", 3), "610000006200"},
      {"\xC3\xA9", "e900"},              // é, two bytes
      {"\xE2\x82\xAC", "ac20"},          // €, three bytes
      {"\xEF\xBF\xBF", "ffff"},          // last code point before the surrogate range ends
      {"\xF0\x9F\x98\x80", "3dd800de"},  // U+1F600, a surrogate pair
      {"\xF4\x8F\xBF\xBF", "ffdbffdf"},  // U+10FFFF, the last code point
  };
  for (const auto& [utf8, utf16Hex] : cases) {
    const auto utf16 = Utf8ToUtf16Le(utf8);
    ASSERT_TRUE(utf16.has_value()) << utf16Hex;
    EXPECT_EQ(ToLowerHex(*utf16), utf16Hex);
    EXPECT_EQ(Utf16LeToUtf8(*utf16), utf8) << utf16Hex;
  }
}

TEST(Utf16Le, RejectsMalformedUtf8) {
  // Overlong forms spell a character in more bytes than it needs, as C0 AF does for '/' (0x2F).
  // They are refused even though their bits could be put together.
  const std::vector<std::pair<const char*, std::string>> cases{
      {"stray continuation", "\x80"},
      {"truncated two-byte", "\xC3"},
      {"truncated four-byte", "\xF0\x9F\x98"},
      {"bad continuation", "\xC3\x28"},
      {"overlong slash", "\xC0\xAF"},
      {"overlong three-byte", "\xE0\x80\xAF"},
      {"overlong four-byte", "\xF0\x80\x80\xAF"},
      {"encoded high surrogate", "\xED\xA0\x80"},
      {"encoded low surrogate", "\xED\xBF\xBF"},
      {"past U+10FFFF", "\xF4\x90\x80\x80"},
      {"five-byte lead", "\xF8\x88\x80\x80\x80"},
      {"invalid byte FF", "ok\xFF"},
  };
  for (const auto& [name, text] : cases) EXPECT_EQ(Utf8ToUtf16Le(text), std::nullopt) << name;
}

TEST(Utf16Le, RejectsMalformedUtf16) {
  // Units are low byte first, so 3dd8 is the high surrogate D83D and 00de the low surrogate DE00.
  // Each is valid only as part of a high-low pair.
  const std::vector<std::pair<const char*, Bytes>> cases{
      {"odd length", Bytes{0x41, 0x00, 0x42}},
      {"lone high surrogate at the end", FromHex("41003dd8")},
      {"high surrogate before a plain unit", FromHex("3dd84100")},
      {"high surrogate twice", FromHex("3dd83dd800de")},
      {"lone low surrogate", FromHex("00de4100")},
  };
  for (const auto& [name, bytes] : cases) EXPECT_EQ(Utf16LeToUtf8(bytes), std::nullopt) << name;
}

}  // namespace
}  // namespace gloam::crypto
