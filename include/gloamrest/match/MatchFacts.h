#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include <gloamrest/engine/core/Math.h>

namespace gloam {
class Engine;
class SceneObject;
}  // namespace gloam

/// What happened in a match, told by the game code at the moment and the place it happens,
/// with what it happened to: which zombie, of which kind, knocked how, killed by whose
/// blow. The hub's events (other::EventManager) say that something happened; these facts
/// say what. A host attaches listeners to its engine (facts::Attach) and gets every fact
/// of that engine's thread as it is raised, inside the Step (or the Press) that raises it.
///
/// Nothing is raised and nothing is made while no listener is attached: the game code
/// tests for a listener first. docs/facts.md lists each fact with the frame phase that
/// raises it.
///
/// Pointers in a fact (a zombie, a pickup, an attacker) stay valid until their scene
/// unloads, as every scene object does; a pool clone may by then be parked or in a new
/// life, so copy what you keep during the call. A fact itself (and its texts) lives only
/// for the call.
namespace gloamrest::facts {

/// What an object of the match is, by its component.
enum class Kind : std::uint8_t {
  Plain,        ///< AI::ZombieUsual
  Jumping,      ///< AI::ZombieJump (either side)
  Boss,         ///< AI::ZombieBoss
  Telekinetic,  ///< the telekinetic zombie
  Pickup,       ///< a health pickup (other::HpItem)
  Other,        ///< none of these (a template of something else; an unknown attacker)
};

/// A zombie's knock orders (its public flags of the same names).
enum class Order : std::uint8_t {
  Left,   ///< flung to the left wall
  Right,  ///< flung to the right wall
  Down,   ///< felled where it stands
  All,    ///< flung to a side drawn once per life
};

/// Who gave a knock order.
enum class Source : std::uint8_t {
  Swipe,   ///< a swipe across a plain or jumping zombie (Left, Right)
  Tap,     ///< the tap that fells a boss (Down)
  Hands,   ///< the hands skill (All; Down on a boss)
  Spears,  ///< the spears skill (Down)
  Gaze,    ///< a gaze on the zombie (Left or Right; Down on a boss gazed at long enough)
  Other,   ///< a flag written directly (scene data, a host, a test)
};

/// The four skills of the skill and wind buttons.
enum class Skill : std::uint8_t {
  Hands,   ///< every zombie flung away (DestroyZombieEvent)
  Shield,  ///< attacks blocked for 5.5 s (BlockEvent)
  Spears,  ///< every zombie felled (SpearsEvent)
  Wind,    ///< zombies blown back (WindEvent)
};

/// "plain", "jumping", "boss", "telekinetic", "pickup", "other".
const char* Name(Kind kind);
/// "Left", "Right", "Down", "All".
const char* Name(Order order);
/// "swipe", "tap", "hands", "spears", "gaze", "other".
const char* Name(Source source);
/// "hands", "shield", "spears", "wind".
const char* Name(Skill skill);
/// The kind of a scene object, by the component it carries (Other when none fits).
Kind KindOf(const gloam::SceneObject& object);

/// A knock: the order a zombie carried out and who gave it. Of several orders in one life
/// it is the first given (later ones may still change the flight: Down after Left stops it
/// at once), since the first is the one that started the death sequence.
struct Knock {
  Order order = Order::Left;     ///< the order carried out
  Source source = Source::Other;  ///< who gave it
  double time = 0;                ///< game seconds (gloam::Engine::time) of the tick that carried it out
  gloam::Vector3 position{};      ///< where the zombie stood after that tick's first move
};

/// A clone brought into the arena by a spawner (zombies, pickups), or the telekinetic
/// zombie's appearance (activated, not cloned: no template).
struct Spawned {
  std::string_view templateName;     ///< the template's name; empty for the telekinetic zombie
  Kind kind = Kind::Other;           ///< what came
  gloam::SceneObject* object = nullptr;  ///< the clone (or the telekinetic zombie's object)
  gloam::Vector3 position{};         ///< where it stands
};

/// A zombie carried out a knock order: its death sequence starts.
struct Knocked {
  gloam::SceneObject* zombie = nullptr;  ///< the knocked zombie
  Kind kind = Kind::Other;               ///< its kind
  Knock knock;                           ///< the order, its source, when and where
};

/// A knocked zombie's death sequence ended: the kill the score counts (KillZombieEvent).
struct Killed {
  gloam::SceneObject* zombie = nullptr;  ///< the zombie, just before it goes back to the pool
  Kind kind = Kind::Other;               ///< its kind
  gloam::Vector3 position{};             ///< where it lies
  Knock knock;                           ///< the knock that led to it
};

/// An attack step took health: a zombie's bite, a boss's blow (all health at once), a frame
/// of the telekinetic zombie's drain.
struct HitTaken {
  gloam::SceneObject* attacker = nullptr;  ///< who took it
  Kind kind = Kind::Other;                 ///< the attacker's kind
  float hpBefore = 0;                      ///< the player's health before the step
  float hpAfter = 0;                       ///< and after it
};

/// The player died (DeathEvent, once per life).
///
/// The cause is the blow that took the health from above 0 to 0 or below, whoever's attack
/// step calls the hub's Death afterwards (that is the next attacking tick of any attacker in
/// reach, often another one). When several attackers bite in one frame, each takes its own
/// share in update order and the one whose share crossed 0 is named: the design gives every
/// bite the same weight, so the blow that emptied the bar is the one that decided the life.
/// A boss's blow empties it at once, so a boss that strikes before the others' bites run it
/// out is the cause even when a plain zombie's tick raises the death.
struct Died {
  Kind cause = Kind::Other;                ///< the killer's kind (Telekinetic: the grab); Other when unknown
  gloam::SceneObject* attacker = nullptr;  ///< the killer; null when unknown (health set from outside)
};

/// A save-me was spent: full health, the match goes on (SaveMeEvent).
struct Revived {
  int saveMeLeft = 0;  ///< the stock left
};

/// The again button: full health, the zombies cleared (AgainEvent).
struct AgainPressed {};

/// The match flow leaves for the menu (the scene loads at the end of the frame).
struct ExitedToMenu {};

/// A counted tap on a boss.
struct BossTapped {
  gloam::SceneObject* boss = nullptr;  ///< the boss tapped
  int taps = 0;          ///< taps on bosses since the last one fell, this one included
  int tapsToFall = 0;    ///< taps still needed at this energy (0: this tap fells it)
  int points = 0;        ///< tap points gathered (other::Controls::countTouch before a fall clears it)
  int pointsToFall = 0;  ///< tap points that fell a boss
};

/// A boss felled by taps (its knock follows on its next tick).
struct BossFell {
  gloam::SceneObject* boss = nullptr;  ///< the boss
  int taps = 0;                        ///< the taps the fall took (they may span bosses: the count is shared)
};

/// The telekinetic zombie holds the player (StartZombieTelekinesisEvent).
struct GrabStarted {
  gloam::SceneObject* zombie = nullptr;  ///< the telekinetic zombie
};

/// Taps freed the player (KillZombieTelekinesisEvent).
struct GrabBroken {
  gloam::SceneObject* zombie = nullptr;  ///< the telekinetic zombie (it dies for 2 s more)
  int taps = 0;  ///< the taps counted (taps of a hold cut short by an again or a save-me carry over)
};

/// A health pickup tapped (HealEvent).
struct PickupTaken {
  gloam::SceneObject* pickup = nullptr;  ///< the pickup, just sent back to the pool
  float hpBefore = 0;                    ///< health before
  float hpAfter = 0;                     ///< after (full)
};

/// A skill fired (it had stock, or the wind was charged).
struct SkillUsed {
  Skill skill = Skill::Hands;  ///< which
};

/// A felled boss's prize reached the match's coins (GiveCoinsEvent).
struct CoinsPrize {
  int amount = 0;   ///< coins added: 1 or 2, 0 when the balance was at its cap
  int balance = 0;  ///< the balance after
};

/// The lifetime kill count reached a milestone: the banner shows, coins are paid.
struct ScoreMilestone {
  int kills = 0;          ///< the milestone (50, 100, ...)
  int coins = 0;          ///< the coins it pays (the coins refuse a payment past their cap)
  std::string_view text;  ///< the banner's text ("kill 50 enemy")
};

/// The pause button: game time stands still.
struct MatchPaused {};
/// The resume button: game time runs again.
struct MatchResumed {};

/// One fact; std::visit or std::get_if read it.
using Fact = std::variant<Spawned, Knocked, Killed, HitTaken, Died, Revived, AgainPressed, ExitedToMenu, BossTapped,
                          BossFell, GrabStarted, GrabBroken, PickupTaken, SkillUsed, CoinsPrize, ScoreMilestone,
                          MatchPaused, MatchResumed>;

/// The fact type's name, as declared: "Spawned", "Knocked", "Killed", ...
const char* Name(const Fact& fact);

/// What a listener is: called with every fact, on the engine's thread, inside the call
/// that raised it. An exception that escapes it is logged (`exception in the match-fact
/// listener (Killed): ...`) and the game goes on, the other listeners still hear the fact.
using Listener = std::function<void(const Fact&)>;

/// An attached listener; detaches when destroyed (or by Detach). Movable, not copyable.
/// Detach on the thread that attached: elsewhere it does nothing. Once the thread's
/// outermost engine is gone its listeners are gone too, and Detach does nothing.
class Attachment {
public:
  /// Attached to nothing.
  Attachment() = default;
  /// Takes over `other`'s listener; `other` is left attached to nothing.
  Attachment(Attachment&& other) noexcept : id_(std::exchange(other.id_, 0)) {}
  /// Detaches the listener held, then takes over `other`'s.
  Attachment& operator=(Attachment&& other) noexcept;
  Attachment(const Attachment&) = delete;
  Attachment& operator=(const Attachment&) = delete;
  /// Detaches.
  ~Attachment() { Detach(); }

