#pragma once

#include <gloamrest/engine/core/Math.h>

namespace gloamrest::desktop {

// Something the player should see or hear answered: a pop-up, a sound, a
// shake. Small on purpose: the match's facts feed it here, and a browser's
// front-end can feed it from the same facts.
struct Happening {
  enum class Kind {
    Swipe,     // a drag across the screen ended
    Knock,     // a zombie took a knock order; amount: +1 right, -1 left, 0 felled
    BossTap,   // a counted tap on a boss
    BossFall,  // a boss was felled
    Kill,      // a knocked zombie was counted
    CoinPrize, // coins were paid; amount: how many
    HitTaken,  // a zombie hurt the player
    Pickup,    // a health pickup was tapped
  };
  Kind kind = Kind::Swipe;
  // Where it happened: a world point, or window pixels (top left origin) when onScreen.
  gloam::Vector3 at{};
  bool onScreen = false;
  int amount = 0;
};

}  // namespace gloamrest::desktop
