/*
 * Pins down how an enemy starts, steers, fires, rams, leaves the stage and is drawn. Most tests
 * build one enemy directly, overwrite its randomly drawn pattern and sometimes its age or
 * velocity, then call Step, Attack or OnCollide and compare the result with figures worked out by
 * hand. Fired shots are read from the object list's pending queue, which outlives a single case,
 * so loops over cases empty it first. The ramming tests use spies that share one log, which shows
 * who was hit first and how hard. An enemy takes its target when it is built, so the player must
 * be placed or removed before that.
 */
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shared/game_state.h"
#include "kit/kit.h"
#include "kit/render/image.h"
#include "object/enemy.h"
#include "object/item.h"
#include "object/object_list.h"
#include "object/player.h"
#include "object/projectile.h"
#include "support/kit_fixture.h"
#include "support/object_world.h"

namespace {

// Records every hit instead of applying it, in the order the hits come.
struct HitLog {
  struct Hit {
    std::string who;
    double power, knockX, knockY;
  };
  // Both spies of a test write here, so the index of a hit tells when it came relative to the
  // others.
  std::vector<Hit> hits;
};

// Plays the other party in a ram. Its side is free to choose, so it can be an opponent or an ally,
// and its health never changes because Damage only logs.
class SpyChar : public CChar {
 public:
  // The parameters hide the members of the same name: log(log) binds the member reference to the
  // argument, and the side needs this-> to reach the member.
  SpyChar(HitLog& log, Side side) : log(log) { this->side = side; }
  std::int32_t Damage(double power, double knockX, double knockY) override {
    log.hits.push_back({"other", power, knockX, knockY});
    return 0;
  }
  // Held by reference, so the log has to be declared before the spy in a test and thus destroyed
  // after it.
  HitLog& log;
};

// Runs the real collision code of CEnemy but catches the damage the enemy deals to itself, since
// that goes through the overridden Damage.
class SpyEnemy : public CEnemy {
 public:
  SpyEnemy(HitLog& log, double x, double y) : CEnemy(x, y), log(log) {}
  std::int32_t Damage(double power, double knockX, double knockY) override {
    log.hits.push_back({"enemy", power, knockX, knockY});
    return 0;
  }
  HitLog& log;
};

class EnemyTest : public ObjectWorldTest {
 protected:
  void SetUp() override {
    ObjectWorldTest::SetUp();
    // Health is worked out from the level at construction, so the level is fixed before a test
    // builds its enemy. Level 0 gives the 30 points that several tests compare against.
    GameState.level = 0;
    PlacePlayer(100.0, 700.0);
  }
};

TEST_F(EnemyTest, HealthAndManaScaleWithTheLevel) {
  // One figure serves health, mana and both maxima: 30 at level 0 and 3 more for each of the next
  // two levels.
  const struct {
    int level;
    std::int32_t health;
  } cases[] = {{0, 30}, {1, 33}, {2, 36}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    // Must come before the constructor, which reads the level.
    GameState.level = c.level;
    CEnemy enemy(800.0, 200.0);
    EXPECT_EQ(enemy.health, c.health);
    EXPECT_EQ(enemy.maxHealth, c.health);
    EXPECT_EQ(enemy.mana, c.health);
    EXPECT_EQ(enemy.maxMana, c.health);
  }
}

TEST_F(EnemyTest, StartsAtRestAsAnEnemyCharacterAimingAtTheCurrentPlayer) {
  CEnemy enemy(800.0, 200.0);
  EXPECT_EQ(enemy.x, 800.0);
  EXPECT_EQ(enemy.y, 200.0);
  EXPECT_EQ(enemy.vx, 0.0);
  EXPECT_EQ(enemy.vy, 0.0);
  EXPECT_EQ(enemy.kind, ObjectKind::Character);
  EXPECT_EQ(enemy.side, Side::Enemy);
  EXPECT_EQ(enemy.width, 32.0);
  EXPECT_EQ(enemy.height, 32.0);
  // The target is the player that was current at construction.
  EXPECT_EQ(enemy.target.Get(), player);
}

// The constructor draws the pattern at random. An even draw gives about 50 of each in 200 tries,
// so asking for more than 20 leaves wide room for chance while still catching a pattern that
// hardly comes up.
TEST_F(EnemyTest, DrawsEveryPatternFromOneToFour) {
  // Five slots let the pattern number serve as the index; slot 0 stays unused.
  int seen[5] = {};
  for (int i = 0; i < 200; ++i) {
    const CEnemy enemy(800.0, 300.0);
    // These stop the test at once, because a pattern outside the range must not reach the array
    // index below.
    ASSERT_GE(enemy.pattern, 1);
    ASSERT_LE(enemy.pattern, 4);
    ++seen[enemy.pattern];
  }
  for (int p = 1; p <= 4; ++p) EXPECT_GT(seen[p], 20) << "pattern " << p;
}

// From rest, the first velocity is the wanted velocity times the share of the gap closed per
// frame. For pattern 1 that is 4 pixels per frame along (-0.6, 0.8), divided by 30: about (-0.08,
// 0.107).
TEST_F(EnemyTest, FirstUpdateSteersByThePatternTable) {
  // The player sits at (100, 700): from (400, 300) that is 500 away along (-0.6, 0.8).
  const struct {
    int pattern;
    double vx, vy;
  } cases[] = {
      {1, -0.6 * 4 / 30, 0.8 * 4 / 30},  // homes in on the player
      {2, -4.0 / 30, 0.0},               // toward (-320, 300)
      {3, -0.3, 0.0},                    // (-3, 0) wanted, a tenth of the gap
      {4, -0.3, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    CEnemy enemy(400.0, 300.0);
    // Replaces the random draw of the constructor, so that each row tests the pattern it names.
    enemy.pattern = c.pattern;
    Step(enemy);
    EXPECT_NEAR(enemy.vx, c.vx, 1e-12);
    EXPECT_NEAR(enemy.vy, c.vy, 1e-12);
    // The position already contains the new velocity, so an update steers first and moves
    // afterwards.
    EXPECT_NEAR(enemy.x, 400.0 + c.vx, 1e-12);
    EXPECT_NEAR(enemy.y, 300.0 + c.vy, 1e-12);
  }
}

// The enemy starts at y 100, above the aim point's y of 300, and y grows downward, so the drift
// must be left and down. Only the signs are checked.
TEST_F(EnemyTest, PatternTwoDriftsTowardTheMiddleLine) {
  CEnemy enemy(800.0, 100.0);
  enemy.pattern = 2;
  for (int i = 0; i < 60; ++i) Step(enemy);
  EXPECT_LT(enemy.vx, 0.0);
  EXPECT_GT(enemy.vy, 0.0);
}

// The distance to the aim point is 0 here, so there is no direction to normalise. A division by
// that distance would give NaN, which fails the comparisons with 0.
TEST_F(EnemyTest, RestingOnItsAimPointWantsNoVelocity) {
  player->x = 400.0;
  player->y = 300.0;
  CEnemy enemy(400.0, 300.0);
  enemy.pattern = 1;
  Step(enemy);
  EXPECT_EQ(enemy.vx, 0.0);
  EXPECT_EQ(enemy.vy, 0.0);
  EXPECT_EQ(enemy.x, 400.0);
  EXPECT_EQ(enemy.y, 300.0);
}

// Pattern 1 fires from age 60 every 90 frames, pattern 2 from 60 every 70, pattern 4 from 40 every
// 90. Pattern 3 fires bursts of three, 6 frames apart, and starts a new burst every 100 frames:
// 30, 36, 42, then 130.
TEST_F(EnemyTest, FiresOnEachPatternsSchedule) {
  const struct {
    int pattern;
    // How many projectiles join the queue at one firing age.
    int perFiring;
    std::vector<int> ages;  // every firing age below 260
  } cases[] = {
      {1, 1, {60, 150, 240}},
      {2, 3, {60, 130, 200}},
      {3, 1, {30, 36, 42, 130, 136, 142, 230, 236, 242}},
      {4, 1, {40, 130, 220}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    // Clear leaves queued objects alone, so the queue is emptied by admitting it with UpdateAll
    // and clearing again. The first Clear spares live leftovers that extra update.
    ObjectList::Clear();
    ObjectList::UpdateAll();  // drop what earlier cases queued
    ObjectList::Clear();
    CEnemy enemy(3000.0, 300.0);  // far to the right: it never leaves during the run
    enemy.pattern = c.pattern;
    std::vector<int> fired;
    // Nothing admits the queue during the run, so it only grows, and a change in its size marks a
    // firing.
    std::size_t before = ObjectList::PendingObjects().size();
    for (int age = 0; age < 260; ++age) {
      // Ties the loop counter to the enemy's age on entry to the update. The schedule is expressed
      // in that age, before Step has counted it up.
      ASSERT_EQ(enemy.age, age);
      Step(enemy);
      const std::size_t now = ObjectList::PendingObjects().size();
      if (now != before) {
        EXPECT_EQ(static_cast<int>(now - before), c.perFiring) << "at age " << age;
        fired.push_back(age);
      }
      before = now;
    }
    EXPECT_EQ(fired, c.ages);
  }
}

// Patterns 1 and 2 add the enemy's own velocity to the shot: pattern 1 gives -5 - 1 = -6 across
// and keeps 0.5 down. Patterns 3 and 4 do not; they send the shot along the aim at speed 4 or 2.5,
// so pattern 3 gives 4 * (-0.6, 0.8) = (-2.4, 3.2).
TEST_F(EnemyTest, ShotsCarryThePatternsSettings) {
  // Enemy at (400, 300) moving (-1, 0.5); player at (100, 700): aim (-0.6, 0.8).
  const double s = 1.0 / std::sqrt(1.25);
  const struct {
    int pattern;
    // An age on the pattern's firing schedule; at other ages Attack would queue nothing.
    int age;
    std::int32_t power;
    double knockback;
    std::int32_t lifetime;
    double size;
    std::vector<std::pair<double, double>> velocities;
  } cases[] = {
      {1, 60, 14, 0.45, 180, 10.0, {{-6.0, 0.5}}},
      {2, 60, 9, 0.35, 180, 8.0,
       {{-s * 6 - 1.0, -0.5 * s * 6 + 0.5}, {-6.0 - 1.0, 0.5}, {-s * 6 - 1.0, 0.5 * s * 6 + 0.5}}},
      {3, 36, 7, 0.2, 180, 8.0, {{-2.4, 3.2}}},
      {4, 130, 18, 0.8, 300, 16.0, {{-1.5, 2.0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    ObjectList::UpdateAll();
    ObjectList::Clear();
    CEnemy enemy(400.0, 300.0);
    enemy.pattern = c.pattern;
    enemy.vx = -1.0;
    enemy.vy = 0.5;
    enemy.age = c.age;
    // Called directly instead of through Step, because steering would first change the velocity of
    // (-1, 0.5) that the expected figures contain.
    enemy.Attack();
    const auto shots = PendingOf<CProjectile>();
    // Ends the test on a wrong count, so the loop cannot index past the expected velocities.
    ASSERT_EQ(shots.size(), c.velocities.size());
    for (std::size_t i = 0; i < shots.size(); ++i) {
      const CProjectile& shot = *shots[i];
      EXPECT_EQ(shot.side, Side::Enemy);
      EXPECT_EQ(shot.kind, ObjectKind::Projectile);
      EXPECT_EQ(shot.x, 400.0);
      EXPECT_EQ(shot.y, 300.0);
      EXPECT_EQ(shot.power, c.power);
      EXPECT_EQ(shot.knockback, c.knockback);
      EXPECT_EQ(shot.lifetime, c.lifetime);
      EXPECT_EQ(shot.width, c.size);
      EXPECT_EQ(shot.height, c.size);
      EXPECT_EQ(shot.motion, ProjectileMotion::Straight);
      EXPECT_NEAR(shot.vx, c.velocities[i].first, 1e-12) << "shot " << i;
      EXPECT_NEAR(shot.vy, c.velocities[i].second, 1e-12) << "shot " << i;
    }
  }
}

// Fixes the order inside an update: steer, fire, move. Taking the velocity off the final position
// gives back the place where the shot left, and the shot's speed contains the velocity after
// steering, not the 0 the enemy started with.
TEST_F(EnemyTest, ShotsLeaveFromThePositionBeforeTheMoveWithTheSteeredVelocity) {
  CEnemy enemy(400.0, 300.0);
  enemy.pattern = 1;
  enemy.age = 60;
  Step(enemy);
  const auto shots = PendingOf<CProjectile>();
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_DOUBLE_EQ(shots[0]->x, enemy.x - enemy.vx);
  EXPECT_DOUBLE_EQ(shots[0]->y, enemy.y - enemy.vy);
  EXPECT_DOUBLE_EQ(shots[0]->vx, enemy.vx - 5.0);
  EXPECT_DOUBLE_EQ(shots[0]->vy, enemy.vy);
}

// With the player exactly on the enemy there is no direction to aim along. The shot is still
// queued, but with velocity 0.
TEST_F(EnemyTest, AnAimedShotFromThePlayersPositionStandsStill) {
  for (int pattern : {3, 4}) {
    SCOPED_TRACE(pattern);
    ObjectList::UpdateAll();
    ObjectList::Clear();
    player->x = 400.0;
    player->y = 300.0;
    CEnemy enemy(400.0, 300.0);
    enemy.pattern = pattern;
    // The first firing age of each pattern.
    enemy.age = pattern == 3 ? 30 : 40;
    enemy.Attack();
    const auto shots = PendingOf<CProjectile>();
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0]->vx, 0.0);
    EXPECT_EQ(shots[0]->vy, 0.0);
  }
}

// The limit is strict: -97 - 3 = -100 still stays, and the next step to -103 banishes. Full health
// and an empty item queue show that leaving does not count as a defeat.
TEST_F(EnemyTest, LeavesOnlyOncePastMinusOneHundredWithoutItems) {
  CEnemy enemy(-97.0, 300.0);
  enemy.pattern = 3;
  enemy.vx = -3.0;  // steady: patterns 3 and 4 want exactly (-3, 0)
  enemy.age = 1;    // off the firing schedule
  Step(enemy);
  EXPECT_EQ(enemy.x, -100.0);
  EXPECT_EQ(enemy.banish, 0);
  Step(enemy);
  EXPECT_EQ(enemy.x, -103.0);
  EXPECT_EQ(enemy.banish, 1);
  EXPECT_EQ(enemy.health, 30);
  EXPECT_TRUE(PendingOf<CItem>().empty());
}

// The power is twice the sum of both speeds: with 2 and 5 it is 2 * 7 = 14. The knock depends on
// the enemy's velocity alone, 4 times it for the other and -4 times it for the enemy, so an enemy
// at rest knocks nobody.
TEST_F(EnemyTest, RammingHitsTheOtherFirstThenItselfWithSpeedsTakenBefore) {
  const struct {
    const char* name;
    double otherVx, otherVy, enemyVx, enemyVy;
    double power;
  } cases[] = {
      {"player at speed 3, enemy at rest", 3.0, 0.0, 0.0, 0.0, 6.0},
      {"player at rest, enemy at speed 5", 0.0, 0.0, 3.0, -4.0, 10.0},
      {"both moving", 0.0, -2.0, -3.0, 4.0, 14.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HitLog log;
    SpyChar other(log, Side::Player);
    other.vx = c.otherVx;
    other.vy = c.otherVy;
    SpyEnemy enemy(log, 400.0, 300.0);
    enemy.vx = c.enemyVx;
    enemy.vy = c.enemyVy;
    enemy.OnCollide(other);
    // The checks below index two hits, so any other count has to end the test here.
    ASSERT_EQ(log.hits.size(), 2u);
    EXPECT_EQ(log.hits[0].who, "other");
    EXPECT_DOUBLE_EQ(log.hits[0].power, c.power);
    EXPECT_DOUBLE_EQ(log.hits[0].knockX, 4 * c.enemyVx);
    EXPECT_DOUBLE_EQ(log.hits[0].knockY, 4 * c.enemyVy);
    EXPECT_EQ(log.hits[1].who, "enemy");
    EXPECT_DOUBLE_EQ(log.hits[1].power, c.power);
    EXPECT_DOUBLE_EQ(log.hits[1].knockX, -4 * c.enemyVx);
    EXPECT_DOUBLE_EQ(log.hits[1].knockY, -4 * c.enemyVy);
  }
}

TEST_F(EnemyTest, RammingIgnoresProjectilesItemsAndItsOwnSide) {
  HitLog log;
  SpyEnemy enemy(log, 400.0, 300.0);
  // Gives a ram some power, 2 * 3 = 6, so a wrongly accepted partner would really lose health.
  enemy.vx = -3.0;
  SpyChar ally(log, Side::Enemy);
  // A real enemy, not a spy, so its health is checked instead of the log.
  CEnemy otherEnemy(400.0, 300.0);
  CProjectile enemyShot(enemy, 400.0, 300.0);
  CProjectile playerShot(*player, 400.0, 300.0);
  CItem item(ItemType::Health, 400.0, 300.0);
  for (CObject* other : std::vector<CObject*>{&ally, &otherEnemy, &enemyShot, &playerShot, &item}) {
    enemy.OnCollide(*other);
  }
  EXPECT_TRUE(log.hits.empty());
  EXPECT_EQ(otherEnemy.health, 30);
}

TEST_F(EnemyTest, RammingThePlayerThroughTheCollisionPassHurtsBoth) {
  auto owned = std::make_unique<CEnemy>(200.0, 300.0);
  // The list takes ownership below; the plain pointer stays usable as long as the list keeps the
  // enemy.
  CEnemy* enemy = owned.get();
  AddPlayerToList();
  ObjectList::Add(std::move(owned));
  // Admits both and gives them their first update. That sets the enemy moving, so the ram has
  // power, and it is why the positions are matched only afterwards.
  ObjectList::UpdateAll();
  player->x = enemy->x;
  player->y = enemy->y;
  const std::int32_t playerHealth = player->health;
  ObjectList::CollideAll();
  EXPECT_LT(player->health, playerHealth);
  EXPECT_LT(enemy->health, 30);
  EXPECT_EQ(ObjectList::PendingEffects().size(), 2u);  // a number over each
}

TEST_F(EnemyTest, KeepsAimingAtTheDefeatedPlayerAfterItIsGone) {
  // Held by pointer so that the test can destroy it midway and let go of its target.
  auto enemy = std::make_unique<CEnemy>(400.0, 300.0);
  enemy->pattern = 1;
  // Noted while the player still exists; afterwards this number is the way to ask whether its
  // trace is kept.
  const std::uint64_t dragon = player->spawn;
  // Drops the game state's reference, which leaves the enemy's handle as the last one and makes
  // the final check meaningful.
  GameState.player = {};
  DestroyPlayer();
  ASSERT_EQ(enemy->target.Get(), nullptr);  // gone, but where it fell stays readable
  Step(*enemy);
  EXPECT_NEAR(enemy->vx, -0.6 * 4 / 30, 1e-12);
  EXPECT_NEAR(enemy->vy, 0.8 * 4 / 30, 1e-12);
  enemy.reset();
  EXPECT_EQ(traces::Find(dragon), nullptr) << "nobody refers to the dragon any more";
}

// The enemy is built after the player is gone, so its target refers to nobody, unlike in the test
// above. Age 30 still fires, but the shot has nothing to aim at and stands still.
TEST_F(EnemyTest, WithoutAPlayerItNeitherHomesNorAims) {
  GameState.player = {};
  DestroyPlayer();
  CEnemy enemy(400.0, 300.0);
  enemy.pattern = 3;
  enemy.age = 30;
  Step(enemy);
  const auto shots = PendingOf<CProjectile>();
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(shots[0]->vx, 0.0);
  EXPECT_EQ(shots[0]->vy, 0.0);
}

// Around (300.5, 200.5) the square spans 284.5 to 316.5 across and 184.5 to 216.5 down. The
// sampled points lie just inside two opposite corners and just outside the left and bottom edges.
TEST_F(EnemyTest, IsDrawnAsARedSquareOf32Pixels) {
  CEnemy enemy(300.5, 200.5);
  kit::SelectBackBuffer();
  kit::ClearDrawTarget();
  enemy.Draw();
  // The mask drops the top byte and leaves red, green and blue.
  const auto rgb = [](int x, int y) { return kit::ReadBackBufferPixel(x, y) & 0xFFFFFFu; };
  EXPECT_EQ(rgb(300, 200), 0xFF3737u);
  EXPECT_EQ(rgb(285, 185), 0xFF3737u);
  EXPECT_EQ(rgb(315, 215), 0xFF3737u);
  EXPECT_EQ(rgb(283, 200), 0x000000u);
  EXPECT_EQ(rgb(300, 218), 0x000000u);
}

}  // namespace
