#pragma once

// Counts the raises of one hub event, for the combat tests.
#include <functional>
#include <utility>

#include <gloamrest/match/Event.h>

namespace combattest {

class HubEar {
public:
  // `onRaise` (optional) looks at the world at the moment of the raise.
  explicit HubEar(other::Event& event, std::function<void()> onRaise = {})
      : event_(event), onRaise_(std::move(onRaise)) {
    event_.Subscribe(other::Callback::Bind(this, &HubEar::Raised));
  }
  ~HubEar() { event_.Unsubscribe(other::Callback::Bind(this, &HubEar::Raised)); }
  HubEar(const HubEar&) = delete;
  HubEar& operator=(const HubEar&) = delete;

  int count = 0;

private:
  void Raised() {
    ++count;
    if (onRaise_) onRaise_();
  }
  other::Event& event_;
  std::function<void()> onRaise_;
};

}  // namespace combattest
