/*
 * Runs a store inside the process. A request settles its outcome at the call and queues a
 * callback, and the listener hears of it in a later DeliverPending. A successful Initialize
 * installs the products when its callback runs; a purchase then goes from InitiatePurchase through
 * DeliverPurchase to the completed or the unfinished list, as the listener answers. Callbacks use
 * whichever listener is set when they run. They hold a plain pointer to the store, so it must
 * outlive the DeliverPending that runs them.
 */
#include "platform/services/SandboxStore.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace gloam {

// The handles given to the listener. They outlive nothing: the store tells
// them when it goes, and a call after that fails loudly instead of dangling.
class SandboxStore::Controller final : public StoreController {
public:
  explicit Controller(SandboxStore& store) : store_(&store) {}
  void Detach() { store_ = nullptr; }

  std::vector<Product> products() const override { return Store().products(); }
  const Product* FindProduct(std::string_view id) const override { return Store().FindProduct(id); }
  void InitiatePurchase(const Product& product) override { Store().InitiatePurchase(product); }

private:
  // The one way to the store for the calls above, so the check for a store that is gone stands in
  // one place.
  SandboxStore& Store() const {
    if (store_ == nullptr) throw std::logic_error("the sandbox store is gone");
    return *store_;
  }
  SandboxStore* store_;
};

class SandboxStore::Extensions final : public StoreExtensions, public AppleStoreExtension {
public:
  explicit Extensions(SandboxStore& store) : store_(&store) {}
  void Detach() { store_ = nullptr; }

  // Null is the answer for a platform that is not Apple's, and also once the store is gone; unlike
  // RestoreTransactions this does not throw.
  AppleStoreExtension* apple() override {
    if (store_ == nullptr) return nullptr;
    const StorePlatform p = store_->module_.platform;
    return p == StorePlatform::ApplePhone || p == StorePlatform::AppleDesktop ? this : nullptr;
  }
  void RestoreTransactions(std::function<void(bool)> done) override {
    if (store_ == nullptr) throw std::logic_error("the sandbox store is gone");
    store_->RestoreTransactions(std::move(done));
  }

private:
  SandboxStore* store_;
};

SandboxStore::SandboxStore(StoreModule module)
    : module_(std::move(module)),
      controller_(std::make_shared<Controller>(*this)),
      extensions_(std::make_shared<Extensions>(*this)) {}

SandboxStore::~SandboxStore() {
  // The listener may have kept these shared handles, so they can live on after the store.
  controller_->Detach();
  extensions_->Detach();
}

void SandboxStore::FailNextInitialization(InitializationFailureReason reason) { initFailure_ = reason; }

void SandboxStore::FailNextPurchase(PurchaseFailureReason reason) { purchaseFailure_ = reason; }

// Only the set changes here; Initialize copies it into the products, so those already installed
// keep their old state.
void SandboxStore::SetAvailable(const std::string& productId, bool available) {
  if (available) {
    unavailable_.erase(productId);
  } else {
    unavailable_.insert(productId);
  }
}

void SandboxStore::AddRestorablePurchase(std::string productId) { restorable_.push_back(std::move(productId)); }

void SandboxStore::Initialize(StoreListener& listener, const ProductCatalog& catalog) {
  ++initializeCalls_;
  listener_ = &listener;
  // The outcome is fixed at the call, so a script set before it applies to it.
  std::optional<InitializationFailureReason> failure = std::exchange(initFailure_, std::nullopt);
  // A scripted failure goes before the empty catalogue, and either way it has been used up.
  if (!failure && catalog.products().empty()) failure = InitializationFailureReason::NoProductsAvailable;
  if (failure) {
    Queue([this, reason = *failure] {
      if (listener_ != nullptr) listener_->OnInitializeFailed(reason);
    });
    return;
  }
  // Built now, because the catalogue is only borrowed for this call and may be gone when the
  // callback runs.
  std::vector<Product> products;
  for (const ProductDefinition& d : catalog.products()) {
    products.push_back(Product{d.id, d.StoreSpecificId(module_.storeName), d.type, !unavailable_.contains(d.id)});
  }
  Queue([this, products = std::move(products)]() mutable {
    // Until this runs the old products stand, so a purchase before the first answer fails as
    // ProductUnavailable.
    products_ = std::move(products);
    initialized_ = true;
    // Purchases left unfinished by an earlier listener come again, after the answer.
    std::vector<Transaction> again = std::exchange(unfinished_, {});
    // Queued instead of run, they come one delivery after OnInitialized. The list was emptied
    // first, so one that stays pending is put back once, not twice.
    for (Transaction& t : again) Queue([this, t = std::move(t)]() mutable { DeliverPurchase(std::move(t)); });
    if (listener_ != nullptr) listener_->OnInitialized(controller_, extensions_);
  });
}

