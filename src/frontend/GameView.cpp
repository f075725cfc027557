#include "GameView.h"

#include <variant>

namespace gloamrest::frontend {

GameView::GameView(gloam::Engine& engine) : engine_(engine), input_(engine) {
  input_.SetLayout(&canvas_.layout());
  // The end-of-life screen names what ended the life, in the words of the
  // command line's match summary; a new life forgets it.
  facts_ = facts::Attach(engine_, [this](const facts::Fact& fact) {
    if (const auto* died = std::get_if<facts::Died>(&fact)) {
      switch (died->cause) {
        case facts::Kind::Boss: deathCause_ = "boss attack"; break;
        case facts::Kind::Plain: deathCause_ = "plain bite"; break;
        case facts::Kind::Jumping: deathCause_ = "jumping bite"; break;
        case facts::Kind::Telekinetic: deathCause_ = "telekinetic grab"; break;
        default: deathCause_ = nullptr; break;
      }
    } else if (std::holds_alternative<facts::AgainPressed>(fact) || std::holds_alternative<facts::Revived>(fact) ||
               std::holds_alternative<facts::ExitedToMenu>(fact)) {
      deathCause_ = nullptr;
    }
  });
}

void GameView::Step(float dt) {
  input_.BeforeStep(dt);
  answers_.Before(engine_, input_.TakeClick());
  engine_.Step(dt);
  input_.AfterStep();
  if (auto answer = answers_.After(engine_)) {
    toasts_.Show(std::move(*answer), engine_.unscaledTime());
    // A wheel that cannot check its cooldown opens empty: the host closes it again.
    if (answers_.wheelFailed()) engine_.Press("Canvas/Wheel/CloseButton");
  }
  feedback_.AfterStep(engine_);
  input_.SetCaret(static_cast<long>(engine_.unscaledTime() * 2) % 2 == 0);
}

const DrawList& GameView::Build() {
  list_.Clear();
  view_.Collect(engine_);
  world_.Draw(engine_, view_, list_, &feedback_);
  const double now = engine_.unscaledTime();
  const std::string* toast = toasts_.Current(now);
  canvas_.Draw(engine_, view_, input_.widgets(), list_, {toast, toast ? toasts_.Age(now) : 0, deathCause_});
  return list_;
}

}  // namespace gloamrest::frontend
