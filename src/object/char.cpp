/*
 * Settles what a hit does to a character, and sizes and spends its health and mana. The pools take
 * the level in force when they are reset, while damage reads it at each hit. A hit changes health
 * and velocity first, then shows and sounds the result, and banishes last.
 */
#include "object/char.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "shared/game_state.h"
#include "audio/sound_effects.h"
#include "kit/platform/clock.h"
#include "kit/platform/numbers.h"
#include "object/item.h"
#include "object/object_list.h"
#include "object/pop_damage.h"
#include "shared/asset_names.h"

namespace {

// Repeated squaring keeps the factor identical on every machine for a given level.
double LevelFactor(double base, int level) {
  // Negating as unsigned keeps the lowest int from overflowing; level -3 gives exponent 3 and, at
  // the end, 1 / base cubed.
  std::uint32_t exponent = level < 0 ? 0u - static_cast<std::uint32_t>(level)
                                     : static_cast<std::uint32_t>(level);
  double result = 1.0;
  double square = base;
  while (exponent != 0) {
    if (exponent & 1u) result *= square;
    square *= square;
    exponent >>= 1;
  }
  return level < 0 ? 1.0 / result : result;
}

std::int32_t AddClamped(std::int32_t a, std::int64_t b) {
  return kit::ClampToInt32(static_cast<double>(static_cast<std::int64_t>(a) + b));
}

}  // namespace

double HealthLevelFactor(int level) { return LevelFactor(1.1, level); }
double DamageLevelFactor(int level) { return LevelFactor(1.12, level); }

CChar::CChar() { kind = ObjectKind::Character; }

CChar::CChar(double x, double y) : CObject(x, y) { kind = ObjectKind::Character; }

std::int32_t CChar::Damage(double power, double knockX, double knockY) {
  const double r = kit::RandomRange(-1.0, 1.0);
  const double u = kit::RandomUnit();
  const double factor = 1 + u * r * 0.2;
  // Even a hit of power 0 costs one point. At level 0, power 10 with factor 1.15 gives 11.
  const std::int32_t dmg =
      std::max<std::int32_t>(1, kit::ClampToInt32(std::floor(power * DamageLevelFactor(GameState.level) * factor)));

  health = AddClamped(health, -static_cast<std::int64_t>(dmg));
  vx += knockX;
  vy += knockY;
  ObjectList::AddEffect(std::make_unique<CPopDamage>(*this, dmg));

  if (side == Side::Player) {
    SoundEffects::Play(asset::kPlayerHitSound, x, y, 1.0, 1.0, 0.0);
    // Being hit refills the player's mana by the damage taken, up to the maximum.
    mana = std::min(AddClamped(mana, dmg), maxMana);
  } else {
    SoundEffects::Play(asset::kHitSound, x, y, 1.0, 1.0, 0.0);
  }

  if (health <= 0) {
    SoundEffects::Play(asset::kBanishSound, x, y, 1.5, 1.0, 0.0);
    // Drops belong here, not to Banish, so an enemy that leaves the screen yields none.
    if (side != Side::Player) {
      const int extra = kit::RandomInt(4);
      for (int i = 0; i < 2 + extra; ++i) {
        const auto itemType = static_cast<ItemType>(kit::RandomInt(1));
        ObjectList::Add(std::make_unique<CItem>(itemType, x, y));
      }
    }
    Banish();
  }
  return dmg;
}

void CChar::ResetHealth(std::int32_t base) {
  health = maxHealth = kit::ClampToInt32(std::floor(base * HealthLevelFactor(GameState.level)));
}

void CChar::ResetMana(std::int32_t base) {
  mana = maxMana = kit::ClampToInt32(std::floor(base * HealthLevelFactor(GameState.level)));
}

double CChar::SpendMana(double cost) {
  const double available = manaCredit + mana;
  const double spent = std::min(cost, available);
  // Mana is whole, so the rounded-up part is kept as credit: from 10, a cost of 2.5 takes 3 and
  // keeps 0.5, and the next 2.5 takes only 2.
  const double need = std::min(cost - manaCredit, static_cast<double>(mana));
  const std::int32_t whole = static_cast<std::int32_t>(std::ceil(need));
  mana -= whole;
  manaCredit = whole - need;
  return spent;
}
