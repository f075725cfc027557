#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <gloamrest/engine/world/Collider2D.h>

namespace gloam {

class Engine;

/// The 2D contacts of one engine, reached through Engine::physics2D(). Once a
/// frame, after the Starts and before the Updates, it finds the overlapping
/// pairs among the live 2D shapes and tells every live component on both
/// objects: OnTriggerExit2D for pairs that came apart, then OnTriggerEnter2D
/// for new pairs and OnTriggerStay2D for lasting ones, each in registration
/// order of the pair. A shape that leaves the world (disabled, its object
/// deactivated, recycled or destroyed) ends its pairs at once, with an exit,
/// even in the middle of a hook; a pair whose shape left before its own hook
/// is not told. Shapes on the same object never pair. An exception that
/// escapes a contact hook is logged with the component's type and object path,
/// and the other hooks still run.
///
/// Positions are read once a frame: a shape moved during the Updates is seen
/// where it went on the next frame. A host or a test reads the counts and
/// IsTouching; the engine and the shapes do the rest.
class Physics2D {
public:
  Physics2D() = default;
  Physics2D(const Physics2D&) = delete;
  Physics2D& operator=(const Physics2D&) = delete;

  /// How many 2D shapes take part in contacts now.
  std::size_t shapeCount() const { return shapes_.size(); }
  /// How many pairs touched at the last step (less the ones whose shape left since).
  std::size_t contactCount() const { return contacts_.size(); }
  /// Whether the pair touched at the last step and both shapes are still in
  /// the world, in either order. False for a shape that takes no part.
  bool IsTouching(const Collider2D& a, const Collider2D& b) const;

private:
  // The shapes enter and leave as they are enabled and disabled; the engine
  // steps the contacts in its frame.
  friend class Collider2D;
  friend class Engine;
  void Register(Collider2D& shape);
  void Unregister(Collider2D& shape);
  void Step();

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
