#pragma once

#include <functional>
#include <map>
#include <string>

#include <gloamrest/services/SecureStore.h>

namespace gloam {

// The browser build's secure store: its entries as one JSON object in the
// page's storage (see PageStorage.h), written whole on every change.
class PageSecureStore final : public SecureStore {
public:
  // Reads the record `name`; throws StoreError naming it when it cannot be read.
  explicit PageSecureStore(std::string name);

  bool HasKey(std::string_view key) const override;
  std::string Read(std::string_view key) const override;
  void Write(std::string_view key, std::string_view value) override;

private:
  std::string name_;
  std::map<std::string, std::string, std::less<>> entries_;
};

}  // namespace gloam