// The pointer leads into products_, and the next successful initialisation replaces that vector.
const Product* SandboxStore::FindProduct(std::string_view id) const {
  const auto it = std::find_if(products_.begin(), products_.end(), [&](const Product& p) { return p.id == id; });
  return it != products_.end() ? &*it : nullptr;
}

SandboxStore::Transaction SandboxStore::NewTransaction(const std::string& productId) {
  // Gives "sandbox-1", "sandbox-2" and so on; bought and restored purchases share the one count.
  return Transaction{productId, "sandbox-" + std::to_string(nextTransaction_++)};
}

void SandboxStore::InitiatePurchase(const Product& requested) {
  // Copied first: `requested` may point into products_.
  const Product product = requested;
  purchaseRequests_.push_back(product.id);
  std::optional<PurchaseFailureReason> failure;
  const Product* known = FindProduct(product.id);
  // A scripted failure comes last, so a purchase refused for another reason does not use it up.
  if (known == nullptr || !known->availableToPurchase) {
    failure = PurchaseFailureReason::ProductUnavailable;
  } else if (purchaseInFlight_) {
    failure = PurchaseFailureReason::ExistingPurchasePending;
  } else if (purchaseFailure_) {
    failure = std::exchange(purchaseFailure_, std::nullopt);
  }
  if (failure) {
    Queue([this, product, reason = *failure] {
      if (listener_ != nullptr) listener_->OnPurchaseFailed(product, reason);
    });
    return;
  }
  // Holds until DeliverPurchase reaches the listener; another purchase before that fails as
  // ExistingPurchasePending.
  purchaseInFlight_ = true;
  Queue([this, t = NewTransaction(product.id)]() mutable { DeliverPurchase(std::move(t)); });
}

void SandboxStore::DeliverPurchase(Transaction transaction) {
  if (listener_ == nullptr) {
    // The purchase goes round once per delivery until a listener is set, and is not lost
    // meanwhile.
    Queue([this, t = std::move(transaction)]() mutable { DeliverPurchase(std::move(t)); });
    return;
  }
  const Product* known = FindProduct(transaction.productId);
  // A restored id need not be in the catalogue; it is then delivered as a product made from the id
  // alone.
  PurchaseArgs args{known != nullptr ? *known : Product{transaction.productId, transaction.productId},
                    transaction.transactionId};
  // Cleared before the listener is called, so it may start the next purchase from inside
  // ProcessPurchase.
  purchaseInFlight_ = false;
  ProcessingResult result = ProcessingResult::Pending;
  try {
    result = listener_->ProcessPurchase(args);
  } catch (...) {
    // Kept before the exception goes on to the runner, so the next successful initialisation
    // delivers it again.
    unfinished_.push_back(std::move(transaction));
    throw;
  }
  if (result == ProcessingResult::Complete) {
    completed_.push_back(std::move(transaction));
  } else {
    unfinished_.push_back(std::move(transaction));
  }
}

void SandboxStore::RestoreTransactions(std::function<void(bool)> done) {
  for (const std::string& id : restorable_) {
    Queue([this, t = NewTransaction(id)]() mutable { DeliverPurchase(std::move(t)); });
  }
  // Queued after the purchases, so with a listener set they arrive before the result does.
  Queue([ok = restoreResult_, done = std::move(done)] {
    if (done) done(ok);
  });
}

void SandboxStore::DeliverPending(const Runner& run) {
  // The queue is swapped for an empty one first: calls queued by a callback wait for the next
  // delivery, and the loop's list does not change under it.
  std::vector<std::function<void()>> batch = std::exchange(queue_, {});
  for (const auto& call : batch) run(call);
}

}  // namespace gloam
