#pragma once

#include <vector>

namespace gloam {
class InputState;
}

namespace gloamrest::desktop {

// The streak a drag leaves: the points the pointer passed while held, each
// fading out a moment after it was passed.
class SwipeTrail {
public:
  struct Point {
    float x, y;   // window pixels, top left origin
    double at;    // when the pointer was there
    bool starts;  // the first point of a drag: not joined to the one before
  };
  static constexpr double kLife = 0.3;  // seconds a point shows

  // After each Step: follows the primary mouse button as the frame saw it.
  // `screenHeight` turns the engine's bottom-left pixels into the window's.
  void Follow(const gloam::InputState& input, float screenHeight, double now);

  // The points still showing, oldest first.
  const std::vector<Point>& points() const { return points_; }
  // A point's strength at `now`: 1 when fresh, 0 once gone.
  static float Strength(const Point& p, double now);

  // Whether a drag ended in the last Follow, how far it went in pixels
  // (faded parts too) and where it ended.
  bool ended() const { return ended_; }
  float dragLength() const { return length_; }
  Point end() const { return end_; }

private:
  void Add(float x, float y, double now, bool starts);

  std::vector<Point> points_;
  bool held_ = false;
  bool ended_ = false;
  float length_ = 0;
  Point end_{};
  Point last_{};  // where the pointer was last added, faded or not
};

}  // namespace gloamrest::desktop
