/*
 * Checks what a shot takes from its shooter, how it moves, when it is banished, whom it hits and
 * how it is drawn. Single rules are tested on a lone CProjectile through Update or OnCollide, with
 * CTarget recording the hits. Tests of whole frames put shots and characters into ObjectList and
 * call UpdateAll before CollideAll. The drawing tests run on KitTest and read pixels from the back
 * buffer. The list, GameState, ViewOrigin and LowerLayer are global, so the fixtures put them back
 * after each test.
 */
#include "object/projectile.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "shared/game_state.h"
#include "gfx/draw.h"
#include "gfx/graphics_registry.h"
#include "kit/platform/clock.h"
#include "kit/render/image.h"
#include "kit/kit.h"
#include "object/char.h"
#include "object/object_list.h"
#include "support/kit_fixture.h"

namespace {

// Any object of a given kind and side that counts the hits it takes.
class CTarget : public CObject {
 public:
  CTarget(ObjectKind kind, Side side) {
    this->kind = kind;
    this->side = side;
  }
  // Only records the hit. It changes neither health nor banish, so a test sees just what the shot
  // passed on.
  std::int32_t Damage(double power, double knockX, double knockY) override {
    hits.push_back({power, knockX, knockY});
    return 1;
  }
  struct Hit {
    double power, knockX, knockY;
  };
  std::vector<Hit> hits;
};

// Keeps the Damage of CChar, unlike CTarget, for tests that need real health, banishing and damage
// numbers.
class CFoe : public CChar {
 public:
  CFoe(double x, double y) : CChar(x, y) { side = Side::Enemy; }
};

// Counts its draws instead of drawing, so the list can be run without a window.
// The count lives outside: the list deletes the shot a few updates after banishing it.
class CCountedProjectile : public CProjectile {
 public:
  CCountedProjectile(const CObject& shooter, double x, double y, int& draws)
      : CProjectile(shooter, x, y), draws(draws) {}
  void Draw() override { ++draws; }
  int& draws;
};

class ProjectileTest : public ::testing::Test {
 protected:
  // A fixed seed gives each test the same random sequence on every run.
  void SetUp() override { kit::SeedRandom(5); }
  // The first Clear drops what is in the list, so the update does not run it again. The update
  // then brings in what was still queued, such as damage numbers, which a Clear does not reach,
  // and the second Clear removes that.
  void TearDown() override {
    ObjectList::Clear();
    ObjectList::UpdateAll();
    ObjectList::Clear();
    GameState = GameStateData{};
    ViewOrigin = ViewOriginData{};
  }
};

TEST_F(ProjectileTest, TakesTheShootersSideAndItsColour) {
  const CTarget enemy(ObjectKind::Character, Side::Enemy);
  const CTarget player(ObjectKind::Character, Side::Player);
  const CProjectile red(enemy, 10.0, 20.0);
  const CProjectile white(player, 0.0, 0.0);
  EXPECT_EQ(red.kind, ObjectKind::Projectile);
  EXPECT_EQ(red.side, Side::Enemy);
  EXPECT_EQ(red.x, 10.0);
  EXPECT_EQ(red.y, 20.0);
  EXPECT_EQ(red.width, 8.0);
  EXPECT_EQ(red.power, 5);
  EXPECT_DOUBLE_EQ(red.knockback, 0.2);
  EXPECT_EQ(red.lifetime, 60);
  // 0 means no picture; Draw then falls back to a filled circle.
  EXPECT_EQ(red.image, 0);
  EXPECT_EQ(red.motion, ProjectileMotion::Straight);
  EXPECT_EQ(red.color, kit::MakeColour(255, 55, 55));
  EXPECT_EQ(white.side, Side::Player);
  EXPECT_EQ(white.color, kit::MakeColour(255, 255, 255));
}

// Update n runs at age n - 1. Frame 61 therefore runs at age 60, still within the lifetime, and
// frame 62 at age 61 banishes the shot. Drawing follows the update in each frame, so the shot is
// drawn in frames 1 to 61 and not in 62.
TEST_F(ProjectileTest, LifetimeSixtyIsDrawnSixtyOneTimesAndBanishedOnItsSixtySecondUpdate) {
  const CTarget player(ObjectKind::Character, Side::Player);
  int draws = 0;
  auto* shot =
      ObjectList::Add(std::make_unique<CCountedProjectile>(player, 400.0, 300.0, draws));
  for (int frame = 1; frame <= 70; ++frame) {
    ObjectList::UpdateAll();
    if (frame == 61) {
      EXPECT_EQ(shot->banish, 0);
    }
    // The last frame in which the shot may be read, as the list can delete it soon afterwards.
    if (frame == 62) {
      EXPECT_EQ(shot->banish, 1);
      EXPECT_EQ(shot->age, 62);  // banished by the update it had at age 61
    }
    ObjectList::DrawAll();
  }
  EXPECT_EQ(draws, 61);
}

// x and y are where the shot stands after its move, not where it starts.
struct OvershootCase {
  double x, y;
  bool banished;
};

// Names the case in test listings.
void PrintTo(const OvershootCase& c, std::ostream* out) { *out << "at " << c.x << ", " << c.y; }

class Overshoot : public ProjectileTest, public ::testing::WithParamInterface<OvershootCase> {};

// The distances outside the 800 by 600 view are added up, and 100 or more banishes the shot. At
// (860, 650) that is 60 + 50 = 110, so it goes; at (-49, 650) it is 49 + 50 = 99, so it stays.
TEST_P(Overshoot, StraysUpToAHundredPixelsSummedOverBothAxes) {
  const OvershootCase c = GetParam();
  const CTarget player(ObjectKind::Character, Side::Player);
  // Starts one step back, so that Update lands exactly on the point of the case. This also fixes
  // the order of move, then check: the shot for x = -99.5 starts at -102.5 and would be lost if it
  // were checked before moving.
  CProjectile shot(player, c.x - 3.0, c.y + 2.0);
  shot.vx = 3.0;
  shot.vy = -2.0;
  shot.Update();
  EXPECT_EQ(shot.banish != 0, c.banished) << c.x << ", " << c.y;
}

INSTANTIATE_TEST_SUITE_P(Cases, Overshoot,
                         ::testing::Values(OvershootCase{860.0, 650.0, true},  // 60 + 50
                                           OvershootCase{899.0, 300.0, false},
                                           OvershootCase{900.0, 300.0, true},
                                           OvershootCase{800.0, 600.0, false},
                                           OvershootCase{-99.5, 300.0, false},
                                           OvershootCase{-100.0, 300.0, true},
                                           OvershootCase{400.0, -100.0, true},
                                           OvershootCase{-50.0, -50.0, true},
                                           OvershootCase{-49.0, 650.0, false}));

// With the view at 500 the shot is at 850 on screen, 50 outside. With the view back at 0 it is 550
// outside.
TEST_F(ProjectileTest, OvershootIsMeasuredFromTheViewOrigin) {
  ViewOrigin.x = 500.0;
  const CTarget player(ObjectKind::Character, Side::Player);
  CProjectile shot(player, 1350.0, 300.0);
  shot.Update();
  EXPECT_EQ(shot.banish, 0);
  ViewOrigin.x = 0.0;
  shot.Update();
  EXPECT_NE(shot.banish, 0);
}

TEST_F(ProjectileTest, SlowingShotKeepsNinetyFivePercentPerFrame) {
  const CTarget player(ObjectKind::Character, Side::Player);
  CProjectile shot(player, 400.0, 300.0);
  shot.motion = ProjectileMotion::Slowing;
  shot.vx = 10.0;
  double x = 400.0;
  for (int frame = 0; frame < 40; ++frame) {
    shot.Update();
    // The speed is cut before the move, hence frame + 1: the first step is 9.5, not 10. After 40
    // frames 0.95 to the 40th, about 0.1285, of the speed is left.
    x += 10.0 * std::pow(0.95, frame + 1);
  }
  EXPECT_NEAR(shot.vx / 10.0, 0.1285, 1e-4);
  EXPECT_NEAR(shot.x, x, 1e-9);
  // The other two motions keep their speed, so one update takes the shot the full 10 to 410.
  for (ProjectileMotion motion : {ProjectileMotion::Straight, ProjectileMotion::Beam}) {
    CProjectile straight(player, 400.0, 300.0);
    straight.motion = motion;
    straight.vx = 10.0;
    straight.Update();
    EXPECT_EQ(straight.vx, 10.0);
    EXPECT_EQ(straight.x, 410.0);
  }
}

struct HitCase {
  Side shotSide;
  ObjectKind otherKind;
  Side otherSide;
  bool hits;
};

// Names the case in test listings.
void PrintTo(const HitCase& c, std::ostream* out) { *out << "side " << static_cast<int>(c.shotSide) << " against kind " << static_cast<int>(c.otherKind) << ", side " << static_cast<int>(c.otherSide); }

class Hits : public ProjectileTest, public ::testing::WithParamInterface<HitCase> {};

// OnCollide is called directly, so positions play no part: it decides by kind and side alone. A
// pair that it refuses neither takes damage nor uses up the shot.
TEST_P(Hits, OnlyCharactersOfTheOtherSideAreHit) {
  const HitCase c = GetParam();
  const CTarget shooter(ObjectKind::Character, c.shotSide);
  CProjectile shot(shooter, 0.0, 0.0);
  shot.power = 7;
  shot.knockback = 0.5;
  shot.vx = 4.0;
  shot.vy = -2.0;
  CTarget other(c.otherKind, c.otherSide);
  shot.OnCollide(other);
  EXPECT_EQ(shot.banish != 0, c.hits);
  ASSERT_EQ(other.hits.size(), c.hits ? 1u : 0u);
  if (c.hits) {
    EXPECT_EQ(other.hits[0].power, 7.0);
    // The knock is the shot's velocity times its knockback: 4 * 0.5 = 2 across and -2 * 0.5 = -1
    // upwards.
    EXPECT_EQ(other.hits[0].knockX, 2.0);
    EXPECT_EQ(other.hits[0].knockY, -1.0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Hits,
    ::testing::Values(HitCase{Side::Player, ObjectKind::Character, Side::Enemy, true},
                      HitCase{Side::Enemy, ObjectKind::Character, Side::Player, true},
                      HitCase{Side::Player, ObjectKind::Character, Side::Player, false},  // no friendly fire
                      HitCase{Side::Enemy, ObjectKind::Character, Side::Enemy, false},
                      HitCase{Side::Player, ObjectKind::Projectile, Side::Enemy, false},  // shots pass through shots
                      HitCase{Side::Player, ObjectKind::Item, Side::Neutral, false},      // and through items
                      HitCase{Side::Enemy, ObjectKind::Item, Side::Neutral, false}));

// Both shots lie on the foe in the same CollideAll. Once the first has banished it, the second
// must neither hit it again nor be used up.
TEST_F(ProjectileTest, FirstOfTwoShotsDefeatsTheFoeAndTheSecondFliesOn) {
  const CTarget player(ObjectKind::Character, Side::Player);
  auto* foe = ObjectList::Add(std::make_unique<CFoe>(400.0, 300.0));
  foe->health = 1;
  auto* first = ObjectList::Add(std::make_unique<CProjectile>(player, 400.0, 300.0));
  auto* second = ObjectList::Add(std::make_unique<CProjectile>(player, 400.0, 300.0));
  second->vx = 5.0;
  ObjectList::UpdateAll();
  ObjectList::CollideAll();
  EXPECT_NE(foe->banish, 0);
  EXPECT_LE(foe->health, 0);
  EXPECT_GE(foe->health, 1 - 6);  // one hit of power 5 only
  EXPECT_NE(first->banish, 0);
  EXPECT_EQ(second->banish, 0);
  EXPECT_EQ(ObjectList::PendingEffects().size(), 1u);  // one damage number
  ObjectList::UpdateAll();
  // Two updates at a speed of 5, one before the collision and one after: 400 to 405 to 410.
  EXPECT_EQ(second->x, 410.0);
}

// Both foes are 1 pixel from the shot at 401, so distance cannot decide between them; list order
// does. The first hit banishes the shot, and a banished shot must do nothing in its second pair.
TEST_F(ProjectileTest, ShotTouchingTwoFoesHitsOnlyTheFirstPairsFoe) {
  const CTarget player(ObjectKind::Character, Side::Player);
  // The far foe is earlier in the list, so its pair with the shot comes first.
  auto* far = ObjectList::Add(std::make_unique<CFoe>(402.0, 300.0));
  auto* near = ObjectList::Add(std::make_unique<CFoe>(400.0, 300.0));
  auto* shot = ObjectList::Add(std::make_unique<CProjectile>(player, 401.0, 300.0));
  ObjectList::UpdateAll();
  ObjectList::CollideAll();
  EXPECT_LT(far->health, 100);
  EXPECT_EQ(near->health, 100);
  EXPECT_NE(shot->banish, 0);
}

TEST_F(ProjectileTest, EnemyShotHurtsThePlayerWithKnockBackAndDisappears) {
  CTarget enemy(ObjectKind::Character, Side::Enemy);
  class CHero : public CChar {
   public:
    CHero() { side = Side::Player; }
  };
  auto* hero = ObjectList::Add(std::make_unique<CHero>());
  hero->x = hero->y = 100.0;
  auto* shot = ObjectList::Add(std::make_unique<CProjectile>(enemy, 100.0, 100.0));
  shot->vx = -10.0;
  shot->power = 20;
  ObjectList::UpdateAll();
  // The update has moved the shot 10 to the left, to 90, so the hero is put back on top of it
  // before the collision.
  hero->x = shot->x;
  ObjectList::CollideAll();
  EXPECT_LT(hero->health, 100);
  // The shot's own speed times the default knockback, so the hero is pushed the way the shot was
  // flying, at -2.
  EXPECT_DOUBLE_EQ(hero->vx, -10.0 * 0.2);
  EXPECT_EQ(hero->mana, 100);  // already full
  EXPECT_NE(shot->banish, 0);
}

class ProjectileDrawTest : public KitTest {
 protected:
  void TearDown() override {
    // 0 means there is no layer, and enemy shots then go to the back buffer. A handle left over
    // here would send the enemy shots of a later test elsewhere.
    LowerLayer = 0;
    KitTest::TearDown();
  }
  // Drops the top byte, so that colours compare as plain 0xRRGGBB.
  static unsigned Rgb(int x, int y) { return kit::ReadBackBufferPixel(x, y) & 0xFFFFFFu; }
};

// The width is the diameter. With 20 the circle reaches 10 from its centre at 200, so 207 is
// inside and 214 outside.
TEST_F(ProjectileDrawTest, ShotWithoutAPictureIsAFilledCircleOfItsWidth) {
  const CTarget player(ObjectKind::Character, Side::Player);
  CProjectile shot(player, 200.0, 100.0);
  // A name that is not registered gives 0, the same as having no picture.
  shot.image = GraphicsRegistry::Image("no_such_picture");
  ASSERT_EQ(shot.image, 0);
  shot.width = 20.0;
  kit::SelectBackBuffer();
  kit::ClearDrawTarget();
  shot.Draw();
  EXPECT_EQ(Rgb(200, 100), 0xFFFFFFu);
  EXPECT_EQ(Rgb(207, 100), 0xFFFFFFu);
  EXPECT_EQ(Rgb(214, 100), 0x000000u);
  EXPECT_TRUE(kit::IsBackBufferSelected());
}

TEST_F(ProjectileDrawTest, EnemyShotGoesToTheLowerLayerOrStraightToTheBackBuffer) {
  const CTarget enemy(ObjectKind::Character, Side::Enemy);
  CProjectile shot(enemy, 300.0, 200.0);
  kit::SelectBackBuffer();
  kit::ClearDrawTarget();
  LowerLayer = 0;
  shot.Draw();
  // 0xFF3737 is the enemy colour 255, 55, 55.
  EXPECT_EQ(Rgb(300, 200), 0xFF3737u);
  EXPECT_TRUE(kit::IsBackBufferSelected());

  // Wipes the circle of the first half, so that black at the end proves the second draw went to
  // the layer.
  kit::ClearDrawTarget();
  LowerLayer = kit::MakeDrawTarget(800, 600);
  ASSERT_GT(LowerLayer, 0);
  shot.Draw();
  // Draw has to select the back buffer again after using the layer, or whatever is drawn next
  // would land on the layer too.
  EXPECT_TRUE(kit::IsBackBufferSelected());
  EXPECT_EQ(Rgb(300, 200), 0x000000u);  // on the layer, not yet composed
}

}  // namespace

namespace {

// A picture of 10 by 6 centred on (300, 200) covers x 295 to 304 and y 197 to 202. Two opposite
// corners are checked, and the pixels just outside the left, right and top edges.
TEST_F(ProjectileDrawTest, PlayerShotPictureIsCentredOnTheShot) {
  const int picture = kit::MakeDrawTarget(10, 6);
  kit::SelectDrawTarget(picture);
  // Filled with one colour, so that any pixel of the picture differs from the black background.
  kit::DrawBox(0, 0, 10, 6, kit::MakeColour(0, 200, 255), true);
  kit::SelectDrawTarget(0);
  const CTarget player(ObjectKind::Character, Side::Player);
  CProjectile shot(player, 300.0, 200.0);
  shot.image = picture;
  kit::SelectBackBuffer();
  kit::ClearDrawTarget();
  shot.Draw();
  EXPECT_EQ(Rgb(295, 197), 0x00C8FFu);
  EXPECT_EQ(Rgb(304, 202), 0x00C8FFu);
  EXPECT_EQ(Rgb(294, 200), 0u);
  EXPECT_EQ(Rgb(305, 200), 0u);
  EXPECT_EQ(Rgb(300, 196), 0u);
  EXPECT_TRUE(kit::IsBackBufferSelected());
}

}  // namespace
