#pragma once

//! [declare]
#include <string>

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/core/Routine.h>
#include <gloamrest/engine/scenedata/Reflection.h>

namespace beacon {

// A lamp that counts its frames and flips on and off every `period` seconds
// of game time; a button in the scene rings it.
class Beacon : public gloam::Component {
public:
  float period = 0.5f;        // seconds of game time between flips (scene data: "period")
  std::string label;          // scene data: "label"
  int frames = 0;             // Updates so far
  int flips = 0;              // times the lamp changed
  bool lit = false;
  int rings = 0;              // Ring calls (the button's onClick)
  static inline int destroyed = 0;  // OnDestroy calls, over every beacon

  void Ring() { ++rings; }

  static void Reflect(gloam::TypeBuilder<Beacon>& t) {
    t.Field("period", &Beacon::period).Field("label", &Beacon::label).Method("Ring", &Beacon::Ring);
  }

protected:
  void Start() override { StartRoutine(Blink()); }
  void Update() override { ++frames; }
  void OnDestroy() override { ++destroyed; }

private:
  gloam::Routine Blink() {
    while (true) {
      co_await gloam::WaitForSeconds{period};
      lit = !lit;
      ++flips;
    }
  }
};

}  // namespace beacon
//! [declare]
