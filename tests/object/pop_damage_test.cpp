/*
 * Checks the numbers that pop up over a struck character: how quick hits merge into one, how a
 * number rises and expires, and how its size, colour and place on screen are worked out. Tests of
 * merging queue numbers through Hit, run ObjectList::UpdateAll to age them, and read the survivors
 * from CPopDamage::registry. Tests of motion and looks build a number on the stack and call it
 * directly. The registry, the object list and GameState.level are shared by all tests, so the
 * fixture sets the level before each test and empties the list after it.
 */
#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include <gtest/gtest.h>

#include "shared/game_state.h"
#include "kit/kit.h"
#include "gfx/draw.h"
#include "kit/render/image.h"
#include "object/enemy.h"
#include "object/object_list.h"
#include "object/player.h"
#include "object/pop_damage.h"
#include "support/kit_fixture.h"

namespace {

class PopDamageTest : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    GameState.level = 0;
  }
  // The update has to come before Clear. A number that is still queued survives Clear, so it must
  // first move into the list, or it would stay registered into the next test.
  void TearDown() override {
    ObjectList::UpdateAll();
    ObjectList::Clear();
    KitTest::TearDown();
  }
  // A hit as the damage rule reports it.
  static CPopDamage* Hit(CChar& character, std::int32_t damage) {
    // The list owns the number. The returned pointer is only for looking at it, and lasts until
    // the list deletes it.
    return ObjectList::AddEffect(std::make_unique<CPopDamage>(character, damage));
  }
  // Updates first and ages afterwards, as the list does, so the first Update sees age 0.
  static void Step(CObject& object) {
    object.Update();
    ++object.age;
  }
};

TEST_F(PopDamageTest, StartsOverTheCharacterWithItsKindAndSide) {
  CEnemy enemy(300.0, 200.0);
  const CPopDamage number(enemy, 17);
  EXPECT_EQ(number.x, 300.0);
  EXPECT_EQ(number.y, 200.0);
  EXPECT_EQ(number.kind, ObjectKind::Character);
  EXPECT_EQ(number.side, Side::Enemy);
  EXPECT_EQ(number.value, 17);
  EXPECT_EQ(number.lifetime, 40);
  EXPECT_EQ(number.dampX, 0.97);
  EXPECT_EQ(number.dampY, 0.97);
  // The constructor registers the number by itself; no list is involved here.
  ASSERT_EQ(CPopDamage::registry.size(), 1u);
  EXPECT_EQ(CPopDamage::registry[0], &number);
}

// The third hit comes 20 updates after the first, yet still joins, because each merge restarts the
// age. The totals run 5, 5 + 7 = 12, 12 + 9 = 21.
TEST_F(PopDamageTest, QuickHitsOnOneCharacterAddUpInOneNumber) {
  CEnemy enemy(500.0, 200.0);
  const struct {
    int frame;
    std::int32_t damage;
    double enemyX;
    std::int32_t shown;
  } hits[] = {{0, 5, 500.0, 5}, {10, 7, 450.0, 12}, {20, 9, 420.0, 21}};
  int frame = 0;
  for (const auto& hit : hits) {
    SCOPED_TRACE(hit.frame);
    for (; frame < hit.frame; ++frame) ObjectList::UpdateAll();
    enemy.x = hit.enemyX;
    auto newest = Hit(enemy, hit.damage);
    EXPECT_EQ(newest->banish, hit.frame == 0 ? 0 : 1);  // merged away at once
    // This update counts towards the wait for the next hit: with the 9 that the loop above then
    // runs, 10 updates lie between two hits.
    ObjectList::UpdateAll();
    ++frame;
    ASSERT_EQ(CPopDamage::registry.size(), 1u);
    const CPopDamage& shown = *CPopDamage::registry[0];
    EXPECT_EQ(shown.value, hit.shown);
    EXPECT_EQ(shown.x, hit.enemyX);  // jumped back to the enemy
    EXPECT_EQ(shown.y, 200.0);
    EXPECT_EQ(shown.age, 1);  // a fresh life, updated once since
  }
}

