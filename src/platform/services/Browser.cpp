#include <gloamrest/services/Browser.h>

#include <algorithm>
#include <cctype>

namespace gloam {

bool IsWebAddress(std::string_view address) {
  const auto startsWith = [&](std::string_view scheme) {
    return address.size() > scheme.size() &&
           std::equal(scheme.begin(), scheme.end(), address.begin(), [](char a, char b) {
             return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
  };
  std::string_view rest;
  if (startsWith("https://"))
    rest = address.substr(8);
  else if (startsWith("http://"))
    rest = address.substr(7);
  else
    return false;
  // A host must follow; control characters never belong in an address.
  if (rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#') return false;
  return std::none_of(address.begin(), address.end(), [](char c) {
    // Where char is signed, bytes from 0x80 up would otherwise be negative and count as control
    // characters.
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7f;
  });
}

}  // namespace gloam
