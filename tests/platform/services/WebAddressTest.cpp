// Web addresses split as a browser splits them, and query values percent-encoded.
#include <gloamrest/services/WebAddress.h>

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace gloam {
namespace {

// A row with parts must parse into those five values, and a row with nothing must be refused as a
// whole. A port of 0 in the expected parts stands for an address that names no port; a written
// ":0" is refused, so the two cannot be confused.
struct AddressCase {
  const char* address;
  std::optional<WebAddress> parts;  // nothing: not an http or https address
};

// GoogleTest finds this through argument-dependent lookup and prints the address in a failure
// instead of the raw bytes of the struct.
void PrintTo(const AddressCase& c, std::ostream* os) { *os << c.address; }

class WebAddresses : public ::testing::TestWithParam<AddressCase> {};

// The presence check is an ASSERT because the body reads the expected parts whenever parsing
// succeeded; going on after a mismatch would dereference an empty optional.
TEST_P(WebAddresses, SplitIntoSchemeUserHostPortAndRest) {
  const std::optional<WebAddress> got = ParseWebAddress(GetParam().address);
  ASSERT_EQ(got.has_value(), GetParam().parts.has_value());
  if (got) {
    const WebAddress& want = *GetParam().parts;
    EXPECT_EQ(got->scheme, want.scheme);
    EXPECT_EQ(got->hasUserinfo, want.hasUserinfo);
    EXPECT_EQ(got->host, want.host);
    EXPECT_EQ(got->port, want.port);
    EXPECT_EQ(got->rest, want.rest);
  }
}

INSTANTIATE_TEST_SUITE_P(
    , WebAddresses,
    ::testing::Values(
        AddressCase{"https://twitter.com", WebAddress{"https", false, "twitter.com", 0, ""}},
        AddressCase{"https://twitter.com/share?text=a", WebAddress{"https", false, "twitter.com", 0, "/share?text=a"}},
        AddressCase{"https://twitter.com@evil.example/share", WebAddress{"https", true, "evil.example", 0, "/share"}},
        AddressCase{"https://a:b@evil.example:8080", WebAddress{"https", true, "evil.example", 8080, ""}},
        AddressCase{"https://a@b@evil.example", WebAddress{"https", true, "evil.example", 0, ""}},
        AddressCase{"https://twitter.com?x=@evil", WebAddress{"https", false, "twitter.com", 0, "?x=@evil"}},
        AddressCase{"https://twitter.com#@evil", WebAddress{"https", false, "twitter.com", 0, "#@evil"}},
        AddressCase{"HTTP://Store.Example:1", WebAddress{"http", false, "store.example", 1, ""}},
        AddressCase{"http://127.0.0.1:65535/x", WebAddress{"http", false, "127.0.0.1", 65535, "/x"}},
        AddressCase{"http://[::1]:8080/x", WebAddress{"http", false, "[::1]", 8080, "/x"}},
        AddressCase{"http://[fe80::1]", WebAddress{"http", false, "[fe80::1]", 0, ""}},
        AddressCase{"https://evil.example\\@twitter.com", WebAddress{"https", true, "twitter.com", 0, ""}},
        AddressCase{"https://evil.example\\.twitter.com", std::nullopt},
        AddressCase{"https://twitter.com:0", std::nullopt},
        AddressCase{"https://twitter.com:65536", std::nullopt},
        AddressCase{"https://twitter.com:", std::nullopt},
        AddressCase{"https://twitter.com:12a", std::nullopt},
        AddressCase{"https://twitter.com:0000080", std::nullopt},
        AddressCase{"https://", std::nullopt},
        AddressCase{"https:///path", std::nullopt},
        AddressCase{"https://user@", std::nullopt},
        AddressCase{"https://tw example", std::nullopt},
        AddressCase{"https://tw%2eexample", std::nullopt},
        AddressCase{"https://tw.example\n", std::nullopt},
        AddressCase{"https://[nothex]", std::nullopt},
        AddressCase{"ftp://tw.example", std::nullopt},
        AddressCase{"javascript:alert(1)", std::nullopt},
        AddressCase{"twitter.com", std::nullopt}));

// Encoding goes byte by byte, so a two-byte UTF-8 letter becomes two escapes with upper-case
// digits, and a space becomes %20, not a plus.
TEST(PercentEncode, LeavesTheUnreservedSetAndEncodesEveryOtherByte) {
  EXPECT_EQ(PercentEncode("AZaz09-._~"), "AZaz09-._~");
  EXPECT_EQ(PercentEncode("a b&c=d?e#f/g:h@i+j,k!%"), "a%20b%26c%3Dd%3Fe%23f%2Fg%3Ah%40i%2Bj%2Ck%21%25");
  EXPECT_EQ(PercentEncode("счет: 1"), "%D1%81%D1%87%D0%B5%D1%82%3A%201");
  // The explicit length keeps the leading zero byte, which would otherwise end the literal and
  // leave an empty string.
  EXPECT_EQ(PercentEncode(std::string("\x00\xff", 2)), "%00%FF");
  EXPECT_EQ(PercentEncode(""), "");
}

}  // namespace
}  // namespace gloam
