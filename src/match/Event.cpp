#include "match/Event.h"

#include <algorithm>
#include <utility>

namespace other {

void Event::Subscribe(const Callback& callback) {
  auto next = list_ ? std::make_shared<std::vector<Callback>>(*list_) : std::make_shared<std::vector<Callback>>();
  next->push_back(callback);
  list_ = std::move(next);
}

void Event::Unsubscribe(const Callback& callback) {
  if (!list_) return;
  const auto last = std::find(list_->rbegin(), list_->rend(), callback);
  if (last == list_->rend()) return;
  const auto index = std::distance(list_->begin(), last.base()) - 1;
  auto next = std::make_shared<std::vector<Callback>>(*list_);
  next->erase(next->begin() + index);
  // An empty list is the same as none.
  list_ = next->empty() ? nullptr : std::shared_ptr<const std::vector<Callback>>(std::move(next));
}

void Event::Raise() const {
  // Holding the list keeps it alive and unchanged while callbacks
  // (un)subscribe; their changes reach the next raise.
  const std::shared_ptr<const std::vector<Callback>> snapshot = list_;
  if (!snapshot) return;
  for (const Callback& callback : *snapshot) callback();
}

}  // namespace other
