/*
 * Checks how a CChar takes damage, gains and spends mana, and scales its points by level, using a
 * bare subclass placed at a fixed position. Damage depends on two pieces of global state,
 * GameState.level and the random generator, so tests set the level first and reseed to replay the
 * same draws. Its side effects are read from ObjectList's pending queues: damage numbers among the
 * effects, dropped items among the objects. The fixture clears the lists and GameState after each
 * test so none of this carries over.
 */
#include "object/char.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <cstdint>
#include <limits>

#include "shared/game_state.h"
#include "kit/platform/clock.h"
#include "kit/platform/numbers.h"
#include "object/helpers.h"
#include "object/object_list.h"
#include "object/pop_damage.h"

namespace {

// A bare character of either side.
class CTestChar : public CChar {
 public:
  // The parameter hides the member of the same name, hence this->. The position (50, 60) is what
  // the item drop test expects its items to appear at.
  explicit CTestChar(Side side) : CChar(50.0, 60.0) { this->side = side; }
};

class CharTest : public ::testing::Test {
 protected:
  void SetUp() override { kit::SeedRandom(4242); }
  // UpdateAll between the two Clear calls admits anything still queued, so that the second Clear
  // removes it as well.
  void TearDown() override {
    ObjectList::Clear();
    ObjectList::UpdateAll();
    ObjectList::Clear();
    GameState = GameStateData{};
  }
};

struct FactorCase {
  int level;
  double health;
  double damage;
};

// Names the case in test listings.
void PrintTo(const FactorCase& c, std::ostream* out) { *out << "level " << c.level; }

class LevelFactors : public CharTest, public ::testing::WithParamInterface<FactorCase> {};

// Health grows by 1.1 per level and damage by 1.12, so level 2 gives 1.21 and 1.2544, and level -3
// gives 1 / 1.331 and 1 / 1.404928. The tolerance is scaled by the expected value, which keeps it
// equally strict for large and small factors.
TEST_P(LevelFactors, RaiseTheBaseToTheLevelAndTakeTheReciprocalBelowZero) {
  const FactorCase c = GetParam();
  EXPECT_NEAR(HealthLevelFactor(c.level), c.health, c.health * 1e-12);
  EXPECT_NEAR(DamageLevelFactor(c.level), c.damage, c.damage * 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelFactors,
                         ::testing::Values(FactorCase{0, 1.0, 1.0}, FactorCase{1, 1.1, 1.12},
                                           FactorCase{2, 1.21, 1.2544},
                                           FactorCase{10, 2.5937424601, 3.105848208344209},
                                           FactorCase{-1, 1 / 1.1, 1 / 1.12},
                                           FactorCase{-3, 1 / 1.331, 1 / 1.404928}));

struct ResetCase {
  int level;
  std::int32_t base;
  std::int32_t expected;
};

// Names the case in test listings.
void PrintTo(const ResetCase& c, std::ostream* out) { *out << "level " << c.level << ", base " << c.base; }

class ResetPoints : public CharTest, public ::testing::WithParamInterface<ResetCase> {};

TEST_P(ResetPoints, FillBothCurrentAndMaximumWithTheFlooredScaledBase) {
  const ResetCase c = GetParam();
  GameState.level = c.level;
  CTestChar who(Side::Enemy);
  // Distinct junk values, so a reset that skipped a field or mixed up the two would show.
  who.health = 1;
  who.mana = 2;
  who.ResetHealth(c.base);
  who.ResetMana(c.base);
  EXPECT_EQ(who.health, c.expected);
  EXPECT_EQ(who.maxHealth, c.expected);
  EXPECT_EQ(who.mana, c.expected);
  EXPECT_EQ(who.maxMana, c.expected);
}

// The scaled value is rounded down: 100 * 1.1^10 = 259.37 gives 259, and 100 / 1.1 = 90.9 gives
// 90. At level 100000 the factor exceeds what a double can hold, so the result must be capped
// before it becomes an integer.
INSTANTIATE_TEST_SUITE_P(
    Levels, ResetPoints,
    ::testing::Values(ResetCase{0, 100, 100}, ResetCase{10, 100, 259}, ResetCase{1, 30, 33},
                      ResetCase{-1, 100, 90},
                      // A save file with an absurd level must not overflow the counters.
                      ResetCase{100000, 100, std::numeric_limits<std::int32_t>::max()},
                      ResetCase{-100000, 100, 0}));

// Replays the generator to predict each blow exactly, so adding, removing or reordering a draw
// inside Damage breaks this test. With r = 0.5 and u = 0.5 at level 3, 40 * 1.404928 * 1.05 =
// 59.007, which floors to 59.
TEST_F(CharTest, DamageDrawsTheRangeThenTheScaleAndFloors) {
  GameState.level = 3;
  for (std::uint32_t seed = 1; seed <= 20; ++seed) {
    kit::SeedRandom(seed);
    const double r = kit::RandomRange(-1.0, 1.0);
    const double u = kit::RandomUnit();
    const auto expected =
        static_cast<std::int32_t>(std::floor(40.0 * DamageLevelFactor(3) * (1 + u * r * 0.2)));
    // Rewinds to the same seed so that Damage sees the two draws just taken.
    kit::SeedRandom(seed);
    CTestChar target(Side::Enemy);
    EXPECT_EQ(target.Damage(40.0, 0.0, 0.0), expected) << "seed " << seed;
    EXPECT_EQ(target.health, 100 - expected);
  }
}

TEST_F(CharTest, DamageStaysWithinAFifthOfThePower) {
  for (std::uint32_t seed = 1; seed <= 200; ++seed) {
    kit::SeedRandom(seed);
    CTestChar target(Side::Enemy);
    // More than the largest possible blow of 120, so the target survives every seed.
    target.health = 1000;
    const std::int32_t dmg = target.Damage(100.0, 0.0, 0.0);
    EXPECT_GE(dmg, 80);
    EXPECT_LE(dmg, 120);
  }
}

// The scaled power is 0 here, so the single point comes from a minimum applied to the result.
TEST_F(CharTest, PowerZeroStillDealsOnePoint) {
  CTestChar target(Side::Enemy);
  EXPECT_EQ(target.Damage(0.0, 0.0, 0.0), 1);
  EXPECT_EQ(target.health, 99);
}

// The push is added to the existing velocity, 1.0 + 2.5 = 3.5, rather than replacing it. The
// damage number goes to the effects queue, leaving the object queue empty for a target that
// survives.
TEST_F(CharTest, DamagePushesBackAndQueuesOneDamageNumber) {
  CTestChar target(Side::Enemy);
  target.vx = 1.0;
  target.Damage(5.0, 2.5, -0.5);
  EXPECT_DOUBLE_EQ(target.vx, 3.5);
  EXPECT_DOUBLE_EQ(target.vy, -0.5);
  ASSERT_EQ(ObjectList::PendingEffects().size(), 1u);
  EXPECT_NE(dynamic_cast<CPopDamage*>(ObjectList::PendingEffects()[0].get()), nullptr);
  EXPECT_TRUE(ObjectList::PendingObjects().empty());
  EXPECT_EQ(target.banish, 0);
}

struct ManaGainCase {
  std::int32_t mana;
  std::int32_t maxMana;
  std::int32_t expected;  // after a hit of exactly 10
};

// Names the case in test listings.
void PrintTo(const ManaGainCase& c, std::ostream* out) { *out << "mana " << c.mana << " of " << c.maxMana; }

class PlayerManaGain : public CharTest, public ::testing::WithParamInterface<ManaGainCase> {};

// Dividing by the known random factor cancels it. Aiming at 10.5 instead of 10 leaves room for
// rounding error on both sides before the floor. The fixture's level of 0 keeps the level factor
// at 1.
TEST_P(PlayerManaGain, HitsOnThePlayerPayIntoManaUpToTheMaximum) {
  const ManaGainCase c = GetParam();
  kit::SeedRandom(1);
  const double r = kit::RandomRange(-1.0, 1.0);
  const double u = kit::RandomUnit();
  // Find the power that deals exactly 10 with this seed's draws.
  const double power = 10.5 / (1 + u * r * 0.2);
  kit::SeedRandom(1);
  CTestChar player(Side::Player);
  player.mana = c.mana;
  player.maxMana = c.maxMana;
  ASSERT_EQ(player.Damage(power, 0.0, 0.0), 10);
  EXPECT_EQ(player.mana, c.expected);
}

// The gain equals the damage dealt: 85 becomes 95, while 95 stops at the maximum of 100 instead of
// reaching 105.
INSTANTIATE_TEST_SUITE_P(Cases, PlayerManaGain,
                         ::testing::Values(ManaGainCase{0, 100, 10}, ManaGainCase{85, 100, 95},
                                           ManaGainCase{95, 100, 100},
                                           ManaGainCase{100, 100, 100}));

TEST_F(CharTest, EnemyHitDoesNotGainMana) {
  CTestChar enemy(Side::Enemy);
  enemy.mana = 50;
  enemy.Damage(10.0, 0.0, 0.0);
  EXPECT_EQ(enemy.mana, 50);
}

TEST_F(CharTest, DefeatedOpponentDropsTwoToSixItemsAndIsBanished) {
  // Indexed directly by item count, so slots 0 and 1 stay unused. The assertions on the size come
  // before the increment and keep the index within the array.
  int seen[7] = {};
  for (std::uint32_t seed = 1; seed <= 60; ++seed) {
    // Empties the queue left by the previous seed, so the count below belongs to one enemy.
    ObjectList::Clear();
    ObjectList::UpdateAll();
    ObjectList::Clear();
    kit::SeedRandom(seed);
    CTestChar enemy(Side::Enemy);
    enemy.health = 5;
    enemy.Damage(50.0, 0.0, 0.0);
    EXPECT_EQ(enemy.banish, 1);
    const auto& items = ObjectList::PendingObjects();
    ASSERT_GE(items.size(), 2u);
    ASSERT_LE(items.size(), 6u);
    ++seen[items.size()];
    for (const ObjectPtr& item : items) {
      EXPECT_EQ(item->kind, ObjectKind::Item);
      EXPECT_EQ(item->x, 50.0);
      EXPECT_EQ(item->y, 60.0);
    }
  }
  // Sixty seeds must produce each count from 2 to 6 at least once, which shows that both ends of
  // the range are reachable.
  for (int count = 2; count <= 6; ++count) EXPECT_GT(seen[count], 0) << count << " items";
}

TEST_F(CharTest, DefeatedPlayerDropsNothingAndIsBanished) {
  CTestChar player(Side::Player);
  player.health = 5;
  player.Damage(50.0, 0.0, 0.0);
  EXPECT_EQ(player.banish, 1);
  EXPECT_LE(player.health, 0);
  EXPECT_TRUE(ObjectList::PendingObjects().empty());
}

struct SpendCase {
  std::int32_t mana;
  double credit;
  double cost;
  double spent;
  std::int32_t manaAfter;
  double creditAfter;
};

// Names the case in test listings.
void PrintTo(const SpendCase& c, std::ostream* out) { *out << "mana " << c.mana << " + credit " << c.credit << ", cost " << c.cost; }

class SpendMana : public CharTest, public ::testing::WithParamInterface<SpendCase> {};

// Mana and credit together form one balance, and the return value is what was really paid. From 3
// points and 0.1 credit, a cost of 0.32 leaves 2.78, stored as 2 whole points and 0.78 credit.
// When the balance is too small, as with 1.5 against a cost of 2.0, all of it is taken and 1.5 is
// returned.
TEST_P(SpendMana, PaysByWholePointsAndCarriesTheRestAsCredit) {
  const SpendCase c = GetParam();
  CTestChar who(Side::Player);
  who.mana = c.mana;
  who.manaCredit = c.credit;
  EXPECT_NEAR(who.SpendMana(c.cost), c.spent, 1e-12);
  EXPECT_EQ(who.mana, c.manaAfter);
  EXPECT_NEAR(who.manaCredit, c.creditAfter, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SpendMana,
    ::testing::Values(SpendCase{5, 0.0, 0.2, 0.2, 4, 0.8},   // a fraction breaks a whole point
                      SpendCase{4, 0.8, 0.2, 0.2, 4, 0.6},   // then draws on the credit
                      SpendCase{1, 0.5, 2.0, 1.5, 0, 0.0},   // too little: all of it is taken
                      SpendCase{0, 0.0, 2.0, 0.0, 0, 0.0},   // nothing left
                      SpendCase{1, 0.0, 2.0, 1.0, 0, 0.0},   // the last point
                      SpendCase{10, 0.0, 2.0, 2.0, 8, 0.0},
                      SpendCase{3, 0.1, 0.32, 0.32, 2, 0.78},
                      SpendCase{0, 0.1, 0.32, 0.1, 0, 0.0}));

// Two points last about ten payments of 0.2; the limit of 100 steps merely stops the loop if the
// balance never runs out. Summing the amounts returned shows that breaking points into credit
// neither loses nor creates mana.
TEST_F(CharTest, SpendingInSmallStepsUsesEveryPointExactlyOnce) {
  CTestChar who(Side::Player);
  who.mana = 2;
  who.manaCredit = 0.0;
  double total = 0.0;
  for (int step = 0; step < 100; ++step) {
    const double spent = who.SpendMana(0.2);
    if (spent <= 0) break;
    total += spent;
  }
  EXPECT_NEAR(total, 2.0, 1e-9);
  EXPECT_EQ(who.mana, 0);
}

// The comparison is exact: swapped bounds must give the identical value for a seed, not merely one
// in the same range. Equal bounds return that bound.
TEST_F(CharTest, RandomRangeWithSwappedBoundsIsTheSameDraw) {
  for (std::uint32_t seed = 1; seed <= 10; ++seed) {
    kit::SeedRandom(seed);
    const double forward = kit::RandomRange(-1.0, 1.0);
    kit::SeedRandom(seed);
    EXPECT_EQ(kit::RandomRange(1.0, -1.0), forward);
    EXPECT_GE(forward, -1.0);
    EXPECT_LE(forward, 1.0);
  }
  EXPECT_EQ(kit::RandomRange(2.5, 2.5), 2.5);
}

// A zero vector has no length to divide by, so it must come back as zero rather than NaN. The
// other case is a 3-4-5 triangle, giving 3 / 5 and -4 / 5.
TEST_F(CharTest, NormalizeGivesUnitVectorsAndLeavesZeroAlone) {
  const Vector2 zero = Normalize({0.0, 0.0});
  EXPECT_EQ(zero.x, 0.0);
  EXPECT_EQ(zero.y, 0.0);
  const Vector2 v = Normalize({3.0, -4.0});
  EXPECT_DOUBLE_EQ(v.x, 0.6);
  EXPECT_DOUBLE_EQ(v.y, -0.8);
}

}  // namespace
