#include "WorldFeedback.h"

#include <algorithm>

#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/media/Animator.h>
#include <gloamrest/engine/media/Assets.h>
#include <gloamrest/match/LevelManager.h>

namespace gloamrest::desktop {
namespace {

// A swipe shorter than this share of the screen's height is a tap.
constexpr float kSwipeShare = 0.04f;

// Seconds before a sound of the same kind is started again.
double Spacing(SoundCue cue) { return cue == SoundCue::HitTaken ? 0.4 : 0.06; }

}  // namespace

SoundCue WorldFeedback::CueOf(Happening::Kind kind) {
  switch (kind) {
    case Happening::Kind::Swipe: return SoundCue::Swipe;
    case Happening::Kind::Knock:
    case Happening::Kind::BossFall: return SoundCue::Knock;
    case Happening::Kind::BossTap: return SoundCue::BossTap;
    case Happening::Kind::Kill: return SoundCue::Kill;
    case Happening::Kind::CoinPrize: return SoundCue::Coin;
    case Happening::Kind::HitTaken: return SoundCue::HitTaken;
    case Happening::Kind::Pickup: return SoundCue::Pickup;
  }
  return SoundCue::Knock;
}

void WorldFeedback::ReadLengths(gloam::Engine& engine) {
  const gloam::AssetTable<gloam::AnimationClip>& clips = engine.activeScene().assets().animationClips;
  auto read = [&](const char* name, float& into) {
    if (const gloam::AnimationClip* clip = clips.Find(name); clip && clip->length > 0) into = clip->length;
  };
  lengths_ = MotionLengths{};
  read("zombieWalk", lengths_.walk);
  read("zombieAttack", lengths_.attack);
  read("zombieFall", lengths_.fall);
  read("zombieDance", lengths_.dance);
  read("zombieGrab", lengths_.grab);
  read("zombieDie", lengths_.die);
  read("handsSwing", lengths_.swing);
  read("handsPunch", lengths_.punch);
}

void WorldFeedback::FollowHands(gloam::Engine& engine) {
  // The hands' triggers stay set once set, so a second swipe the same way
  // shows only in the controller's record of changes.
  if (!engine.keepsAnimatorChanges()) engine.KeepAnimatorChanges(true);
  if (engine.frameCount() < handsFrame_) handsFrame_ = handsTaken_ = 0;  // another engine
  const gloam::SceneObject* hands = engine.Find("Hands");
  const auto* anim = hands ? hands->GetComponent<gloam::Animator>() : nullptr;
  std::size_t takenNow = 0;
  if (anim) {
    // Changes made between two frames carry the frame before: those of the
    // last frame seen count from where the last look stopped.
    std::size_t atLastFrame = 0;
    for (const gloam::Animator::Change& c : anim->changes()) {
      if (c.frame < handsFrame_) continue;
      if (c.frame == handsFrame_ && atLastFrame++ < handsTaken_) continue;
      if (c.frame == engine.frameCount()) ++takenNow;
      if (c.kind != gloam::Animator::Change::Kind::SetTrigger) continue;
      const HandsMove move = HandsMoveOf(*c.name);
      if (move == HandsMove::Rest) continue;
      handsMove_ = move;
      handsSince_ = gameNow_;
    }
    if (handsFrame_ == engine.frameCount()) takenNow += handsTaken_;
  }
  handsFrame_ = engine.frameCount();
  handsTaken_ = takenNow;
  for (const Happening& h : happenings_) {
    if (h.kind == Happening::Kind::BossTap || h.kind == Happening::Kind::Pickup) {
      handsMove_ = HandsMove::Punch;
      handsSince_ = gameNow_;
    }
  }
  // Back at rest, its idle sway starts where the move ended.
  const float length = handsMove_ == HandsMove::Punch ? lengths_.punch : lengths_.swing;
  if (handsMove_ != HandsMove::Rest && handsSeconds() >= length) {
    handsMove_ = HandsMove::Rest;
    handsSince_ = gameNow_;
  }
  if (gameNow_ < handsSince_) handsSince_ = gameNow_;
}

void WorldFeedback::AfterStep(gloam::Engine& engine) {
  realNow_ = engine.unscaledTime();
  gameNow_ = engine.time();
  happenings_.clear();
  cues_.clear();
  ReadLengths(engine);

  const float height = static_cast<float>(engine.screenHeight());
  // Only a match has a world to leave a trail on.
  const bool match = engine.mainCamera() != nullptr && engine.Find("Controls") != nullptr;
  if (match) {
    trail_.Follow(engine.input(), height, realNow_);
    if (trail_.ended() && trail_.dragLength() >= kSwipeShare * height) {
      const SwipeTrail::Point end = trail_.end();
      happenings_.push_back({Happening::Kind::Swipe, {end.x, end.y, 0}, true, static_cast<int>(trail_.dragLength())});
    }
  }
  watch_.AfterStep(engine, happenings_);
  FollowHands(engine);

  popUps_.Age(realNow_);
  for (const Happening& h : happenings_) {
    popUps_.Add(h, realNow_);
    const SoundCue cue = CueOf(h.kind);
    double& last = cuedAt_[static_cast<std::size_t>(cue)];
    if (realNow_ < last) last = -1e9;  // another engine's clock
    if (realNow_ - last < Spacing(cue) || std::find(cues_.begin(), cues_.end(), cue) != cues_.end()) continue;
    last = realNow_;
    cues_.push_back(cue);
    // A drain hurts every frame: the view jolts with each hit's sound, when
    // the stored effects switch (as the match applied it) is on.
    if (cue == SoundCue::HitTaken && other::LevelManager::effects) shake_.Start(realNow_);
  }
}

}  // namespace gloamrest::desktop
