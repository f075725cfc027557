#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <gloamrest/engine/world/Collider2D.h>

namespace gloam {

// The 2D contacts of one engine. Once a frame (before the Updates) it finds
// the overlapping pairs among the live 2D shapes and tells every live
// component on both objects: OnTriggerExit2D for pairs that came apart, then
// OnTriggerEnter2D for new pairs and OnTriggerStay2D for lasting ones, each
// in registration order of the pair. A shape that leaves the world (disabled,
// its object deactivated, recycled or destroyed) ends its pairs at once, with
// an exit. Shapes on the same object never pair.
class Physics2D {
public:
  Physics2D() = default;
  Physics2D(const Physics2D&) = delete;
  Physics2D& operator=(const Physics2D&) = delete;

  void Register(Collider2D& shape);
  void Unregister(Collider2D& shape);

  void Step();

  std::size_t ShapeCount() const { return shapes_.size(); }
  std::size_t ContactCount() const { return contacts_.size(); }
  // The pair counts as touching since the last step.
  bool IsTouching(const Collider2D& a, const Collider2D& b) const;

private:
  enum class Kind : std::uint8_t { Enter, Stay, Exit };
  struct Pair {
    Collider2D* a;  // registered before b
    Collider2D* b;
    bool entered = false;  // its enter went out, so it owes an exit
  };
  struct Pending {
    Kind kind;
    Pair pair;
    std::uint32_t epochA;
    std::uint32_t epochB;
  };

  void FlushExits();
  static bool Before(const Pair& x, const Pair& y);
  static const char* HookName(Kind kind);
  static void Deliver(Kind kind, Collider2D& self, Collider2D& other);

  std::vector<Collider2D*> shapes_;  // registration order
  std::vector<Pair> contacts_;       // in (slot a, slot b) order
  // Kept between frames so that a frame allocates nothing once they have grown.
  std::vector<Shape2D> worldShapes_;
  std::vector<Pair> next_;
  std::vector<Pending> pending_;
  std::vector<Pair> exits_;
  bool flushing_ = false;
};

}  // namespace gloam
