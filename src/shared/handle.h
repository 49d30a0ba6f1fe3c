#pragma once
// References to game objects that may be destroyed while others still refer
// to them. A handle is the object's address and its spawn number, and reads
// as gone once the object is destroyed, even when a new object later takes
// the same address. It never keeps the object alive: the object list owns
// every object.
//
// What does outlive the object is its trace: what it left when it was
// destroyed (its last position, and a character's last health and mana),
// readable through every handle that still refers to it. Enemies and items
// go on aiming at where the dragon fell, as they always have. A trace lives
// as long as a handle refers to it.
//
// Header-only, so that GameState can hold a handle to the dragon.
#include <cstdint>
#include <unordered_map>
#include <utility>

// What a destroyed object leaves for those who still refer to it.
struct LastState {
  double x = 0.0;
  double y = 0.0;
  std::int32_t health = 0;  // characters only
  std::int32_t mana = 0;
};

namespace traces {

// A fresh spawn number; they start at 1, and 0 refers to nothing.
inline std::uint64_t NextSpawn() {
  static std::uint64_t last = 0;
  return ++last;
}

struct Trace {
  const void* object = nullptr;  // null once the object is destroyed
  LastState last;
  int handles = 0;
};

// The traces of the objects that handles refer to, by spawn number. Never
// destroyed, so objects and handles that outlive it at program exit can
// still leave it safely.
inline std::unordered_map<std::uint64_t, Trace>& Traces() {
  static auto* traces = new std::unordered_map<std::uint64_t, Trace>();
  return *traces;
}

inline void Hold(std::uint64_t number, const void* object) {
  Trace& trace = Traces()[number];
  if (trace.handles == 0) trace.object = object;
  ++trace.handles;
}

inline void Release(std::uint64_t number) {
  const auto found = Traces().find(number);
  if (found != Traces().end() && --found->second.handles <= 0) Traces().erase(found);
}

inline const Trace* Find(std::uint64_t number) {
  const auto found = Traces().find(number);
  return found == Traces().end() ? nullptr : &found->second;
}

// A character notes its health and mana as it is destroyed, just before the
// object notes its position and is gone.
inline void NoteVitals(std::uint64_t number, std::int32_t health, std::int32_t mana) {
  const auto found = Traces().find(number);
  if (found == Traces().end()) return;
  found->second.last.health = health;
  found->second.last.mana = mana;
}

inline void NoteGone(std::uint64_t number, double x, double y) {
  const auto found = Traces().find(number);
  if (found == Traces().end()) return;
  found->second.object = nullptr;
  found->second.last.x = x;
  found->second.last.y = y;
}

}  // namespace traces

// The spawn number of an object. A copy of an object is a new object, so it
// draws a number of its own, and assignment keeps the number it has.
class SpawnNumber {
 public:
  SpawnNumber() : value(traces::NextSpawn()) {}
  SpawnNumber(const SpawnNumber&) : SpawnNumber() {}
  SpawnNumber& operator=(const SpawnNumber&) { return *this; }
  operator std::uint64_t() const { return value; }

 private:
  std::uint64_t value;
};

template <class T>
class Handle {
 public:
  Handle() = default;
  explicit Handle(T* object) : object(object), number(object ? object->spawn : 0) {
    if (number != 0) traces::Hold(number, object);
  }
  Handle(const Handle& other) : object(other.object), number(other.number) {
    if (number != 0) traces::Hold(number, object);
  }
  Handle(Handle&& other) noexcept
      : object(std::exchange(other.object, nullptr)), number(std::exchange(other.number, 0)) {}
  Handle& operator=(Handle other) noexcept {
    std::swap(object, other.object);
    std::swap(number, other.number);
    return *this;
  }
  ~Handle() {
    if (number != 0) traces::Release(number);
  }

  // The object while it lives; nullptr once it is destroyed, or for no object.
  T* Get() const {
    const traces::Trace* trace = number != 0 ? traces::Find(number) : nullptr;
    return trace && trace->object ? object : nullptr;
  }
  T* operator->() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }

  // What the object left once it is destroyed; nullptr while it lives, or for no object.
  const LastState* Last() const {
    const traces::Trace* trace = number != 0 ? traces::Find(number) : nullptr;
    return trace && !trace->object ? &trace->last : nullptr;
  }

  // Where the object is, or where it was when it was destroyed; x and y are
  // left as they are for no object.
  void Where(double& x, double& y) const {
    if (const T* live = Get()) {
      x = live->x;
      y = live->y;
    } else if (const LastState* last = Last()) {
      x = last->x;
      y = last->y;
    }
  }

  std::uint64_t Spawn() const { return number; }
  // The same object, whether it still lives or not.
  friend bool operator==(const Handle& a, const Handle& b) { return a.number == b.number; }

 private:
  T* object = nullptr;
  std::uint64_t number = 0;
};
