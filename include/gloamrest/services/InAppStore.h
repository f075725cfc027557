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
// the service queues it and the engine delivers the queue once per frame. An
// implementation never calls the listener from inside a call of the game, never blocks
// the frame, and reports a failure through the listener rather than by throwing.

/// How a product is sold: used up and bought again, bought once, or renewed.
enum class ProductType { Consumable, NonConsumable, Subscription };

/// Where the game runs, as far as the store is concerned: restoring earlier
/// purchases exists only on the Apple platforms.
enum class StorePlatform { Linux, Windows, Android, ApplePhone, AppleDesktop };

/// Why the store could not start: unreachable, none of the catalogue's products known to
/// it, or the app not registered with it.
enum class InitializationFailureReason { StoreUnavailable, NoProductsAvailable, AppNotRegistered };

/// Why a purchase did not complete.
enum class PurchaseFailureReason {
  StoreUnavailable,
  ProductUnavailable,
  ExistingPurchasePending,
  PaymentDeclined,
  UserCancelled,
  Unknown,
};

/// What the listener did with a delivered purchase. A pending purchase is not
/// finished: the store delivers it again at its next initialisation.
enum class ProcessingResult { Complete, Pending };

/// The names the log lines print ("Consumable", "UserCancelled", ...).
std::string_view ToString(ProductType type);
std::string_view ToString(StorePlatform platform);
std::string_view ToString(InitializationFailureReason reason);
std::string_view ToString(PurchaseFailureReason reason);

/// The store of the platform the game runs on.
struct StoreModule {
  std::string storeName;  ///< e.g. "GooglePlay", "AppleAppStore"
  /// The platform it serves.
  StorePlatform platform = StorePlatform::Linux;
};

/// A product of the catalogue: the game's id, its type and its ids in the stores.
struct ProductDefinition {
  /// The game's product id ("coins100").
  std::string id;
  /// How it is sold.
  ProductType type = ProductType::Consumable;
  std::map<std::string, std::string, std::less<>> storeIds;  ///< store name -> id in that store

  /// The id in `storeName`, or the product id when that store has none.
  const std::string& StoreSpecificId(std::string_view storeName) const;
};

/// The products a game offers, made for one store module.
class ProductCatalog {
public:
  /// An empty catalogue for the module (InAppStore::defaultModule()).
  explicit ProductCatalog(StoreModule module) : module_(std::move(module)) {}

  /// Adds a product and returns the catalogue, for chaining. `storeIds` are (id in the
  /// store, store name) pairs; a later pair for the same store replaces an earlier one, and
  /// a later product of the same id replaces the earlier product.
  ProductCatalog& AddProduct(std::string id, ProductType type,
                             const std::vector<std::pair<std::string, std::string>>& storeIds);

  /// The module it was made for, and its products in the order first added.
  const StoreModule& module() const { return module_; }
  /// Its products, in the order first added.
  const std::vector<ProductDefinition>& products() const { return products_; }

private:
  StoreModule module_;
  std::vector<ProductDefinition> products_;
};

/// A product as the initialised store knows it.
struct Product {
  /// The game's product id.
  std::string id;
  /// Its id in the store the game runs on.
  std::string storeSpecificId;
  /// How it is sold.
  ProductType type = ProductType::Consumable;
  bool availableToPurchase = true;  ///< false: a purchase fails with ProductUnavailable
};

/// A delivered purchase: the product and the store's id of the transaction.
struct PurchaseArgs {
  /// The product bought.
  Product purchasedProduct;
  std::string transactionId;  ///< the store's id, the same when a purchase is delivered again
};

/// Products and purchases, once the store has initialised.
class StoreController {
public:
  virtual ~StoreController() = default;
  /// The catalogue's products as the store knows them, in catalogue order.
  virtual std::vector<Product> products() const = 0;
  /// The product of that id, or nothing; valid until the next call on the store.
  virtual const Product* FindProduct(std::string_view id) const = 0;
  /// Starts a purchase; the listener later hears ProcessPurchase or OnPurchaseFailed
  /// (ProductUnavailable for a product not available to purchase, ExistingPurchasePending
  /// while one is under way).
  virtual void InitiatePurchase(const Product& product) = 0;
};

/// What only the Apple stores offer.
class AppleStoreExtension {
public:
  virtual ~AppleStoreExtension() = default;
  /// `done` runs once, in a later frame, with whether the restore succeeded; restored
  /// purchases come through ProcessPurchase before it.
  virtual void RestoreTransactions(std::function<void(bool)> done) = 0;
};

/// Store-specific extras; each is null where the store has none.
class StoreExtensions {
public:
  virtual ~StoreExtensions() = default;
  /// Null unless the store runs on an Apple platform.
  virtual AppleStoreExtension* apple() = 0;
};

/// What the game hears from the store, always on the main thread in a later frame.
class StoreListener {
public:
  virtual ~StoreListener() = default;
  /// The store is ready. The handles stay valid while the store service lives; holders
  /// keep weak ones.
  virtual void OnInitialized(std::shared_ptr<StoreController> controller,
                             std::shared_ptr<StoreExtensions> extensions) = 0;
  /// The store could not start; the game may ask again with Initialize.
  virtual void OnInitializeFailed(InitializationFailureReason reason) = 0;
  /// A paid (or restored) purchase to grant. Complete finishes it; Pending, or an exception
  /// escaping, leaves it unfinished, delivered again at the next initialisation.
  virtual ProcessingResult ProcessPurchase(const PurchaseArgs& args) = 0;
  /// The purchase did not go through; nothing was paid.
  virtual void OnPurchaseFailed(const Product& product, PurchaseFailureReason reason) = 0;
};

/// The in-app store an engine holds (EngineOptions::store; the sandbox store by default).
class InAppStore {
public:
  /// Runs one delivered callback; the engine passes one that contains exceptions.
  using Runner = std::function<void(const std::function<void()>&)>;

  virtual ~InAppStore() = default;

  /// The module of the platform's store, to make the catalogue for.
  virtual StoreModule defaultModule() const = 0;
  /// The platform the game runs on, as the store sees it.
  virtual StorePlatform platform() const = 0;

  /// Answers later with exactly one of OnInitialized or OnInitializeFailed, and
  /// makes `listener` the one that hears everything from then on. The listener must
  /// outlive its time as the store's listener (SetListener(nullptr) ends it).
  virtual void Initialize(StoreListener& listener, const ProductCatalog& catalog) = 0;

  /// The listener that hears what the store delivers from now on; null for
  /// none. A purchase that completes while there is none is kept and delivered
  /// once there is one again, so that a paid product is never lost.
  virtual void SetListener(StoreListener* listener) = 0;
  /// The listener now, or null.
  virtual StoreListener* listener() const = 0;

  /// Delivers what was queued before this call, each through `run`; what the callbacks
  /// queue waits for the next one. The engine calls it once per frame, at the frame's start.
  virtual void DeliverPending(const Runner& run) = 0;
};

}  // namespace gloam
