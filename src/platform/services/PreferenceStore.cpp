#include <gloamrest/services/PreferenceStore.h>

#include <exception>

namespace gloam {

PreferenceStore::Batch::Batch(PreferenceStore& store)
    : store_(&store), exceptionsAtStart_(std::uncaught_exceptions()) {
  store_->BeginBatch();
}

PreferenceStore::Batch::~Batch() noexcept(false) {
  if (!open_) return;
  // A new exception on its way out means the operation did not finish.
  if (std::uncaught_exceptions() > exceptionsAtStart_) {
    Rollback();
  } else {
    Commit();
  }
}

void PreferenceStore::Batch::Commit() {
  if (!open_) return;
  open_ = false;
  store_->CommitBatch();
}

void PreferenceStore::Batch::Rollback() noexcept {
  if (!open_) return;
  open_ = false;
  store_->RollbackBatch();
}

}  // namespace gloam