// After n updates the number has age n. At age 12 it still takes the hit, at 13 it no longer does.
TEST_F(PopDamageTest, AHitThirteenUpdatesLaterGetsANumberOfItsOwn) {
  const struct {
    int updates;
    std::size_t numbers;
  } cases[] = {{12, 1}, {13, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.updates);
    ObjectList::Clear();
    CEnemy enemy(500.0, 200.0);
    Hit(enemy, 3);
    for (int i = 0; i < c.updates; ++i) ObjectList::UpdateAll();
    Hit(enemy, 4);
    EXPECT_EQ(CPopDamage::registry.size(), c.numbers);
    // Brings the queued numbers into the list so that Clear can remove them; otherwise they would
    // still be registered in the next case.
    ObjectList::UpdateAll();
    ObjectList::Clear();
  }
}

// Merging goes by which character was hit, not by where it stands.
TEST_F(PopDamageTest, HitsOnDifferentCharactersNeverMergeEvenAtTheSameSpot) {
  CEnemy first(500.0, 200.0);
  CEnemy second(500.0, 200.0);
  Hit(first, 3);
  auto other = Hit(second, 4);
  EXPECT_EQ(other->banish, 0);
  ASSERT_EQ(CPopDamage::registry.size(), 2u);
  EXPECT_EQ(CPopDamage::registry[0]->value, 3);
  EXPECT_EQ(CPopDamage::registry[1]->value, 4);
}

// The first update leaves y alone, and the second moves it by 2.91, which is 3 * 0.97. Each later
// move is 0.97 of the one before, so the next is about 2.82.
TEST_F(PopDamageTest, RisesAfterItsFirstUpdateSlowsAndExpiresAtAge41) {
  CEnemy enemy(500.0, 200.0);
  CPopDamage number(enemy, 9);
  Step(number);
  EXPECT_EQ(number.y, 200.0);
  Step(number);
  EXPECT_DOUBLE_EQ(number.y, 200.0 - 2.91);
  double step = -2.91;
  // Covers the updates made at ages 2 to 40. With a lifetime of 40 the number must live through
  // all of them and go only at 41.
  for (int age = 2; age <= 40; ++age) {
    const double before = number.y;
    Step(number);
    step *= 0.97;
    EXPECT_NEAR(number.y - before, step, 1e-12) << "age " << age;
    ASSERT_EQ(number.banish, 0) << "age " << age;
  }
  EXPECT_EQ(number.x, 500.0);
  Step(number);  // age 41
  EXPECT_EQ(number.banish, 1);
}

