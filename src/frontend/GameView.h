#pragma once

#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/media/DrawView.h>
#include <gloamrest/match/MatchFacts.h>
#include "CanvasDrawer.h"
#include "DrawList.h"
#include "HostInput.h"
#include "PressAnswers.h"
#include "Toasts.h"
#include "WorldDrawer.h"
#include "WorldFeedback.h"

namespace gloamrest::frontend {

// One frame of the game as every host runs it, apart from its own window or
// page: the host's input reaches the engine, the engine steps, the answers to
// presses become toasts, the world's feedback follows, and the frame is
// described (world, then canvas with the host's overlay). A host feeds
// input(), calls Step and Build each frame, and paints the list.
class GameView {
public:
  explicit GameView(gloam::Engine& engine);
  GameView(const GameView&) = delete;
  GameView& operator=(const GameView&) = delete;

  HostInput& input() { return input_; }
  // The font's measure the canvas fits texts with.
  void SetMeasure(const TextMeasure* measure) { canvas_.SetMeasure(measure); }
  // Whether each frame's layout report is kept.
  void SetRecording(bool on) { canvas_.SetRecording(on); }

  // One engine step of `dt` seconds with the input gathered since the last
  // one; afterwards feedback() has this frame's happenings and sounds.
  void Step(float dt);
  // After a step the host ran itself (a bot environment steps its engine):
  // the world's feedback follows, so that the trail, pop-ups and shake answer
  // what happened.
  void Follow() { feedback_.AfterStep(engine_); }
  // Describes the engine's current state, without painting it.
  const DrawList& Build();

  const DrawList& list() const { return list_; }
  const WorldFeedback& feedback() const { return feedback_; }
  // Where the last frame put the canvas's widgets.
  const FrameLayout& layout() const { return canvas_.layout(); }

private:
  gloam::Engine& engine_;
  HostInput input_;
  gloam::DrawView view_;
  WorldDrawer world_;
  WorldFeedback feedback_;
  CanvasDrawer canvas_;
  DrawList list_;
  Toasts toasts_;
  PressAnswers answers_;
  const char* deathCause_ = nullptr;  // what ended the life on screen, from the match's facts
  facts::Attachment facts_;           // last, so it lets go first
};

}  // namespace gloamrest::frontend
