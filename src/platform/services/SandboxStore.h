#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gloamrest/services/InAppStore.h>

namespace gloam {

// Our own store: sells whatever the catalogue offers, at no cost, and can be
// told to fail. It stands in for a real store, which can replace it behind
// InAppStore. Answers are queued and go out at the next DeliverPending.
class SandboxStore final : public InAppStore {
public:
  struct Transaction {
    std::string productId;
    std::string transactionId;
  };

  explicit SandboxStore(StoreModule module = {"Sandbox", StorePlatform::Linux});
  ~SandboxStore() override;
  SandboxStore(const SandboxStore&) = delete;
  SandboxStore& operator=(const SandboxStore&) = delete;

  // --- script ---
  // The next Initialize answers OnInitializeFailed(reason); the one after succeeds again.
  void FailNextInitialization(InitializationFailureReason reason);
  // The next purchase answers OnPurchaseFailed(product, reason).
  void FailNextPurchase(PurchaseFailureReason reason);
  // A product that is not available cannot be bought (from the next initialisation on).
  void SetAvailable(const std::string& productId, bool available);
  // What RestoreTransactions reports, and the purchases it delivers first.
  void SetRestoreResult(bool ok) { restoreResult_ = ok; }
  void AddRestorablePurchase(std::string productId);

  // --- what happened ---
  int initializeCalls() const { return initializeCalls_; }
  bool initialized() const { return initialized_; }
  // Every product id InitiatePurchase was called with, in order.
  const std::vector<std::string>& purchaseRequests() const { return purchaseRequests_; }
  // Purchases the listener reported complete, in order.
  const std::vector<Transaction>& completedPurchases() const { return completed_; }
  // Purchases delivered but not finished (reported pending, or the listener threw).
  const std::vector<Transaction>& unfinishedPurchases() const { return unfinished_; }
  std::size_t pendingCallbacks() const { return queue_.size(); }

  // --- InAppStore ---
  StoreModule defaultModule() const override { return module_; }
  StorePlatform platform() const override { return module_.platform; }
  void Initialize(StoreListener& listener, const ProductCatalog& catalog) override;
  void SetListener(StoreListener* listener) override { listener_ = listener; }
  StoreListener* listener() const override { return listener_; }
  void DeliverPending(const Runner& run) override;

private:
  class Controller;
  class Extensions;
  friend class Controller;
  friend class Extensions;

  std::vector<Product> products() const { return products_; }
  const Product* FindProduct(std::string_view id) const;
  void InitiatePurchase(const Product& product);
  void RestoreTransactions(std::function<void(bool)> done);

  void Queue(std::function<void()> call) { queue_.push_back(std::move(call)); }
  // Hands a purchase to the listener; with none, tries again next frame.
  void DeliverPurchase(Transaction transaction);
  Transaction NewTransaction(const std::string& productId);

  StoreModule module_;
  StoreListener* listener_ = nullptr;
  std::shared_ptr<Controller> controller_;
  std::shared_ptr<Extensions> extensions_;
  std::vector<std::function<void()>> queue_;

  std::vector<Product> products_;
  bool initialized_ = false;
  bool purchaseInFlight_ = false;
  std::optional<InitializationFailureReason> initFailure_;
  std::optional<PurchaseFailureReason> purchaseFailure_;
  std::set<std::string, std::less<>> unavailable_;
  bool restoreResult_ = true;
  std::vector<std::string> restorable_;

  int initializeCalls_ = 0;
  std::uint64_t nextTransaction_ = 1;
  std::vector<std::string> purchaseRequests_;
  std::vector<Transaction> completed_;
  std::vector<Transaction> unfinished_;
};

}  // namespace gloam
