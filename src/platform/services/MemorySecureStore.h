#pragma once

#include <functional>
#include <map>
#include <string>

#include <gloamrest/services/SecureStore.h>

namespace gloam {

// A secure store that lives only as long as the object: runs without a
// profile, and tests.
class MemorySecureStore final : public SecureStore {
public:
  bool HasKey(std::string_view key) const override;
  std::string Read(std::string_view key) const override;
  void Write(std::string_view key, std::string_view value) override;

private:
  std::map<std::string, std::string, std::less<>> entries_;
};

}  // namespace gloam
