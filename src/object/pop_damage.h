#pragma once
// Floating damage numbers. Quick hits on the same character are summed into
// one number instead of stacking a column of small ones.
#include <cstdint>
#include <vector>

#include "shared/handle.h"
#include "object/object.h"

class CChar;

// A free-flying effect; only its derived classes are ever made.
class CParticle : public CObject {
 public:
  std::int32_t lifetime = 20;
  double accelX = 0.0, accelY = 0.0;
  double dampX = 0.0, dampY = 0.0;

 protected:
  CParticle() = default;
};

class CPopDamage : public CParticle {
 public:
  // Numbers that may still absorb later hits, oldest first; a number leaves it
  // when destroyed, or at once when its character is defeated. Never destroyed
  // itself, so numbers outliving it at program exit can still leave it safely.
  static std::vector<CPopDamage*>& registry;

  CPopDamage(CChar& target, std::int32_t damage);
  ~CPopDamage() override;
  CPopDamage(const CPopDamage&) = delete;
  CPopDamage& operator=(const CPopDamage&) = delete;

  void Update() override;
  void Draw() override;

  // What Draw uses: the text scale, the colour, and the point held inside the screen.
  double Scale() const;
  int Colour() const;
  double DrawX() const;
  double DrawY() const;

  std::int32_t value = 0;
  // The character hit; compared only, to recognise later hits on the same one.
  Handle<const CChar> target;
};
