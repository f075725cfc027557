/*
 * Plays a shop's whole life against the sandbox store: initialising with a catalogue, buying,
 * failing, restoring and shutting down. Calls on the store or its controller only queue an answer,
 * and the listener hears it when DeliverPending runs, so the tests set expectations after the call
 * and before the delivery. The fixture holds one store and one strict mock listener, and
 * Initialised brings them to the point where purchases can start. A purchase stays open until a
 * listener returns Complete, which is why Pending, a missing listener and an exception are all
 * tested for what they leave behind. The last tests let an engine make the deliveries.
 */
#include "platform/services/SandboxStore.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include <gloamrest/engine/core/Engine.h>

namespace gloam {
namespace {

using ::testing::_;
using ::testing::ElementsAre;
using ::testing::Field;
using ::testing::InSequence;
using ::testing::NotNull;
using ::testing::Return;
using ::testing::SaveArg;

// Used as a StrictMock throughout, so a callback that no test expects, or one that comes too
// early, fails the test.
class MockListener : public StoreListener {
public:
  MOCK_METHOD(void, OnInitialized, (std::shared_ptr<StoreController>, std::shared_ptr<StoreExtensions>),
              (override));
  MOCK_METHOD(void, OnInitializeFailed, (InitializationFailureReason), (override));
  MOCK_METHOD(ProcessingResult, ProcessPurchase, (const PurchaseArgs&), (override));
  MOCK_METHOD(void, OnPurchaseFailed, (const Product&, PurchaseFailureReason), (override));
};

// Each pair gives an id and the store it belongs to. 100_coins has ids for two stores and
// 250_coins has none, so tests can see both the lookup and its fallback.
ProductCatalog Coins(const StoreModule& module) {
  ProductCatalog catalog(module);
  catalog.AddProduct("100_coins", ProductType::Consumable, {{"apple.100", "AppleAppStore"}, {"gp.100", "GooglePlay"}});
  catalog.AddProduct("250_coins", ProductType::Consumable, {});
  return catalog;
}

// Makes one delivery and runs each callback directly, so what a listener throws comes out of this
// call.
void RunAll(SandboxStore& store) {
  store.DeliverPending([](const std::function<void()>& call) { call(); });
}

class SandboxStoreTest : public ::testing::Test {
protected:
  // Initialises and hands back the controller the listener was given.
  std::shared_ptr<StoreController> Initialised() {
    std::shared_ptr<StoreController> controller;
    // The controller arrives only through the callback, so the mock saves the first argument for
    // the caller.
    EXPECT_CALL(listener, OnInitialized(NotNull(), NotNull())).WillOnce(SaveArg<0>(&controller));
    store.Initialize(listener, Coins(store.defaultModule()));
    RunAll(store);
    ::testing::Mock::VerifyAndClearExpectations(&listener);
    // The expectations were cleared just before this, so a test can set its own for a later
    // OnInitialized without meeting the one used here.
    return controller;
  }

