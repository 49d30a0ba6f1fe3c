/*
 * Checks the life of a dropped item: a random burst, homing on the player with inertia, pickup and
 * drawing. Motion tests call Update on an item that no list owns, while pickup tests either call
 * OnCollide directly or send objects through the list's update and collision passes. An item takes
 * its target when it is built, so the fixture places the player first. The player starts at half
 * health and mana, which lets a restored point show up.
 */
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "shared/game_state.h"
#include "gfx/draw.h"
#include "kit/kit.h"
#include "kit/render/image.h"
#include "kit/platform/clock.h"
#include "object/enemy.h"
#include "object/item.h"
#include "object/object_list.h"
#include "object/player.h"
#include "object/projectile.h"
#include "support/kit_fixture.h"
#include "support/object_world.h"

namespace {

class ItemTest : public ObjectWorldTest {
 protected:
  void SetUp() override {
    ObjectWorldTest::SetUp();
    GameState.level = 0;
    PlacePlayer(400.0, 300.0);
    // Both maxima are 100 at level 0, so 50 leaves room for several pickups.
    player->health = 50;
    player->mana = 50;
  }
  // Admits what is queued, then puts everything back where the test wants it.
  static void Admit(const std::vector<std::pair<CObject*, std::pair<double, double>>>& placed) {
    // Admission also runs the first update, and an item moves in it because of its burst.
    // Positions given before this call would not hold.
    ObjectList::UpdateAll();
    for (const auto& [object, at] : placed) {
      object->x = at.first;
      object->y = at.second;
    }
  }
};

// Seeding twice with the same number replays the two draws the constructor makes, the first for
// the angle and the second for the speed. An extra or swapped draw would break the match.
TEST_F(ItemTest, BurstsOutWithTwoDrawsForAngleAndSpeed) {
  kit::SeedRandom(777);
  const int r1 = kit::RandomInt(268435455);
  const int r2 = kit::RandomInt(268435455);
  kit::SeedRandom(777);
  const CItem item(ItemType::Mana, 120.0, 80.0);
  // The divisor is one more than the argument of the draw, so even 268435455 stays below a full
  // turn; 67108864 gives 90 degrees.
  const double angle = r1 * 360.0 / 268435456.0 * std::numbers::pi / 180.0;
  // Runs from 10 at a draw of 0 to exactly 16 at 268435455.
  const double speed = 10.0 + 6.0 * r2 / 268435455.0;
  EXPECT_DOUBLE_EQ(item.vx, speed * std::cos(angle));
  EXPECT_DOUBLE_EQ(item.vy, speed * std::sin(angle));
  EXPECT_EQ(item.x, 120.0);
  EXPECT_EQ(item.y, 80.0);
  EXPECT_EQ(item.itemType, ItemType::Mana);
  EXPECT_EQ(item.kind, ObjectKind::Item);
  EXPECT_EQ(item.side, Side::Neutral);
  EXPECT_EQ(item.width, 8.0);
  EXPECT_EQ(item.height, 8.0);
  EXPECT_EQ(item.target.Get(), player);
}

TEST_F(ItemTest, BurstSpeedStaysBetweenTenAndSixteen) {
  for (int i = 0; i < 500; ++i) {
    const CItem item(ItemType::Health, 0.0, 0.0);
    const double speed = std::hypot(item.vx, item.vy);
    // The margin covers rounding, as the speed is rebuilt from its two components.
    ASSERT_GE(speed, 10.0 - 1e-9);
    ASSERT_LE(speed, 16.0 + 1e-9);
  }
}

// The wanted speed is the distance to the player, capped at 20, and each update closes a twentieth
// of the gap to it. From rest at 10 pixels that gives 10 / 20 = 0.5.
TEST_F(ItemTest, HomesWithInertiaAndEasesInWithinTwentyPixels) {
  const struct {
    const char* name;
    double x, y;  // start, at rest; the player is at (400, 300)
    double vx, vy;
  } cases[] = {
      {"far: wants 20 pixels per frame", 0.0, 300.0, 20.0 / 20, 0.0},
      {"within 20: wants the distance", 390.0, 300.0, 10.0 / 20, 0.0},
      {"on the player: wants nothing", 400.0, 300.0, 0.0, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CItem item(ItemType::Health, c.x, c.y);
    // Removes the random burst, so the result depends on the homing alone.
    item.vx = 0.0;
    item.vy = 0.0;
    item.Update();
    EXPECT_DOUBLE_EQ(item.vx, c.vx);
    EXPECT_DOUBLE_EQ(item.vy, c.vy);
    // The item moves by the velocity it has just been given, not by the old one.
    EXPECT_DOUBLE_EQ(item.x, c.x + c.vx);
    EXPECT_DOUBLE_EQ(item.y, c.y + c.vy);
  }
}

TEST_F(ItemTest, FarFromThePlayerTheSpeedApproachesTwenty) {
  // So far off that 300 frames cannot bring the item near, and the cap of 20 applies throughout.
  // The starting gap shrinks by 0.95 per frame, to about two ten-millionths of itself after 300.
  player->x = 1e6;
  CItem item(ItemType::Health, 0.0, 300.0);
  for (int i = 0; i < 300; ++i) item.Update();
  EXPECT_NEAR(std::hypot(item.vx, item.vy), 20.0, 1e-3);
}

// The burst first carries the item away against the pull. Near the player the wanted speed shrinks
// with the distance, so the swings around it die out and the item settles.
TEST_F(ItemTest, ReleasedOnThePlayerFliesOffAndComesBack) {
  CItem item(ItemType::Health, 400.0, 300.0);
  double farthest = 0.0;
  for (int i = 0; i < 600; ++i) {
    item.Update();
    farthest = std::max(farthest, std::hypot(item.x - 400.0, item.y - 300.0));
  }
  EXPECT_GT(farthest, 50.0);
  EXPECT_LT(std::hypot(item.x - 400.0, item.y - 300.0), 1.0);
}

// The limit is the sum of the radii taken from the widths, 4 / 2 + 8 / 2 = 6, and touching needs a
// strictly smaller distance: 5.9 picks up, 6.0 does not.
TEST_F(ItemTest, PickedUpByTheDragonWithinSixPixelsOfItsCentre) {
  const struct {
    double distance;
    bool picked;
  } cases[] = {{0.0, true}, {5.9, true}, {6.0, false}, {10.0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.distance);
    // Each case starts from an empty list and a newly placed player, so no pickup carries over.
    DropAllObjects();
    PlacePlayer(400.0, 300.0);
    player->health = 50;
    AddPlayerToList();
    auto* item = ObjectList::Add(std::make_unique<CItem>(ItemType::Health, 0.0, 0.0));
    Admit({{player, {400.0, 300.0}}, {item, {400.0, 300.0 + c.distance}}});
    ObjectList::CollideAll();
    // A banished item is destroyed only in a later update pass, so the pointer can still be read
    // here.
    EXPECT_EQ(item->banish != 0, c.picked);
    EXPECT_EQ(player->health, c.picked ? 51 : 50);
  }
}

// One item restores 1 of 100 points. At full health the gauge stays at 100, yet the item is
// banished all the same.
TEST_F(ItemTest, EachTypeRestoresItsOwnGaugeAndIsUsedUpEvenWhenFull) {
  const struct {
    ItemType type;
    std::int32_t health, mana;  // before
    std::int32_t healthAfter, manaAfter;
  } cases[] = {
      {ItemType::Health, 50, 50, 51, 50},
      {ItemType::Mana, 50, 50, 50, 51},
      {ItemType::Health, 100, 50, 100, 50},
  };
  for (const auto& c : cases) {
    player->health = c.health;
    player->mana = c.mana;
    CItem item(c.type, 400.0, 300.0);
    item.OnCollide(*player);
    EXPECT_EQ(player->health, c.healthAfter);
    EXPECT_EQ(player->mana, c.manaAfter);
    EXPECT_EQ(item.banish, 1);
  }
}

// One item stands before the player in the list and one after it, so both orders of a pair are
// covered. The items also touch each other, which must not change anything: 50 + 2 = 52.
TEST_F(ItemTest, TwoItemsTouchingTheDragonInOnePassAreBothCollected) {
  auto* first = ObjectList::Add(std::make_unique<CItem>(ItemType::Health, 0.0, 0.0));
  AddPlayerToList();
  auto* second = ObjectList::Add(std::make_unique<CItem>(ItemType::Health, 0.0, 0.0));
  Admit({{first, {401.0, 300.0}}, {player, {400.0, 300.0}}, {second, {399.0, 301.0}}});
  ObjectList::CollideAll();
  EXPECT_NE(first->banish, 0);
  EXPECT_NE(second->banish, 0);
  EXPECT_EQ(player->health, 52);
}

TEST_F(ItemTest, NothingButThePlayerPicksItUp) {
  CEnemy enemy(400.0, 300.0);
  CProjectile playerShot(*player, 400.0, 300.0);
  CItem otherItem(ItemType::Mana, 400.0, 300.0);
  CItem item(ItemType::Health, 400.0, 300.0);
  // Both sides are called, as the collision pass does, so neither the item nor its partner may
  // react.
  for (CObject* other : std::vector<CObject*>{&enemy, &playerShot, &otherItem}) {
    item.OnCollide(*other);
    other->OnCollide(item);
  }
  EXPECT_EQ(item.banish, 0);
  EXPECT_EQ(enemy.health, 30);
  EXPECT_EQ(playerShot.banish, 0);
}

TEST_F(ItemTest, KeepsHomingOnTheDefeatedPlayerAfterItIsGone) {
  CItem item(ItemType::Health, 0.0, 300.0);
  item.vx = item.vy = 0.0;
  // The item was built before this, so its own handle still gives the last position, (400, 300).
  // The distance of 400 is capped at 20, and a twentieth of that is the expected 1.0.
  GameState.player = {};
  DestroyPlayer();
  ASSERT_EQ(item.target.Get(), nullptr);  // gone, but where it fell stays readable
  item.Update();
  EXPECT_DOUBLE_EQ(item.vx, 1.0);
  EXPECT_DOUBLE_EQ(item.vy, 0.0);
}

// Built without a player, the item has no target and wants velocity 0. Each update takes off a
// twentieth, so even a burst of 16 is long gone after 1000.
TEST_F(ItemTest, WithoutAPlayerItCoastsToAStop) {
  GameState.player = {};
  DestroyPlayer();
  CItem item(ItemType::Health, 100.0, 100.0);
  for (int i = 0; i < 1000; ++i) item.Update();
  EXPECT_NEAR(std::hypot(item.vx, item.vy), 0.0, 1e-6);
}

TEST_F(ItemTest, IsDrawnAsATranslucentSquareInItsTypesColourAndRestoresTheBlend) {
  const struct {
    ItemType type;
    unsigned full;
  } cases[] = {{ItemType::Health, 0xFFB4B4u}, {ItemType::Mana, 0xB4B4FFu}};
  const auto rgb = [](int x, int y) { return kit::ReadBackBufferPixel(x, y) & 0xFFFFFFu; };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    CItem item(c.type, 200.0, 100.0);
    kit::SelectBackBuffer();
    // A black background makes the blended colour easy to predict: 255 becomes 80, and 180 becomes
    // 180 * 80 / 255 = 56.
    kit::ClearDrawTarget();
    item.Draw();
    // 80 of 255 over black.
    for (int shift : {16, 8, 0}) {
      const int drawn = static_cast<int>((rgb(200, 100) >> shift) & 255u);
      const int expected = static_cast<int>(((c.full >> shift) & 255u) * 80 / 255);
      // Allows for the blend rounding differently from the integer division above.
      EXPECT_NEAR(drawn, expected, 2) << "channel " << shift;
    }
    // The square of 8 around (200, 100) starts at (196, 96) and ends before x 205.
    EXPECT_EQ(rgb(196, 96), rgb(200, 100));
    EXPECT_EQ(rgb(205, 100), 0x000000u);
    // The blend is back to none: the next box is drawn at full strength.
    DrawBoxInWorld(400.0, 100.0, 404.0, 104.0, kit::MakeColour(255, 180, 180));
    // Had the blend stayed on, this pixel would be about as dark as the item.
    EXPECT_EQ(rgb(401, 101), 0xFFB4B4u);
  }
}

}  // namespace
