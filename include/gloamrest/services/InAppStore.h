#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gloam {

// The in-app store service: products sold for real money. The game registers
// its products once, asks for initialisation and purchases, and hears back
// through a listener. Every answer comes on the main thread in a later frame:
// the service queues it and the engine delivers the queue once per frame.

enum class ProductType { Consumable, NonConsumable, Subscription };

// Where the game runs, as far as the store is concerned: restoring earlier
// purchases exists only on the Apple platforms.
enum class StorePlatform { Linux, Windows, Android, ApplePhone, AppleDesktop };

enum class InitializationFailureReason { StoreUnavailable, NoProductsAvailable, AppNotRegistered };

enum class PurchaseFailureReason {
  StoreUnavailable,
  ProductUnavailable,
  ExistingPurchasePending,
  PaymentDeclined,
  UserCancelled,
  Unknown,
};

// What the listener did with a delivered purchase. A pending purchase is not
// finished: the store delivers it again at its next initialisation.
enum class ProcessingResult { Complete, Pending };

// The names the log lines print.
std::string_view ToString(ProductType type);
std::string_view ToString(StorePlatform platform);
std::string_view ToString(InitializationFailureReason reason);
std::string_view ToString(PurchaseFailureReason reason);

// The store of the platform the game runs on.
struct StoreModule {
  std::string storeName;  // e.g. "GooglePlay", "AppleAppStore"
  StorePlatform platform = StorePlatform::Linux;
};

struct ProductDefinition {
  std::string id;
  ProductType type = ProductType::Consumable;
  std::map<std::string, std::string, std::less<>> storeIds;  // store name -> id in that store

  // The id in `storeName`, or the product id when that store has none.
  const std::string& StoreSpecificId(std::string_view storeName) const;
};

// The products a game offers, made for one store module.
class ProductCatalog {
public:
  explicit ProductCatalog(StoreModule module) : module_(std::move(module)) {}

  // `storeIds` are (id in the store, store name) pairs; a later pair for the
  // same store replaces an earlier one, and a later product of the same id
  // replaces the earlier product.
  ProductCatalog& AddProduct(std::string id, ProductType type,
                             const std::vector<std::pair<std::string, std::string>>& storeIds);

  const StoreModule& module() const { return module_; }
  const std::vector<ProductDefinition>& products() const { return products_; }

private:
  StoreModule module_;
  std::vector<ProductDefinition> products_;
};

struct Product {
  std::string id;
  std::string storeSpecificId;
  ProductType type = ProductType::Consumable;
  bool availableToPurchase = true;
};

struct PurchaseArgs {
  Product purchasedProduct;
  std::string transactionId;
};

// Products and purchases, once the store has initialised.
class StoreController {
public:
  virtual ~StoreController() = default;
  virtual std::vector<Product> products() const = 0;
  // The product of that id, or nothing; valid until the next call on the store.
  virtual const Product* FindProduct(std::string_view id) const = 0;
  // The listener later hears ProcessPurchase or OnPurchaseFailed.
  virtual void InitiatePurchase(const Product& product) = 0;
};

class AppleStoreExtension {
public:
  virtual ~AppleStoreExtension() = default;
  // `done` runs once, in a later frame; restored purchases come through
  // ProcessPurchase before it.
  virtual void RestoreTransactions(std::function<void(bool)> done) = 0;
};

// Store-specific extras; each is null where the store has none.
class StoreExtensions {
public:
  virtual ~StoreExtensions() = default;
  virtual AppleStoreExtension* apple() = 0;
};

class StoreListener {
public:
  virtual ~StoreListener() = default;
  // The handles stay valid while the store service lives; holders keep weak ones.
  virtual void OnInitialized(std::shared_ptr<StoreController> controller,
                             std::shared_ptr<StoreExtensions> extensions) = 0;
  virtual void OnInitializeFailed(InitializationFailureReason reason) = 0;
  virtual ProcessingResult ProcessPurchase(const PurchaseArgs& args) = 0;
  virtual void OnPurchaseFailed(const Product& product, PurchaseFailureReason reason) = 0;
};

class InAppStore {
public:
  // Runs one delivered callback; the engine passes one that contains exceptions.
  using Runner = std::function<void(const std::function<void()>&)>;

  virtual ~InAppStore() = default;

  virtual StoreModule defaultModule() const = 0;
  virtual StorePlatform platform() const = 0;

  // Answers later with exactly one of OnInitialized or OnInitializeFailed, and
  // makes `listener` the one that hears everything from then on.
  virtual void Initialize(StoreListener& listener, const ProductCatalog& catalog) = 0;

  // The listener that hears what the store delivers from now on; null for
  // none. A purchase that completes while there is none is kept and delivered
  // once there is one again, so that a paid product is never lost.
  virtual void SetListener(StoreListener* listener) = 0;
  virtual StoreListener* listener() const = 0;

  // Delivers what was queued before this call; what the callbacks queue waits
  // for the next one. The engine calls it once per frame.
  virtual void DeliverPending(const Runner& run) = 0;
};

}  // namespace gloam