// At level 0 the rows fit 1 + 0.007 * value: 10 gives 1.07, 100 gives 1.7 and 1000 gives exactly
// 8. By that sum 5000 would give 36, but the cap holds it at 8. At level 1 it takes 110 to look as
// large as 100 does at level 0.
TEST_F(PopDamageTest, ScaleGrowsWithTheHitUpToEightAndShrinksWithTheLevel) {
  const struct {
    int level;
    std::int32_t value;
    double scale;
  } cases[] = {{0, 10, 1.07}, {0, 100, 1.7}, {1, 110, 1.7}, {0, 1000, 8.0}, {0, 5000, 8.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    GameState.level = c.level;
    CEnemy enemy(400.0, 300.0);
    CPopDamage number(enemy, 0);
    number.value = c.value;
    EXPECT_NEAR(number.Scale(), c.scale, 1e-12);
  }
}

TEST_F(PopDamageTest, AMergedTotalStopsAtTheLargestIntegerAndKeepsItsSize) {
  CEnemy enemy(400.0, 300.0);
  Hit(enemy, 2147483000);
  ObjectList::UpdateAll();
  // Only 647 is left below the limit, so the first of these hits already reaches it and the other
  // two must leave the total there. A sum that wrapped round would turn negative and lose the full
  // scale too.
  for (int i = 0; i < 3; ++i) Hit(enemy, 1000);
  ASSERT_EQ(CPopDamage::registry.size(), 1u);
  const CPopDamage& shown = *CPopDamage::registry[0];
  EXPECT_EQ(shown.value, 2147483647);
  EXPECT_EQ(shown.Scale(), 8.0);
}

TEST_F(PopDamageTest, RedForThePlayerYellowForOthers) {
  CFaify dragon;
  // Set before the number is built, because a number takes its side from the character at that
  // moment.
  dragon.side = Side::Player;
  CEnemy enemy(400.0, 300.0);
  const CPopDamage taken(dragon, 5);
  const CPopDamage dealt(enemy, 5);
  EXPECT_EQ(taken.Colour(), kit::MakeColour(250, 10, 10));
  EXPECT_EQ(dealt.Colour(), kit::MakeColour(250, 250, 0));
}

// Each axis is held on its own against the 800 by 600 screen: x 795 is drawn at 767.9, and (-50,
// 700) at (32.1, 567.9).
TEST_F(PopDamageTest, IsDrawnHeldInsideTheScreenByThirtyTimesItsScale) {
  // A hit of 10 at level 0: scale 1.07, margin 32.1.
  const struct {
    double x, y;
    double drawX, drawY;
  } cases[] = {
      {5.0, 300.0, 32.1, 300.0},
      {795.0, 300.0, 800.0 - 32.1, 300.0},
      {400.0, 2.0, 400.0, 32.1},
      {400.0, 590.0, 400.0, 600.0 - 32.1},
      {-50.0, 700.0, 32.1, 600.0 - 32.1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    CEnemy enemy(c.x, c.y);
    CPopDamage number(enemy, 10);
    EXPECT_NEAR(number.DrawX(), c.drawX, 1e-9);
    EXPECT_NEAR(number.DrawY(), c.drawY, 1e-9);
    number.Draw();
    EXPECT_EQ(number.x, c.x);  // the hold is for drawing only
    EXPECT_EQ(number.y, c.y);
  }
}

TEST_F(PopDamageTest, RegistryIsEmptyAfterTheListIsCleared) {
  CEnemy first(100.0, 100.0);
  CEnemy second(200.0, 100.0);
  Hit(first, 1);
  Hit(first, 2);  // merged away: banished, never registered
  Hit(second, 3);
  EXPECT_EQ(CPopDamage::registry.size(), 2u);
  ObjectList::UpdateAll();
  ObjectList::Clear();
  EXPECT_TRUE(CPopDamage::registry.empty());
}

TEST_F(PopDamageTest, ANumberStillQueuedAtAClearStaysRegisteredUntilItGoes) {
  CEnemy enemy(100.0, 100.0);
  // The handle tells whether the number still exists without keeping it alive: Get gives null once
  // the list has deleted it.
  const Handle<CPopDamage> queued(Hit(enemy, 4));
  ObjectList::Clear();
  ASSERT_NE(queued.Get(), nullptr);
  EXPECT_EQ(CPopDamage::registry.size(), 1u);
  // The number is banished by its 42nd update, the one at age 41. The other three give the list
  // time to delete it.
  for (int i = 0; i < 45; ++i) ObjectList::UpdateAll();
  EXPECT_EQ(queued.Get(), nullptr);
  EXPECT_TRUE(CPopDamage::registry.empty());
}

TEST_F(PopDamageTest, ExpiredNumbersLeaveTheRegistryAndLaterHitsStartAfresh) {
  CEnemy enemy(100.0, 100.0);
  Hit(enemy, 4);
  for (int i = 0; i < 50; ++i) ObjectList::UpdateAll();
  EXPECT_TRUE(CPopDamage::registry.empty());
  EXPECT_TRUE(ObjectList::Effects().empty());
  Hit(enemy, 6);
  ASSERT_EQ(CPopDamage::registry.size(), 1u);
  // 6 and not 10: nothing of the expired number is carried over.
  EXPECT_EQ(CPopDamage::registry[0]->value, 6);
}

TEST_F(PopDamageTest, ADefeatedCharactersNumberTakesNoLaterHits) {
  // Its memory may be reused by a new character: a hit there must not join the old number.
  const struct {
    const char* name;
    bool earlierHit;
  } cases[] = {{"fatal first hit", false}, {"fatal hit merged in", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ObjectList::UpdateAll();
    ObjectList::Clear();
    CEnemy enemy(100.0, 100.0);
    if (c.earlierHit) Hit(enemy, 2);
    // With no health left, the hit below is the fatal one. Its number is still shown but leaves
    // the registry at once, and so does an older number that it merges into.
    enemy.health = 0;
    Hit(enemy, 3);
    EXPECT_TRUE(CPopDamage::registry.empty());
    enemy.health = 30;  // as a new character in the same place in memory would be
    auto next = Hit(enemy, 4);
    EXPECT_EQ(next->banish, 0);
    EXPECT_EQ(next->value, 4);
    ObjectList::UpdateAll();
    // The front effect is the old number, unchanged by the hit of 4. In the second case it shows
    // 5, the earlier 2 plus the fatal 3.
    EXPECT_EQ(ObjectList::Effects().front()->banish, 0);
    EXPECT_EQ(static_cast<const CPopDamage&>(*ObjectList::Effects().front()).value,
              c.earlierHit ? 5 : 3);
  }
}

TEST_F(PopDamageTest, ANewCharacterWhereALeftOneWasGetsANumberOfItsOwn) {
  // An enemy that leaves the screen is destroyed undefeated while its number
  // still takes merges; a new enemy made in the very same memory is another
  // character, and its hit must not join that number.
  alignas(CEnemy) unsigned char memory[sizeof(CEnemy)];
  // Placement new puts both enemies at one address, so comparing addresses alone could not tell
  // them apart.
  CEnemy* leaver = new (memory) CEnemy(100.0, 100.0);
  Hit(*leaver, 3);
  leaver->~CEnemy();
  CEnemy* newcomer = new (memory) CEnemy(200.0, 100.0);
  ASSERT_EQ(static_cast<void*>(newcomer), static_cast<void*>(leaver));
  const CPopDamage* next = Hit(*newcomer, 4);
  EXPECT_EQ(next->banish, 0) << "merged into the number of the enemy that left";
  ASSERT_EQ(CPopDamage::registry.size(), 2u);
  EXPECT_EQ(CPopDamage::registry[0]->value, 3);
  EXPECT_EQ(CPopDamage::registry[1]->value, 4);
  // Destroyed by hand and not deleted, since the memory is a local array.
  newcomer->~CEnemy();
}

// Damage queues the numbers itself. Both hits are pending, but the second was merged away, so one
// is registered. The total is checked against what Damage returned, so the test does not depend on
// how much a power of 5 deals.
TEST_F(PopDamageTest, TheDamageRuleShowsWhatItDealt) {
  CEnemy enemy(250.0, 150.0);
  const std::int32_t first = enemy.Damage(5.0, 0.0, 0.0);
  const std::int32_t second = enemy.Damage(5.0, 0.0, 0.0);
  ASSERT_EQ(ObjectList::PendingEffects().size(), 2u);
  ASSERT_EQ(CPopDamage::registry.size(), 1u);
  EXPECT_EQ(CPopDamage::registry[0]->value, first + second);
  EXPECT_EQ(CPopDamage::registry[0]->side, Side::Enemy);
}

TEST_F(PopDamageTest, DrawsItsNumberAtTheHeldPointInItsColour) {
  ASSERT_TRUE(LoadFonts());
  CFaify dragon;
  dragon.side = Side::Player;
  dragon.x = 5.0;  // held in to 32.1
  dragon.y = 300.0;
  CEnemy enemy(400.0, 300.0);
  const struct {
    CChar* hit;
    int centreX;
    bool red;
  } cases[] = {{&dragon, 32, true}, {&enemy, 400, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.centreX);
    CPopDamage number(*c.hit, 10);
    kit::SelectBackBuffer();
    kit::ClearDrawTarget();
    number.Draw();
    // left and right start at the opposite edges, so the first matching pixel sets both.
    int coloured = 0, left = 800, right = 0;
    for (int y = 260; y < 340; ++y) {
      for (int x = 0; x < 800; ++x) {
        const unsigned p = kit::ReadBackBufferPixel(x, y);
        const int r = static_cast<int>((p >> 16) & 255u), g = static_cast<int>((p >> 8) & 255u),
                  b = static_cast<int>(p & 255u);
        // The limits are loose so that pixels a little off the pure colour still count. Green
        // tells the two apart: 10 in the red, 250 in the yellow.
        const bool match = c.red ? (r > 200 && g < 60 && b < 60) : (r > 200 && g > 200 && b < 60);
        if (!match) continue;
        ++coloured;
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
    ASSERT_GT(coloured, 10);
    // The middle of the coloured span may be 4 pixels off, as the digits need not fill their cells
    // evenly.
    EXPECT_NEAR((left + right) / 2.0, c.centreX, 4.0);
  }
}

}  // namespace