  /// The listener hears no fact from now on, not even the rest of a raise under way (so it
  /// may detach itself, or be detached by another listener, and then be destroyed).
  void Detach() noexcept;
  /// True until Detach.
  bool attached() const { return id_ != 0; }

private:
  friend Attachment AttachListener(gloam::Engine& engine, Listener listener);
  explicit Attachment(std::uint64_t id) : id_(id) {}
  std::uint64_t id_ = 0;
};

/// Attaches `listener` to `engine`, which must be the current engine of the calling thread
/// (std::logic_error otherwise), as the facts belong to it like the game's other statics:
/// engines on other threads keep their own. Several listeners hear each fact in the order
/// they were attached. One attached during a raise hears the next fact, not the one under
/// way; attaching and detaching inside a frame is safe. An empty listener: invalid_argument.
[[nodiscard]] Attachment AttachListener(gloam::Engine& engine, Listener listener);

/// True when a `G` can be called with at least one of the fact types of `V` (a Fact).
template <class G, class V>
struct TakesAFact : std::false_type {};
/// The alternatives of the variant, one by one.
template <class G, class... T>
struct TakesAFact<G, std::variant<T...>> : std::bool_constant<(std::is_invocable_v<G&, const T&> || ...)> {};

/// Attaches any callable: one taking `const Fact&` hears every fact; one taking a single
/// fact type (`[](const facts::Died& d) {...}`) hears only those.
template <class F>
[[nodiscard]] Attachment Attach(gloam::Engine& engine, F&& listener) {
  using G = std::decay_t<F>;
  static_assert(TakesAFact<G, Fact>::value, "a match-fact listener takes a const Fact& or a const fact type&");
  if constexpr (std::is_invocable_v<G&, const Fact&>) {
    return AttachListener(engine, Listener(std::forward<F>(listener)));
  } else {
    return AttachListener(engine, Listener([g = G(std::forward<F>(listener))](const Fact& fact) mutable {
                            std::visit(
                                [&g](const auto& one) {
                                  if constexpr (std::is_invocable_v<G&, decltype(one)>) g(one);
                                },
                                fact);
                          }));
  }
}

}  // namespace gloamrest::facts
