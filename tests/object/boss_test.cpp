/*
 * Exercises CBoss by building one, advancing it with Step, Attack or a direct Damage call, and
 * reading back its fields and the shots and items it has queued. The boss takes its starting
 * health from GameState.level, so a test sets the level before constructing it. Health then
 * selects the phase, and phase and age together decide when shots are fired. Nothing admits queued
 * objects between steps, so a test measures one frame's output by comparing queue lengths, and
 * calls DropAllObjects when it needs an empty queue.
 */
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "shared/game_state.h"
#include "kit/kit.h"
#include "kit/render/image.h"
#include "kit/test_support.h"
#include "gfx/graphics_registry.h"
#include "object/boss.h"
#include "object/item.h"
#include "object/object_list.h"
#include "object/player.h"
#include "object/projectile.h"
#include "support/kit_fixture.h"
#include "support/object_world.h"

namespace {

double Degrees(double radians) { return radians * 180.0 / std::numbers::pi; }

// Places the player due left of the boss's post at the same height, so an aimed shot has a base
// direction of exactly 180 degrees.
class BossTest : public ObjectWorldTest {
 protected:
  void SetUp() override {
    ObjectWorldTest::SetUp();
    GameState.level = 0;
    // A nonzero start makes a reset to 0 on defeat distinguishable from a timer nobody touched.
    GameState.stageTimer = 1234;
    PlacePlayer(100.0, 300.0);
  }
  // A boss resting on its post, off the firing schedules unless a test says otherwise.
  static CBoss AtPost(int phase, std::int32_t health, int age = 1) {
    // Health is overwritten after construction, so maxHealth keeps the full value for the current
    // level. The default age of 1 lies before phase one's first shot at 70 and phase three's at
    // 30, and is odd, which phase two skips.
    CBoss boss(680.0, 300.0);
    boss.pattern = phase;
    boss.health = health;
    boss.age = age;
    return boss;
  }
  // Keeps the queue's order, so comparing the result with a vector checks the sequence as well as
  // the counts.
  static std::vector<ItemType> QueuedItemTypes() {
    std::vector<ItemType> types;
    for (const auto& item : PendingOf<CItem>()) types.push_back(item->itemType);
    return types;
  }
};

TEST_F(BossTest, StartsInPhaseOneWithLevelScaledHealth) {
  const struct {
    int level;
    // Level 1 is worth a tenth more: 4000 * 1.1 = 4400.
    std::int32_t health;
  } cases[] = {{0, 4000}, {1, 4400}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    GameState.level = c.level;
    const CBoss boss(800.0, 300.0);
    EXPECT_EQ(boss.health, c.health);
    EXPECT_EQ(boss.maxHealth, c.health);
    EXPECT_EQ(boss.pattern, 1);
    EXPECT_EQ(boss.width, 64.0);
    EXPECT_EQ(boss.height, 64.0);
    EXPECT_EQ(boss.side, Side::Enemy);
    EXPECT_EQ(boss.target.Get(), player);
  }
}

// The boss starts 120 pixels right of its post and already at the post's height, so y must not
// move at all. It is still more than half a pixel short after ten updates, arrives on the
// eleventh, overshoots on the twelfth and then settles back.
TEST_F(BossTest, GlidesToItsPostReachingItOnTheEleventhUpdate) {
  CBoss boss(800.0, 300.0);
  for (int i = 0; i < 10; ++i) Step(boss);
  EXPECT_GT(boss.x, 680.5);
  Step(boss);
  EXPECT_NEAR(boss.x, 680.0, 0.05);
  Step(boss);
  EXPECT_NEAR(boss.x, 674.0, 0.05);  // swings 6 pixels past
  for (int i = 0; i < 30; ++i) Step(boss);
  EXPECT_NEAR(boss.x, 680.0, 0.01);
  EXPECT_EQ(boss.y, 300.0);
}

TEST_F(BossTest, PhaseThreeFollowsThePlayerSlowly) {
  CBoss boss = AtPost(3, 1000);
  Step(boss);
  // Wants (-2, 0) toward the player at (100, 300) and closes a quarter of the gap.
  EXPECT_DOUBLE_EQ(boss.vx, -0.5);
  EXPECT_DOUBLE_EQ(boss.vy, 0.0);
  // The remaining gap shrinks to three quarters each step: 2 * 0.75^61 is about 5e-8, well inside
  // the tolerance.
  for (int i = 0; i < 60; ++i) Step(boss);
  EXPECT_NEAR(boss.vx, -2.0, 1e-6);
}

// The phases change at 80 and 50 percent of full health, and the boundary value belongs to the
// later phase. At level 1 that is 4400 * 0.8 = 3520 and 4400 * 0.5 = 2200.
TEST_F(BossTest, PhaseFollowsHealthThresholdsScaledByTheLevel) {
  const struct {
    int level;
    std::int32_t health;
    int phase;
  } cases[] = {
      {0, 4000, 1}, {0, 3201, 1}, {0, 3200, 2}, {0, 2001, 2}, {0, 2000, 3}, {0, 1, 3},
      {1, 3521, 1}, {1, 3520, 2}, {1, 2201, 2}, {1, 2200, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << ", health " << c.health);
    GameState.level = c.level;
    CBoss boss = AtPost(1, c.health);
    Step(boss);
    EXPECT_EQ(boss.pattern, c.phase);
    // Entering a later phase queues a shower of items, which would otherwise pile up from case to
    // case.
    DropAllObjects();
  }
}

TEST_F(BossTest, EachItemShowerComesOnceHealthFirst) {
  // The resize fills the tail: 31 health items then 29 mana in the first shower, 41 then 39 in the
  // second.
  std::vector<ItemType> first(31, ItemType::Health);
  first.resize(60, ItemType::Mana);
  std::vector<ItemType> second(41, ItemType::Health);
  second.resize(80, ItemType::Mana);

  CBoss boss = AtPost(1, 3000);
  Step(boss);
  EXPECT_EQ(QueuedItemTypes(), first);
  for (const auto& item : PendingOf<CItem>()) {
    EXPECT_EQ(item->x, 680.0);
    EXPECT_EQ(item->y, 300.0);
  }
  DropAllObjects();
  Step(boss);  // still in the phase 2 band
  EXPECT_TRUE(QueuedItemTypes().empty());

  // 1500 is below half of 4000, so this step enters phase three. The later drop to 10 stays in the
  // same phase and must release nothing more.
  boss.health = 1500;
  Step(boss);
  EXPECT_EQ(QueuedItemTypes(), second);
  DropAllObjects();
  boss.health = 10;
  Step(boss);
  EXPECT_TRUE(QueuedItemTypes().empty());
}

// Health of exactly 2000 takes the boss from phase one straight to three in one step. Releasing
// both showers would queue 60 + 80 = 140 items.
TEST_F(BossTest, ABlowFromPhaseOneToHalfReleasesOnlyTheSecondShower) {
  CBoss boss = AtPost(1, 2000);
  Step(boss);
  EXPECT_EQ(boss.pattern, 3);
  EXPECT_EQ(QueuedItemTypes().size(), 80u);
}

TEST_F(BossTest, PhaseOneSpraysTwoSlowingShotsPerFrameFromAge70) {
  CBoss boss = AtPost(1, 4000, 0);
  std::vector<int> firing;
  // The loop index matches the boss's age because AtPost started it at 0. Shots stay queued, so
  // the difference in length is what this one step fired.
  for (int age = 0; age < 260; ++age) {
    const std::size_t before = PendingOf<CProjectile>().size();
    Step(boss);
    const std::size_t fired = PendingOf<CProjectile>().size() - before;
    if (fired != 0) {
      EXPECT_EQ(fired, 2u);
      firing.push_back(age);
    }
  }
  ASSERT_FALSE(firing.empty());
  EXPECT_EQ(firing.front(), 70);
  EXPECT_EQ(firing.size(), (180u - 70u) + (260u - 250u));  // 70..179 and 250..259
  // The first burst covers 110 frames, so index 109 is its last, 70 + 109 = 179, and index 110
  // opens the next burst at 250.
  EXPECT_EQ(firing[109], 179);
  EXPECT_EQ(firing[110], 250);

  for (const auto& shot : PendingOf<CProjectile>()) {
    EXPECT_EQ(shot->power, 1);
    EXPECT_EQ(shot->knockback, 0.05);
    EXPECT_EQ(shot->lifetime, 40);
    EXPECT_EQ(shot->motion, ProjectileMotion::Slowing);
    EXPECT_EQ(shot->width, 10.0);
    EXPECT_EQ(shot->side, Side::Enemy);
    // At rest on the post: the velocity is the aimed direction times 36..40.
    const double speed = std::hypot(shot->vx, shot->vy);
    EXPECT_GE(speed, 36.0 - 1e-9);
    EXPECT_LE(speed, 40.0 + 1e-9);
    const double off = Degrees(std::atan2(shot->vy, shot->vx)) - 180.0;  // the player is due left
    // Folding into -180..180 handles the wrap of atan2: a shot at -170 degrees gives off = -350,
    // which is really 10 degrees from the aim.
    EXPECT_LE(std::abs(std::remainder(off, 360.0)), 42.0 + 1e-9);
  }
}

TEST_F(BossTest, PhaseTwoFanAtAge100PointsUpAndSlightlyLeft) {
  CBoss boss = AtPost(2, 3000, 100);
  boss.vx = 2.0;  // steering halves it toward rest: 1.0 this frame
  Step(boss);
  const auto shots = PendingOf<CProjectile>();
  ASSERT_EQ(shots.size(), 5u);
  for (int k = -2; k <= 2; ++k) {
    SCOPED_TRACE(k);
    const CProjectile& shot = *shots[static_cast<std::size_t>(k + 2)];
    // 800 degrees is 80 after two full turns, so the fan runs from 20 to 140 degrees in steps of
    // 30.
    const double theta = (800.0 + 30.0 * k) * std::numbers::pi / 180.0;
    // Each shot also inherits half the boss's own velocity, taken after steering has reduced it
    // from 2.0 to 1.0.
    EXPECT_NEAR(shot.vx, -std::cos(theta) * 16.0 + 0.5 * 1.0, 1e-9);
    EXPECT_NEAR(shot.vy, -std::sin(theta) * 16.0, 1e-9);
    EXPECT_EQ(shot.power, 4);
    EXPECT_EQ(shot.knockback, 0.3);
    EXPECT_EQ(shot.lifetime, 40);
    EXPECT_EQ(shot.motion, ProjectileMotion::Straight);
    EXPECT_EQ(shot.width, 16.0);
  }
  // The middle shot: (-cos 80, -sin 80), up and a little to the left.
  EXPECT_LT(shots[2]->vx - 0.5, 0.0);
  EXPECT_NEAR(shots[2]->vy, -15.757, 1e-3);
}

TEST_F(BossTest, PhaseTwoFiresOnEvenAgesOnly) {
  // Entering phase 2 at age 101 (odd): the first fan comes at 102.
  CBoss boss = AtPost(1, 3000, 101);
  // The phase switch happens inside this step. It also queues items, which is why the check counts
  // projectiles alone.
  Step(boss);
  EXPECT_EQ(boss.pattern, 2);
  EXPECT_TRUE(PendingOf<CProjectile>().empty());
  Step(boss);
  EXPECT_EQ(PendingOf<CProjectile>().size(), 5u);
}

TEST_F(BossTest, PhaseThreeFiresAimedFansOfFiveSixFramesApart) {
  CBoss boss = AtPost(3, 1000, 0);
  std::vector<int> firing;
  for (int age = 0; age < 110; ++age) {
    const std::size_t before = PendingOf<CProjectile>().size();
    boss.x = 680.0;  // keep the geometry fixed while it would follow the player
    boss.y = 300.0;
    boss.vx = boss.vy = 0.0;
    // Attack is called directly instead of Step, so no movement or steering disturbs the pinned
    // position and zero velocity; the age therefore has to be advanced by hand.
    boss.Attack();
    ++boss.age;
    if (PendingOf<CProjectile>().size() != before) {
      EXPECT_EQ(PendingOf<CProjectile>().size() - before, 5u);
      firing.push_back(age);
    }
  }
  // Three fans, then the same three again 60 frames later.
  EXPECT_EQ(firing, (std::vector<int>{30, 36, 42, 90, 96, 102}));
  const auto shots = PendingOf<CProjectile>();
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const CProjectile& shot = *shots[static_cast<std::size_t>(i)];
    EXPECT_NEAR(std::hypot(shot.vx, shot.vy), 10.0, 1e-9);
    // The player is due left (180 degrees); the fan turns -24..24 from there.
    const double turn = std::remainder(Degrees(std::atan2(shot.vy, shot.vx)) - 180.0, 360.0);
    // The first five queued shots are the fan from age 30, running from i = 0 at -24 degrees to i
    // = 4 at 24.
    EXPECT_NEAR(turn, 12.0 * (i - 2), 1e-9);
    EXPECT_EQ(shot.power, 4);
    EXPECT_EQ(shot.knockback, 0.9);
    EXPECT_EQ(shot.lifetime, 180);
    EXPECT_EQ(shot.width, 12.0);
    EXPECT_EQ(shot.motion, ProjectileMotion::Straight);
  }
}