  SandboxStore store;
  ::testing::StrictMock<MockListener> listener;
};

TEST_F(SandboxStoreTest, InitialisationAnswersOnceAndOnlyWhenDelivered) {
  store.Initialize(listener, Coins(store.defaultModule()));
  EXPECT_EQ(store.pendingCallbacks(), 1u) << "nothing is said inside the call";
  EXPECT_CALL(listener, OnInitialized(NotNull(), NotNull())).Times(1);
  // The second delivery finds nothing left to say; a repeated answer would break Times(1).
  RunAll(store);
  RunAll(store);
  EXPECT_TRUE(store.initialized());
  EXPECT_EQ(store.initializeCalls(), 1);
}

TEST_F(SandboxStoreTest, ProductsCarryTheIdOfTheModulesStore) {
  // This test needs a store with a known name, so it makes its own beside the fixture's. For
  // GooglePlay the pair {"gp.100", "GooglePlay"} is chosen and the Apple one passed over.
  SandboxStore google(StoreModule{"GooglePlay", StorePlatform::Android});
  std::shared_ptr<StoreController> controller;
  EXPECT_CALL(listener, OnInitialized(_, _)).WillOnce(SaveArg<0>(&controller));
  google.Initialize(listener, Coins(google.defaultModule()));
  RunAll(google);
  ASSERT_NE(controller->FindProduct("100_coins"), nullptr);
  EXPECT_EQ(controller->FindProduct("100_coins")->storeSpecificId, "gp.100");
  EXPECT_EQ(controller->FindProduct("250_coins")->storeSpecificId, "250_coins") << "no id for the store: its own";
  EXPECT_EQ(controller->FindProduct("gems"), nullptr);
  EXPECT_EQ(controller->products().size(), 2u);
}

TEST_F(SandboxStoreTest, ALaterPairForTheSameStoreReplacesTheEarlierOne) {
  ProductCatalog catalog(StoreModule{"WinRT", StorePlatform::Windows});
  // Both pairs name WinRT, so the second overwrites the first and the catalogue still holds one
  // product.
  catalog.AddProduct("p", ProductType::Consumable, {{"first", "WinRT"}, {"second", "WinRT"}});
  ASSERT_EQ(catalog.products().size(), 1u);
  EXPECT_EQ(catalog.products()[0].StoreSpecificId("WinRT"), "second");
}

TEST_F(SandboxStoreTest, AScriptedInitialisationFailureIsAnsweredOnceThenInitialisationWorksAgain) {
  // The script covers one initialisation: the first Initialize fails with this reason and the one
  // inside Initialised succeeds.
  store.FailNextInitialization(InitializationFailureReason::AppNotRegistered);
  EXPECT_CALL(listener, OnInitializeFailed(InitializationFailureReason::AppNotRegistered));
  store.Initialize(listener, Coins(store.defaultModule()));
  RunAll(store);
  EXPECT_FALSE(store.initialized());
  EXPECT_NE(Initialised(), nullptr);
}

TEST_F(SandboxStoreTest, AnEmptyCatalogueCannotInitialise) {
  EXPECT_CALL(listener, OnInitializeFailed(InitializationFailureReason::NoProductsAvailable));
  // The refusal is not thrown from Initialize but arrives as a callback in the next delivery.
  store.Initialize(listener, ProductCatalog(store.defaultModule()));
  RunAll(store);
}

TEST_F(SandboxStoreTest, APurchaseCompletesInALaterDelivery) {
  auto controller = Initialised();
  controller->InitiatePurchase(*controller->FindProduct("100_coins"));
  // Set after InitiatePurchase on purpose: had the store called the listener inside that call, the
  // strict mock would have failed the test.
  EXPECT_CALL(listener, ProcessPurchase(Field(&PurchaseArgs::purchasedProduct, Field(&Product::id, "100_coins"))))
      .WillOnce(Return(ProcessingResult::Complete));
  RunAll(store);
  // Requests are listed when asked for, completed purchases only once the listener has returned
  // Complete.
  EXPECT_THAT(store.purchaseRequests(), ElementsAre("100_coins"));
  ASSERT_EQ(store.completedPurchases().size(), 1u);
  EXPECT_EQ(store.completedPurchases()[0].productId, "100_coins");
}

TEST_F(SandboxStoreTest, PurchasesFailAsScriptedOrAsTheStoreWould) {
  auto controller = Initialised();
  // A copy, so that later requests do not depend on the pointer the controller returned.
  const Product coins100 = *controller->FindProduct("100_coins");
  {
    // The four answers must come in exactly this order: the scripted refusal, the purchase that
    // works, the duplicate of it and the unknown product.
    InSequence order;
    EXPECT_CALL(listener, OnPurchaseFailed(Field(&Product::id, "100_coins"), PurchaseFailureReason::PaymentDeclined));
    EXPECT_CALL(listener, ProcessPurchase(_)).WillOnce(Return(ProcessingResult::Complete));
    EXPECT_CALL(listener, OnPurchaseFailed(_, PurchaseFailureReason::ExistingPurchasePending));
    EXPECT_CALL(listener, OnPurchaseFailed(Field(&Product::id, "gems"), PurchaseFailureReason::ProductUnavailable));
  }
  // Applies to the next purchase only, so the same product succeeds at the second attempt.
  store.FailNextPurchase(PurchaseFailureReason::PaymentDeclined);
  controller->InitiatePurchase(coins100);
  RunAll(store);
  controller->InitiatePurchase(coins100);
  // Both requests are answered in one delivery: the first is processed and the second fails with
  // ExistingPurchasePending.
  controller->InitiatePurchase(coins100);  // while the first is still open
  RunAll(store);
  // This product is built by hand and is in no catalogue, so the store has to check what it is
  // given.
  controller->InitiatePurchase(Product{"gems", "gems"});
  RunAll(store);
}

TEST_F(SandboxStoreTest, AnUnavailableProductCannotBeBought) {
  // Set before initialising, so that the product the controller hands out already carries the
  // flag.
  store.SetAvailable("100_coins", false);
  auto controller = Initialised();
  EXPECT_FALSE(controller->FindProduct("100_coins")->availableToPurchase);
  EXPECT_CALL(listener, OnPurchaseFailed(_, PurchaseFailureReason::ProductUnavailable));
  controller->InitiatePurchase(*controller->FindProduct("100_coins"));
  RunAll(store);
}

TEST_F(SandboxStoreTest, APurchaseWithNobodyListeningWaitsForTheNextListener) {
  auto controller = Initialised();
  controller->InitiatePurchase(*controller->FindProduct("250_coins"));
  // The purchase is already queued when the listener goes. Two deliveries without a listener must
  // neither lose it nor complete it.
  store.SetListener(nullptr);
  RunAll(store);
  RunAll(store);
  EXPECT_TRUE(store.completedPurchases().empty());
  ::testing::StrictMock<MockListener> next;
  // The new listener gets the waiting purchase in the next delivery, without another
  // initialisation.
  store.SetListener(&next);
  EXPECT_CALL(next, ProcessPurchase(_)).WillOnce(Return(ProcessingResult::Complete));
  RunAll(store);
  EXPECT_EQ(store.completedPurchases().size(), 1u);
}

TEST_F(SandboxStoreTest, APendingPurchaseComesAgainAtTheNextInitialisation) {
  auto controller = Initialised();
  controller->InitiatePurchase(*controller->FindProduct("100_coins"));
  // The two answers are used in order: Pending in the first delivery, Complete when the purchase
  // is offered again.
  EXPECT_CALL(listener, ProcessPurchase(_))
      .WillOnce(Return(ProcessingResult::Pending))
      .WillOnce(Return(ProcessingResult::Complete));
  RunAll(store);
  // Pending leaves the purchase on the unfinished list, from which the next initialisation takes
  // it.
  EXPECT_EQ(store.unfinishedPurchases().size(), 1u);
  EXPECT_CALL(listener, OnInitialized(_, _));
  store.Initialize(listener, Coins(store.defaultModule()));
  RunAll(store);  // the answer
  RunAll(store);  // then the open purchase
  EXPECT_TRUE(store.unfinishedPurchases().empty());
  ASSERT_EQ(store.completedPurchases().size(), 1u);
}

TEST_F(SandboxStoreTest, RestoringExistsOnlyOnApplePlatforms) {
  std::shared_ptr<StoreExtensions> extensions;
  // The extensions are the second argument of the callback, hence index 1.
  EXPECT_CALL(listener, OnInitialized(_, _)).WillOnce(SaveArg<1>(&extensions));
  store.Initialize(listener, Coins(store.defaultModule()));
  RunAll(store);
  EXPECT_EQ(extensions->apple(), nullptr);

  SandboxStore apple(StoreModule{"AppleAppStore", StorePlatform::ApplePhone});
  apple.AddRestorablePurchase("100_coins");
  // A restore that reports false can still bring purchases, so the result and the purchases are
  // checked separately.
  apple.SetRestoreResult(false);
  EXPECT_CALL(listener, OnInitialized(_, _)).WillOnce(SaveArg<1>(&extensions));
  apple.Initialize(listener, Coins(apple.defaultModule()));
  RunAll(apple);
  ASSERT_NE(extensions->apple(), nullptr);
  // One list takes entries from both the listener and the completion callback, which lets the test
  // compare their order.
  std::vector<std::string> seen;
  EXPECT_CALL(listener, ProcessPurchase(_)).WillOnce([&](const PurchaseArgs& a) {
    seen.push_back("purchase " + a.purchasedProduct.id);
    return ProcessingResult::Complete;
  });
  extensions->apple()->RestoreTransactions([&](bool ok) { seen.push_back(ok ? "done True" : "done False"); });
  // RestoreTransactions only queues its work; nothing is called before the delivery.
  EXPECT_TRUE(seen.empty());
  RunAll(apple);
  // The restored purchase comes before the final result, so a caller told of the end has already
  // seen what was restored.
  EXPECT_THAT(seen, ElementsAre("purchase 100_coins", "done False"));
}

TEST_F(SandboxStoreTest, HandlesKeptPastTheStoreFailLoudlyInsteadOfDangling) {
  std::shared_ptr<StoreController> controller;
  std::shared_ptr<StoreExtensions> extensions;
  {
    // The store ends with this block while the controller and the extensions live on in the
    // variables outside.
    SandboxStore shortLived;
    EXPECT_CALL(listener, OnInitialized(_, _)).WillOnce([&](auto c, auto e) {
      controller = c;
      extensions = e;
    });
    shortLived.Initialize(listener, Coins(shortLived.defaultModule()));
    RunAll(shortLived);
  }
  // FindProduct has no sensible answer without a store and throws, while apple() just says there
  // is nothing to restore with.
  EXPECT_THROW(controller->FindProduct("100_coins"), std::logic_error);
  EXPECT_EQ(extensions->apple(), nullptr);
}

TEST_F(SandboxStoreTest, ThrowingListenerLeavesThePurchaseOpen) {
  auto controller = Initialised();
  controller->InitiatePurchase(*controller->FindProduct("100_coins"));
  EXPECT_CALL(listener, ProcessPurchase(_)).WillOnce([](const PurchaseArgs&) -> ProcessingResult {
    throw std::runtime_error("disk full");
  });
  // Nothing catches the exception in a direct delivery, so it reaches the test. The purchase must
  // still be open afterwards, as the listener never confirmed it.
  EXPECT_THROW(RunAll(store), std::runtime_error);
  EXPECT_EQ(store.unfinishedPurchases().size(), 1u);
  EXPECT_TRUE(store.completedPurchases().empty());
}

// --- delivered by the engine ---------------------------------------------

TEST(EngineStorePump, CallbacksArriveInTheNextFrameOnTheMainThreadAndExceptionsAreContained) {
  auto owned = std::make_unique<SandboxStore>();
  // Kept as a plain pointer because ownership moves to the engine below.
  SandboxStore* store = owned.get();
  EngineOptions options;
  options.store = std::move(owned);
  Engine engine{std::move(options)};
  EXPECT_EQ(&engine.store(), store);

  ::testing::StrictMock<MockListener> listener;
  store->Initialize(listener, Coins(store->defaultModule()));
  // Initialize has only queued its answer, so this expectation is still in time for the Step that
  // delivers it.
  EXPECT_CALL(listener, OnInitialized(_, _)).WillOnce([] { throw std::runtime_error("listener broke"); });
  engine.Step(0.02f);
  EXPECT_TRUE(engine.log().Contains("listener broke"));
  // The callback left the queue although it threw; otherwise the next Step would call the strict
  // mock again and fail.
  EXPECT_EQ(store->pendingCallbacks(), 0u);
  engine.Step(0.02f);  // the frame goes on, nothing is delivered twice
}

TEST(EngineStorePump, TheDefaultStoreIsTheSandbox) {
  Engine engine;
  EXPECT_NE(dynamic_cast<SandboxStore*>(&engine.store()), nullptr);
}

}  // namespace
}  // namespace gloam
