#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include <gloamrest/engine/device/Input.h>

namespace gloamrest::app {

// The input of every frame of a match, by frame from the match start: what a
// recording keeps and a replay gives back.
class InputLog {
public:
  using Event = gloam::InputState::Event;

  // Takes what was injected for the coming frame.
  void Take(std::uint64_t frame, const gloam::InputState& input);
  // Injects what frame `frame` had.
  void Give(std::uint64_t frame, gloam::InputState& input) const;

  const std::map<std::uint64_t, std::vector<Event>>& frames() const { return frames_; }
  std::map<std::uint64_t, std::vector<Event>>& frames() { return frames_; }

private:
  std::map<std::uint64_t, std::vector<Event>> frames_;  // frames without input are left out
};

}  // namespace gloamrest::app
