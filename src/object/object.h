#pragma once
// The base of every game object, with its seven virtual operations in slot order.
#include <cstdint>

#include "shared/handle.h"

enum class ObjectKind : std::int32_t { Plain = 0, Character = 1, Projectile = 2, Item = 3 };
enum class Side : std::int32_t { Neutral = 0, Player = 1, Enemy = 2 };
enum class ItemType : std::int32_t { Health = 0, Mana = 1 };

class CObject {
 public:
  CObject() = default;
  CObject(double x, double y) : x(x), y(y) {}
  virtual ~CObject() { traces::NoteGone(spawn, x, y); }  // slot 0
  virtual void Update() {}                            // slot 1
  virtual void Draw() {}                              // slot 2
  virtual void OnBanish() {}                          // slot 3
  virtual void OnCollide(CObject& /*other*/) {}       // slot 4
  virtual std::int32_t Damage(double /*power*/, double /*knockX*/, double /*knockY*/) {
    return 0;                                         // slot 5
  }
  virtual void ReceiveItem(ItemType /*itemType*/) {}  // slot 6

  // Every retirement goes through here, so OnBanish runs exactly once.
  void Banish() {
    if (banish != 0) return;
    banish = 1;
    OnBanish();
  }

  double x = 0.0, y = 0.0;
  double vx = 0.0, vy = 0.0;
  ObjectKind kind = ObjectKind::Plain;
  Side side = Side::Neutral;
  std::int32_t age = 0;
  double width = 32.0, height = 32.0;
  std::int8_t banish = 0;
  // Tells this object from every other, also one made later at its address.
  SpawnNumber spawn;
};
