/*
 * Names the in-app store's enumerators as text and builds the product catalog. A catalog holds one
 * definition per product id, and each definition maps store names to the id used in that store,
 * with the general id as fallback. The names are views of string literals, so they stay valid for
 * the whole run.
 */
#include <gloamrest/services/InAppStore.h>

#include <algorithm>

namespace gloam {

std::string_view ToString(ProductType type) {
  switch (type) {
    case ProductType::Consumable: return "Consumable";
    case ProductType::NonConsumable: return "NonConsumable";
    case ProductType::Subscription: return "Subscription";
  }
  // Reached only by a value outside the enumerators, such as a cast integer. With no default case
  // in the switch, compilers can warn when a new enumerator lacks a name.
  return "Unknown";
}

std::string_view ToString(StorePlatform platform) {
  switch (platform) {
    case StorePlatform::Linux: return "Linux";
    case StorePlatform::Windows: return "Windows";
    case StorePlatform::Android: return "Android";
    case StorePlatform::ApplePhone: return "ApplePhone";
    case StorePlatform::AppleDesktop: return "AppleDesktop";
  }
  return "Unknown";
}

std::string_view ToString(InitializationFailureReason reason) {
  switch (reason) {
    case InitializationFailureReason::StoreUnavailable: return "StoreUnavailable";
    case InitializationFailureReason::NoProductsAvailable: return "NoProductsAvailable";
    case InitializationFailureReason::AppNotRegistered: return "AppNotRegistered";
  }
  return "Unknown";
}

std::string_view ToString(PurchaseFailureReason reason) {
  switch (reason) {
    case PurchaseFailureReason::StoreUnavailable: return "StoreUnavailable";
    case PurchaseFailureReason::ProductUnavailable: return "ProductUnavailable";
    case PurchaseFailureReason::ExistingPurchasePending: return "ExistingPurchasePending";
    case PurchaseFailureReason::PaymentDeclined: return "PaymentDeclined";
    case PurchaseFailureReason::UserCancelled: return "UserCancelled";
    case PurchaseFailureReason::Unknown: return "Unknown";
  }
  // Same text as the Unknown enumerator, so the two cannot be told apart from the name.
  return "Unknown";
}

// Returns a reference into this definition, either the map's value or `id`, so it must not outlive
// the definition or a change to it.
const std::string& ProductDefinition::StoreSpecificId(std::string_view storeName) const {
  const auto it = storeIds.find(storeName);
  return it != storeIds.end() ? it->second : id;
}

ProductCatalog& ProductCatalog::AddProduct(std::string id, ProductType type,
                                           const std::vector<std::pair<std::string, std::string>>& storeIds) {
  ProductDefinition definition{std::move(id), type, {}};
  // The pairs come as (id, store name) but the map is keyed by store name. When a store is named
  // twice the later pair wins: {"a", "S"}, {"b", "S"} leaves S with "b".
  for (const auto& [storeSpecificId, storeName] : storeIds) definition.storeIds[storeName] = storeSpecificId;
  const auto same = std::find_if(products_.begin(), products_.end(),
                                 [&](const ProductDefinition& p) { return p.id == definition.id; });
  // A known id is replaced whole and keeps its place in the list; its earlier type and store ids
  // are not merged in.
  if (same != products_.end()) {
    *same = std::move(definition);
  } else {
    products_.push_back(std::move(definition));
  }
  return *this;
}

}  // namespace gloam
