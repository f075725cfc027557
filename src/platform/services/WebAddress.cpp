/*
 * Splits an http or https address into scheme, host, port and the remaining text, and
 * percent-encodes text for use inside an address. Parsing narrows views of the input from left to
 * right and gives nullopt at the first part that fails. Userinfo is cut off before the port is
 * sought, and the host is checked only once both are gone.
 */
#include <gloamrest/services/WebAddress.h>

#include <algorithm>

namespace gloam {
namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Lowered(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), Lower);
  return out;
}

bool IsAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
bool IsHex(char c) { return (c >= '0' && c <= '9') || (Lower(c) >= 'a' && Lower(c) <= 'f'); }

// Letters, digits, "-", "." and "_": names and IPv4 addresses. Anything else a browser might
// read its own way ("\" as "/", "%" decoded) is no host here.
bool IsHostName(std::string_view host) {
  return !host.empty() && std::all_of(host.begin(), host.end(), [](char c) {
    return IsAlnum(c) || c == '-' || c == '.' || c == '_';
  });
}

bool IsIpv6Literal(std::string_view host) {
  // Four characters is the length of "[::]"; the tests look at brackets and characters, not at how
  // the groups are arranged.
  if (host.size() < 4 || host.front() != '[' || host.back() != ']') return false;
  const std::string_view inside = host.substr(1, host.size() - 2);
  return inside.find(':') != std::string_view::npos &&
         std::all_of(inside.begin(), inside.end(), [](char c) { return IsHex(c) || c == ':' || c == '.'; });
}

}  // namespace

std::optional<WebAddress> ParseWebAddress(std::string_view address) {
  // The cast matters where char is signed: bytes from 0x80 up would be negative, fall below 0x20
  // and be refused as control characters.
  if (std::any_of(address.begin(), address.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7f;
      }))
    return std::nullopt;
  const auto colon = address.find("://");
  if (colon == std::string_view::npos) return std::nullopt;
  WebAddress parts;
  parts.scheme = Lowered(address.substr(0, colon));
  if (parts.scheme != "http" && parts.scheme != "https") return std::nullopt;

  const std::string_view afterScheme = address.substr(colon + 3);
  // With no delimiter, find_first_of gives npos, which min turns into the full length.
  // "example.org?x=1" splits into "example.org" and "?x=1".
  const auto authorityEnd = std::min(afterScheme.find_first_of("/?#"), afterScheme.size());
  std::string_view authority = afterScheme.substr(0, authorityEnd);
  parts.rest = std::string(afterScheme.substr(authorityEnd));

  if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
    parts.hasUserinfo = true;
    authority.remove_prefix(at + 1);
  }
  // The port follows the last ":" outside an IPv6 literal's brackets.
  std::string_view host = authority;
  const auto bracket = authority.rfind(']');
  const auto portColon = authority.rfind(':');
  // In "[::1]:8080" the bracket is at 4 and the last colon at 5, so 8080 is the port; in "[::1]"
  // the last colon is at 2, inside the brackets, and there is none.
  if (portColon != std::string_view::npos && (bracket == std::string_view::npos || portColon > bracket)) {
    host = authority.substr(0, portColon);
    const std::string_view digits = authority.substr(portColon + 1);
    // Five digits reach 99999 at most, so the sum below cannot overflow an int. A colon with
    // nothing after it is refused.
    if (digits.empty() || digits.size() > 5 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return std::nullopt;
    int port = 0;
    for (const char c : digits) port = port * 10 + (c - '0');
    if (port < 1 || port > 65535) return std::nullopt;
    parts.port = port;
  }
  if (!IsHostName(host) && !IsIpv6Literal(host)) return std::nullopt;
  parts.host = Lowered(host);
  return parts;
}

// Works byte by byte, so a UTF-8 "é" becomes "%C3%A9". "/" and "?" are encoded too: pass one
// component, not a whole address.
std::string PercentEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  for (const char c : text) {
    if (IsAlnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += c;
    } else {
      // Unsigned, so that both halves index kHex within 0 to 15.
      const auto u = static_cast<unsigned char>(c);
      out += '%';
      out += kHex[u >> 4];
      out += kHex[u & 0x0f];
    }
  }
  return out;
}

}  // namespace gloam
