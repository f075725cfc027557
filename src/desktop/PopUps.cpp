/*
 * Turns kills, boss falls and coin prizes into short-lived words, each stamped with its birth
 * time. Everything a pop-up shows later is worked out from its age, so nothing is updated per
 * frame except the removal by Age.
 */
#include "PopUps.h"

#include <algorithm>

namespace gloamrest::desktop {

void PopUps::Add(const Happening& h, double now) {
  PopUp p{{}, h.at, h.onScreen, Tone::Kill, now};
  switch (h.kind) {
    case Happening::Kind::Kill: p.text = "kill"; break;
    case Happening::Kind::BossFall:
      p.text = "boss down";
      p.tone = Tone::Boss;
      break;
    case Happening::Kind::CoinPrize:
      if (h.amount <= 0) return;
      p.text = "+" + std::to_string(h.amount) + (h.amount == 1 ? " coin" : " coins");
      p.tone = Tone::Coins;
      break;
    default: return;
  }
  // New entries go to the back, so the front one was added first and makes room.
  if (live_.size() >= kMost) live_.erase(live_.begin());
  live_.push_back(std::move(p));
}

void PopUps::Age(double now) {
  std::erase_if(live_, [&](const PopUp& p) { return now - p.born >= kLife || now < p.born; });
}

PopUps::Look PopUps::LookAt(double age) {
  const float t = static_cast<float>(std::clamp(age / kLife, 0.0, 1.0));
  Look look;
  // The rise slows towards the end: at half its life a word has done 0.06 of the 0.08.
  look.rise = 0.08f * (1 - (1 - t) * (1 - t));
  look.alpha = t < 0.65f ? 1 : std::max(0.0f, 1 - (t - 0.65f) / 0.35f);
  // A quick swell as it appears.
  look.scale = t < 0.12f ? 0.6f + 0.7f * (t / 0.12f) : std::max(1.0f, 1.3f - (t - 0.12f) * 3);
  return look;
}

gloam::Vector2 PopUps::OnScreen(gloam::Vector2 at, std::size_t letters, float size, float width, float height) {
  // DejaVu Sans Bold is about 0.64 of its size wide a letter, on average.
  const float half = 0.32f * size * static_cast<float>(letters) + 0.3f * size;
  // The inner max keeps the bounds in order when a word is wider than the window.
  return {std::clamp(at.x, half, std::max(half, width - half)), std::clamp(at.y, size, std::max(size, height - size))};
}

}  // namespace gloamrest::desktop