TEST_F(BossTest, DefeatRaisesTheLevelAndRestartsTheTimeline) {
  auto boss = std::make_unique<CBoss>(680.0, 300.0);
  // Set directly and without a Step, so no phase shower is queued and the items counted below come
  // from the defeat alone. A blow of 50 deals at least 40 at level 0, so it is certain to kill.
  boss->health = 1;
  boss->Damage(50.0, 0.0, 0.0);
  EXPECT_NE(boss->banish, 0);
  EXPECT_EQ(GameState.level, 1);
  EXPECT_EQ(GameState.stageTimer, 0);
  const std::size_t items = PendingOf<CItem>().size();
  EXPECT_GE(items, 2u);
  EXPECT_LE(items, 6u);
}

// Covers the top of the 32-bit range: health must stay positive when scaled by such a level, and
// adding one to the level must not wrap it negative. Damage grows with the level too, so a single
// blow still finishes a boss at full health.
TEST_F(BossTest, DefeatAtTheLargestLevelKeepsItInsteadOfWrapping) {
  GameState.level = 2147483647;
  auto boss = std::make_unique<CBoss>(680.0, 300.0);
  EXPECT_GT(boss->health, 0);
  boss->Damage(50.0, 0.0, 0.0);
  EXPECT_NE(boss->banish, 0);
  EXPECT_EQ(GameState.level, 2147483647);
  EXPECT_EQ(GameState.stageTimer, 0);
  const CFaify next;  // the next run's dragon is as strong as the level, not empty
  EXPECT_GT(next.maxHealth, 0);
  EXPECT_EQ(next.health, next.maxHealth);
}

