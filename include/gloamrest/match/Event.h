#pragma once

#include <cstddef>
#include <cstring>
#include <type_traits>
#include <typeindex>
#include <utility>

namespace other {

/// A parameterless callback: a method bound to a target, or a function with no
/// target. Two callbacks are equal when they name the same target and method,
/// so a subscriber may unsubscribe with a freshly made one.
class Callback {
public:
  /// `method` bound to `target`; `method` may be a base's (virtual methods
  /// reach the target's override). The target must outlive its subscriptions:
  /// a raise reaching a destroyed target is undefined, so unsubscribe in OnDestroy.

  template <class T, class U>
    requires std::is_base_of_v<T, U>
  static Callback Bind(U* target, void (T::*method)()) {
    Callback c;
    c.target_ = static_cast<T*>(target);
    c.methodType_ = std::type_index(typeid(method));
    static_assert(sizeof(method) <= sizeof(c.methodBytes_));
    std::memcpy(c.methodBytes_, &method, sizeof(method));
    c.invoke_ = [](const Callback& self) {
      void (T::*m)();
      std::memcpy(&m, self.methodBytes_, sizeof(m));
      (static_cast<T*>(self.target_)->*m)();
    };
    return c;
  }
  /// A free or static function; never null (calling a null one is undefined).
  static Callback Static(void (*function)()) {
    Callback c;
    c.function_ = function;
    c.invoke_ = [](const Callback& self) { self.function_(); };
    return c;
  }

  /// Calls the bound method or the function.
  void operator()() const { invoke_(*this); }

  /// Same target and same method (or the same function).
  friend bool operator==(const Callback& a, const Callback& b) {
    return a.target_ == b.target_ && a.function_ == b.function_ && a.methodType_ == b.methodType_ &&
           std::memcmp(a.methodBytes_, b.methodBytes_, sizeof(a.methodBytes_)) == 0;
  }

private:
  friend class Event;  // hashes part of what equality compares

  Callback() = default;
  std::size_t Hash() const;

  void* target_ = nullptr;
  void (*function_)() = nullptr;
  std::type_index methodType_ = std::type_index(typeid(void));
  alignas(void*) unsigned char methodBytes_[2 * sizeof(void*)] = {};
  void (*invoke_)(const Callback&) = nullptr;
};

/// An ordered list of callbacks; the hub keeps one per event for each thread
/// (a thread's events outlive its engines: components leave them when
/// destroyed, so a host may listen across engines). A raise walks the list as
/// it was when the raise began: a change made meanwhile goes to a copy, which
/// the next raise walks. Out of a raise, subscribing appends in place, and
/// unsubscribing finds the last equal entry at once and leaves a hole that a
/// later change sweeps out.
class Event {
public:
  /// No subscriber.
  Event() = default;
  /// The same subscriptions, shared until either side changes (then that side copies).
  Event(const Event& other);
  /// Takes the subscriptions; `other` is left with none.
  Event(Event&& other) noexcept : list_(other.list_) { other.list_ = nullptr; }
  /// Takes `other`'s subscriptions (copied or moved in).
  Event& operator=(Event other) noexcept {
    std::swap(list_, other.list_);
    return *this;
  }
  /// Drops the subscriptions; a raise still walking them keeps its list to the end.
  ~Event();

  /// Appends; subscribing twice puts the callback in the list twice.
  void Subscribe(const Callback& callback);
  /// Removes the last entry equal to `callback`; nothing when there is none.
  void Unsubscribe(const Callback& callback);
  /// The number of live subscriptions (holes left by Unsubscribe not counted).
  std::size_t size() const;

  /// Calls the callbacks of the list as it stood when the raise began; with no
  /// subscriber it does nothing. By convention only the class that declares
  /// the event raises it (the hub through its named raisers, the roulette its
  /// own events). An exception from a callback goes on to the caller, and the
  /// callbacks after it in the list are not called.
  void Raise() const;

private:
  struct List;
  static void Release(List* list);
  List& Writable();

  List* list_ = nullptr;  // shared with the raises walking it
};

}  // namespace other
