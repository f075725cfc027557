#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace gloam {

/// An http or https address split as RFC 3986 splits it, so that a check sees the host a
/// browser would go to: in "https://twitter.com@evil.example/x" that is evil.example, and
/// twitter.com is only a user name.
struct WebAddress {
  std::string scheme;         ///< "http" or "https", in lower case
  bool hasUserinfo = false;   ///< a user name (and password) stood before an "@" in the authority
  std::string host;           ///< a name, an IPv4 address or a bracketed IPv6 address, in lower case
  int port = 0;               ///< 1 to 65535 when given, else 0
  std::string rest;           ///< the path, query and fragment: from the first "/", "?" or "#"
};

/// Splits an http or https address (scheme in any case). Nothing when it is not one: another
/// scheme, no host, a host with characters no host name holds (spaces, "\", "%", quotes), a port
/// that is not a number from 1 to 65535, or a control character anywhere. A user name before
/// the host is given as hasUserinfo, not refused: whether it may stand is the caller's call.
std::optional<WebAddress> ParseWebAddress(std::string_view address);

/// `text` with every byte outside RFC 3986's unreserved set (letters, digits, "-", ".", "_",
/// "~") written as "%XX" in upper-case hex, so it can stand as a value in a query: UTF-8 text
/// goes byte by byte ("й" is "%D0%B9"), a space is "%20".
std::string PercentEncode(std::string_view text);

}  // namespace gloam