// The boss leaves the list through Clear, not through Damage, so the level and timer changes must
// be tied to defeat and not to mere removal.
TEST_F(BossTest, ClearingTheListAtARestartLeavesTheLevelAlone) {
  ObjectList::Add(std::make_unique<CBoss>(680.0, 300.0));
  ObjectList::UpdateAll();
  ObjectList::Clear();
  EXPECT_EQ(GameState.level, 0);
  EXPECT_EQ(GameState.stageTimer, 1234);
}

TEST_F(BossTest, RammingThePlayerHurtsBoth) {
  auto boss = std::make_unique<CBoss>(680.0, 300.0);
  boss->vx = -3.0;
  player->x = 680.0;
  player->health = 100;
  boss->OnCollide(*player);
  EXPECT_LT(player->health, 100);
  EXPECT_LT(boss->health, 4000);
}

// The 40 by 20 picture centred on (300, 200) covers about x 280 to 320 and y 190 to 210. The two
// black probes fall outside that but inside the boss's 64 pixel box, so they also show that the
// picture is not stretched to the box.
TEST_F(BossTest, IsDrawnAsItsPictureCentredOnItself) {
  const std::string path =
      testing::TempDir() + "boss_picture_" + std::to_string(::getpid()) + ".png";
  ASSERT_EQ(kit::SaveSolidPngForTesting(path, 40, 20, 0xFF20C040u), 0);
  const int picture = kit::LoadImageFile(path);
  // The picture is already loaded, so the file can go before any assertion has a chance to end the
  // test early.
  std::remove(path.c_str());
  ASSERT_GT(picture, 0);
  GraphicsRegistry::Image("hituzi01") = picture;
  CBoss boss(300.0, 200.0);
  kit::SelectBackBuffer();
  kit::ClearDrawTarget();
  boss.Draw();
  const auto rgb = [](int x, int y) { return kit::ReadBackBufferPixel(x, y) & 0xFFFFFFu; };
  EXPECT_EQ(rgb(300, 200), 0x20C040u);
  EXPECT_EQ(rgb(281, 191), 0x20C040u);
  EXPECT_EQ(rgb(318, 208), 0x20C040u);
  EXPECT_EQ(rgb(277, 200), 0x000000u);
  EXPECT_EQ(rgb(300, 213), 0x000000u);
  // The registry entry outlives this test, so it is put back to 0 for whichever test runs next.
  GraphicsRegistry::Image("hituzi01") = 0;
}

}  // namespace
