/*
 * Drives the player's dragon through simulated input and checks its movement, shooting, mana cost,
 * item effects and drawing. Hold fills the key counters, the installed control reader turns them
 * into held frames, and Step runs one update and then counts the age. Projectiles land in the
 * object list's queue, from which TakeShots copies and removes them, so each call sees only what
 * was fired since the last one. The drawing tests use a second fixture that registers plain
 * coloured pictures and reads pixels back.
 */
#include "object/player.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <numbers>
#include <vector>

#include "shared/game_state.h"
#include "app/input_state.h"
#include "gfx/draw.h"
#include "gfx/graphics_registry.h"
#include "kit/render/image.h"
#include "kit/kit.h"
#include "kit/platform/clock.h"
#include "kit/platform/input.h"
#include "object/item.h"
#include "object/object_list.h"
#include "object/projectile.h"
#include "support/kit_fixture.h"

namespace {

// Where a shot type keeps its last firing age.
std::size_t Index(ShotType type) { return static_cast<std::size_t>(type); }

class PlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Breath volleys draw random angles and speeds; the seed makes them repeatable.
    kit::SeedRandom(99);
    // Lets the dragon read its controls from InputState, which the tests fill by hand. TearDown
    // removes the reader again.
    SetControlReader(ControlHeldFrames);
  }
  void TearDown() override {
    SetControlReader(nullptr);
    ObjectList::Clear();
    ObjectList::UpdateAll();
    ObjectList::Clear();
    GameState = GameStateData{};
    InputState = InputStateData{};
  }

  // One update as the object list gives it: the update, then the age.
  static void Step(CFaify& dragon) {
    // The age goes up after the update, so the update of the first frame sees age 0. Tests on
    // timing therefore note the age before they call Step.
    dragon.Update();
    ++dragon.age;
  }

  // Keys held this frame count one more frame; released keys drop to 0.
  static void Hold(std::initializer_list<int> keys) {
    // Meant to be called once per frame, as it rewrites the whole keyboard: after three frames of
    // Z its count is 3, and a frame with only X sets Z to 0 and X to 1.
    std::vector<int> held(keys);
    for (int k = 0; k < 256; ++k) {
      bool down = false;
      for (int h : held) down = down || h == k;
      InputState.keyCount[k] = down ? InputState.keyCount[k] + 1 : 0;
    }
  }

  // Copies of the projectiles fired since the last call, as they were fired.
  static std::vector<CProjectile> TakeShots() {
    // Copies are needed because the originals are destroyed below, and they are taken before
    // UpdateAll because that update would already move them.
    std::vector<CProjectile> shots;
    for (const ObjectPtr& object : ObjectList::PendingObjects())
      shots.push_back(dynamic_cast<const CProjectile&>(*object));
    ObjectList::UpdateAll();
    ObjectList::Clear();
    return shots;
  }
};

TEST_F(PlayerTest, StartsAtTheStartPointWithLevelScaledPoints) {
  // Set before construction, as the dragon fills its points for the level it finds. At level 10
  // that is 259, or 100 raised by a tenth ten times and cut to a whole number.
  GameState.level = 10;
  CFaify dragon;
  EXPECT_EQ(dragon.x, 100.0);
  EXPECT_EQ(dragon.y, 300.0);
  EXPECT_EQ(dragon.kind, ObjectKind::Character);
  EXPECT_EQ(dragon.side, Side::Player);
  EXPECT_EQ(dragon.width, 4.0);
  EXPECT_EQ(dragon.height, 4.0);
  EXPECT_EQ(dragon.speed, 6.0);
  EXPECT_EQ(dragon.health, 259);
  EXPECT_EQ(dragon.maxMana, 259);
  EXPECT_EQ(dragon.shotType, ShotType::Shot);
  // One entry for each shot type, all starting at 0.
  EXPECT_EQ(dragon.lastShotAge, (std::vector<std::int32_t>{0, 0, 0}));
  EXPECT_EQ(dragon.knownLevel, 10);
}

// The update compares the known level with the current one and refills both gauges when they
// differ, so the 3 and 7 points left do not matter.
TEST_F(PlayerTest, LevelChangeRefillsOnTheNextUpdate) {
  CFaify dragon;
  dragon.health = 3;
  dragon.mana = 7;
  GameState.level = 1;
  Step(dragon);
  EXPECT_EQ(dragon.health, 110);
  EXPECT_EQ(dragon.mana, 110);
  EXPECT_EQ(dragon.knownLevel, 1);
  dragon.health = 50;
  Step(dragon);
  EXPECT_EQ(dragon.health, 50);  // no refill without a change
}

// The last firing age starts at 0, so the first shot waits until age 8 instead of coming at once.
TEST_F(PlayerTest, HeldShotFiresEveryEighthFrameFromCreation) {
  CFaify dragon;
  std::vector<int> firedAt;
  for (int frame = 0; frame < 40; ++frame) {
    const int age = dragon.age;
    Hold({kit::kKeyZ});
    Step(dragon);
    // Empties the queue every frame, so a non-empty result means a shot in this very frame.
    if (!TakeShots().empty()) firedAt.push_back(age);
  }
  EXPECT_EQ(firedAt, (std::vector<int>{8, 16, 24, 32}));
}

// Each shot type keeps its own clock. Shot fires at 8, Breath takes over from 9 to 11, and Shot
// fires again at 8 + 8 = 16. With one common clock it would wait until 11 + 8 = 19.
TEST_F(PlayerTest, SwitchingAwayDoesNotResetTheShotRefire) {
  CFaify dragon;
  std::vector<int> shotAt;
  for (int frame = 0; frame < 20; ++frame) {
    const int age = dragon.age;
    dragon.shotType = (age >= 9 && age <= 11) ? ShotType::Breath : ShotType::Shot;
    Hold({kit::kKeyZ});
    Step(dragon);
    const auto shots = TakeShots();
    if (!shots.empty() && dragon.shotType == ShotType::Shot) shotAt.push_back(age);
  }
  EXPECT_EQ(shotAt, (std::vector<int>{8, 16}));
  EXPECT_EQ(dragon.lastShotAge[Index(ShotType::Breath)], 11);
}

// A held control switches on its first frame and then every 12 frames.
TEST_F(PlayerTest, HoldingTheChangeControlSwitchesAtFrames1And13And25) {
  for (bool joypad : {false, true}) {
    // Clears the counters of the keyboard pass before the joypad pass.
    InputState = InputStateData{};
    InputState.useJoypad = joypad ? 1 : 0;
    CFaify dragon;
    std::vector<int> switchedAt;
    for (int held = 1; held <= 30; ++held) {
      if (joypad) {
        InputState.padCount[11] = held;  // the second change button
        // Joins from frame 6 on. Its own count reaches 1 and 13 in frames 6 and 18, and no switch
        // may happen there: the button held longer decides.
        InputState.padCount[9] = held > 5 ? held - 5 : 0;
      } else {
        InputState.keyCount[kit::kKeyC] = held;
      }
      const ShotType before = dragon.shotType;
      Step(dragon);
      if (dragon.shotType != before) switchedAt.push_back(held);
    }
    EXPECT_EQ(switchedAt, (std::vector<int>{1, 13, 25})) << (joypad ? "joypad" : "keyboard");
    EXPECT_EQ(dragon.shotType, ShotType::Shot);  // three switches wrap around
  }
}

// The wanted velocity is the full speed of 6 to the right; a fifteenth of the gap from rest is 6 /
// 15 = 0.4, and the dragon moves by it in the same frame.
TEST_F(PlayerTest, SteeringGlidesAFifteenthOfTheGapPerFrame) {
  CFaify dragon;
  Hold({kit::kKeyRight});
  Step(dragon);
  EXPECT_DOUBLE_EQ(dragon.vx, 0.4);
  EXPECT_DOUBLE_EQ(dragon.vy, 0.0);
  EXPECT_DOUBLE_EQ(dragon.x, 100.4);
}

TEST_F(PlayerTest, DiagonalIsAsFastAsStraight) {
  CFaify dragon;
  dragon.x = 300.0;
  for (int frame = 0; frame < 60; ++frame) {
    // Puts the dragon back every frame, so it picks up speed without ever reaching an edge.
    dragon.y = 300.0;
    dragon.x = 300.0;
    Hold({kit::kKeyRight, kit::kKeyDown});
    Step(dragon);
  }
  EXPECT_NEAR(dragon.vx, 6.0 / std::sqrt(2.0), 0.1);
  EXPECT_NEAR(dragon.vy, 6.0 / std::sqrt(2.0), 0.1);
  // The gap shrinks by 14/15 per frame. After 60 frames about 1.6 percent is left, so the speed is
  // roughly 5.9 and not yet 6.
  EXPECT_NEAR(std::hypot(dragon.vx, dragon.vy), 6.0 * (1 - std::pow(14.0 / 15.0, 60)), 1e-9);
}

// The two keys add up to no direction, so the wanted velocity is 0. The dragon coasts about 84
// pixels from x 400, far short of the edge at 800, so no bounce disturbs the result.
TEST_F(PlayerTest, OppositeControlsCancelAndTheDragonGlidesToAStop) {
  CFaify dragon;
  dragon.x = 400.0;
  dragon.vx = 6.0;
  for (int frame = 0; frame < 300; ++frame) {
    Hold({kit::kKeyLeft, kit::kKeyRight});
    Step(dragon);
  }
  EXPECT_NEAR(dragon.vx, 0.0, 1e-6);
}

struct EdgeCase {
  double x, y, vx, vy;  // vx, vy hold steady under steering with speed 5
  // The key that pushes toward the edge in question.
  int key;
  double endX, endY, endVx, endVy;
};

// Names the case in test listings.
void PrintTo(const EdgeCase& c, std::ostream* out) { *out << "from " << c.x << ", " << c.y << " at " << c.vx << ", " << c.vy; }

class EdgeBounce : public PlayerTest, public ::testing::WithParamInterface<EdgeCase> {};

// A move past the edge is set back onto it and the velocity across it is reversed: 798 + 5 = 803
// becomes 800 with vx -5. Landing exactly on 800 leaves the velocity alone.
TEST_P(EdgeBounce, DragonDrivenIntoAnEdgeStopsOnItAndBounces) {
  const EdgeCase c = GetParam();
  CFaify dragon;
  // Matches the speed in the cases, so the wanted velocity equals the current one and steering
  // changes nothing before the move.
  dragon.speed = 5.0;
  dragon.x = c.x;
  dragon.y = c.y;
  dragon.vx = c.vx;
  dragon.vy = c.vy;
  Hold({c.key});
  Step(dragon);
  EXPECT_DOUBLE_EQ(dragon.x, c.endX);
  EXPECT_DOUBLE_EQ(dragon.y, c.endY);
  EXPECT_DOUBLE_EQ(dragon.vx, c.endVx);
  EXPECT_DOUBLE_EQ(dragon.vy, c.endVy);
}

INSTANTIATE_TEST_SUITE_P(
    Edges, EdgeBounce,
    ::testing::Values(EdgeCase{798, 300, 5, 0, kit::kKeyRight, 800, 300, -5, 0},
                      EdgeCase{795, 300, 5, 0, kit::kKeyRight, 800, 300, 5, 0},  // reaching it is no bounce
                      EdgeCase{2, 300, -5, 0, kit::kKeyLeft, 0, 300, 5, 0},
                      EdgeCase{400, 3, 0, -5, kit::kKeyUp, 400, 0, 0, 5},
                      EdgeCase{400, 597, 0, 5, kit::kKeyDown, 400, 600, 0, -5}));

struct VolleyCase {
  ShotType shotType;
  bool power;
  std::int32_t mana;
  // The part of an already deducted mana point that has not been used up yet.
  double credit;
  std::size_t projectiles;
  std::int32_t manaAfter;
  double creditAfter;
};

// Names the case in test listings.
void PrintTo(const VolleyCase& c, std::ostream* out) { *out << "type " << static_cast<int>(c.shotType) << ", power " << c.power << ", mana " << c.mana << " + " << c.credit; }

class PowerVolleys : public PlayerTest, public ::testing::WithParamInterface<VolleyCase> {};

// A power Shot costs 2 points. Power Breath and Beam cost 0.2 and 0.32, paid by taking one whole
// point and keeping the rest as credit: 5 becomes 4 with 0.8 or 0.68 left. Any mana or credit
// above 0 buys a full power volley, and a shortfall is forgiven; with nothing left, the normal
// volley is fired.
TEST_P(PowerVolleys, PowerNeedsOnlySomeManaAndFallsBackWithout) {
  const VolleyCase c = GetParam();
  CFaify dragon;
  // Long past the refire wait, so the outcome depends on mana alone.
  dragon.age = 100;
  dragon.shotType = c.shotType;
  dragon.mana = c.mana;
  dragon.manaCredit = c.credit;
  if (c.power) {
    Hold({kit::kKeyZ, kit::kKeyX});
  } else {
    Hold({kit::kKeyZ});
  }
  Step(dragon);
  EXPECT_EQ(TakeShots().size(), c.projectiles);
  EXPECT_EQ(dragon.mana, c.manaAfter);
  EXPECT_NEAR(dragon.manaCredit, c.creditAfter, 1e-12);
  EXPECT_EQ(dragon.lastShotAge[Index(c.shotType)], 100);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PowerVolleys,
    ::testing::Values(VolleyCase{ShotType::Shot, false, 10, 0.0, 3, 10, 0.0},
                      VolleyCase{ShotType::Shot, true, 10, 0.0, 9, 8, 0.0},
                      VolleyCase{ShotType::Shot, true, 1, 0.0, 9, 0, 0.0},  // the last point pays
                      VolleyCase{ShotType::Shot, true, 0, 0.0, 3, 0, 0.0},
                      VolleyCase{ShotType::Breath, false, 5, 0.0, 1, 5, 0.0},
                      VolleyCase{ShotType::Breath, true, 5, 0.0, 2, 4, 0.8},
                      VolleyCase{ShotType::Breath, true, 0, 0.0, 1, 0, 0.0},
                      VolleyCase{ShotType::Beam, false, 5, 0.0, 1, 5, 0.0},
                      VolleyCase{ShotType::Beam, true, 5, 0.0, 3, 4, 0.68},
                      VolleyCase{ShotType::Beam, true, 0, 0.1, 3, 0, 0.0},  // only credit left
                      VolleyCase{ShotType::Beam, true, 0, 0.0, 1, 0, 0.0}));

// With w running over -1, 0, 1, the middle bullet leaves from (140, 300) and the outer two from x
// 114 at y 288 and 312. Each adds the dragon's whole velocity to its own 10: 1.5 + 10 = 11.5.
TEST_F(PlayerTest, ShotVolleyFormsAnArrowheadOfStraightBullets) {
  CFaify dragon;
  dragon.age = 8;
  dragon.vx = 1.5;
  dragon.vy = -0.75;
  Hold({kit::kKeyZ});
  // Called without Step, so that steering does not alter the velocity the bullets take over.
  dragon.Shoot();
  const auto shots = TakeShots();
  ASSERT_EQ(shots.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    const int w = i - 1;
    const CProjectile& p = shots[i];
    EXPECT_DOUBLE_EQ(p.x, 100.0 + 40 - 26 * std::abs(w));
    EXPECT_DOUBLE_EQ(p.y, 300.0 + 12 * w);
    EXPECT_DOUBLE_EQ(p.vx, 11.5);
    EXPECT_DOUBLE_EQ(p.vy, -0.75);
    EXPECT_EQ(p.side, Side::Player);
    EXPECT_EQ(p.power, 9);
    EXPECT_DOUBLE_EQ(p.knockback, 0.45);
    EXPECT_EQ(p.lifetime, 80);
    EXPECT_EQ(p.width, 10.0);
    EXPECT_EQ(p.height, 10.0);
    EXPECT_EQ(p.motion, ProjectileMotion::Straight);
  }
}

TEST_F(PlayerTest, PowerBeamSpreadsThreePiecesAndCarriesAFifthOfTheDragonsSpeed) {
  CFaify dragon;
  dragon.shotType = ShotType::Beam;
  dragon.vx = 5.0;
  dragon.vy = 2.0;
  Hold({kit::kKeyZ, kit::kKeyX});
  // Fires at age 0, and again below at the same age, so the beam has no wait like that of Shot.
  dragon.Shoot();
  const auto shots = TakeShots();
  ASSERT_EQ(shots.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    const int w = i - 1;
    EXPECT_DOUBLE_EQ(shots[i].x, 100.0 + 18 - 10 * std::abs(w));
    EXPECT_DOUBLE_EQ(shots[i].y, 300.0 + 18 * w);
    // A fifth of 5 plus 32 makes 33 for the power beam; the normal one below gets 1 + 30 = 31.
    EXPECT_DOUBLE_EQ(shots[i].vx, 0.2 * 5.0 + 32);
    EXPECT_DOUBLE_EQ(shots[i].vy, 0.2 * 2.0);
    EXPECT_EQ(shots[i].power, 1);
    EXPECT_EQ(shots[i].lifetime, 30);
    EXPECT_EQ(shots[i].width, 18.0);
    EXPECT_EQ(shots[i].motion, ProjectileMotion::Beam);
  }
  // Leaves out X, which drops its count to 0 and brings back the normal beam.
  Hold({kit::kKeyZ});
  dragon.Shoot();
  const auto single = TakeShots();
  ASSERT_EQ(single.size(), 1u);
  EXPECT_DOUBLE_EQ(single[0].vx, 31.0);
  EXPECT_EQ(single[0].power, 3);
}

// The dragon is at rest, so a puff's velocity is all its own. The angle is measured from straight
// ahead and may reach 30 degrees either way, or 42 with power; the speed lies between the base and
// 4 above it.
TEST_F(PlayerTest, BreathPuffsSpreadWithinTheirConeAndSlowDown) {
  CFaify dragon;
  dragon.shotType = ShotType::Breath;
  for (bool power : {false, true}) {
    const double spread = power ? 42.0 : 30.0;
    const double base = power ? 34.0 : 20.0;
    for (int i = 0; i < 50; ++i) {
      // Filled up before each volley, so the power ones never fall back to normal for lack of
      // mana.
      dragon.mana = 100;
      if (power) {
        Hold({kit::kKeyZ, kit::kKeyX});
      } else {
        Hold({kit::kKeyZ});
      }
      dragon.Shoot();
      for (const auto& puff : TakeShots()) {
        const double speed = std::hypot(puff.vx, puff.vy);
        const double angle = std::atan2(puff.vy, puff.vx) * 180.0 / std::numbers::pi;
        EXPECT_GE(speed, base - 1e-9);
        EXPECT_LE(speed, base + 4 + 1e-9);
        EXPECT_LE(std::abs(angle), spread + 1e-9);
        EXPECT_DOUBLE_EQ(puff.x, 118.0);
        EXPECT_EQ(puff.power, power ? 5 : 7);
        EXPECT_DOUBLE_EQ(puff.knockback, power ? 0.12 : 0.15);
        EXPECT_EQ(puff.lifetime, 40);
        EXPECT_EQ(puff.motion, ProjectileMotion::Slowing);
      }
    }
  }
}

struct ItemCase {
  ItemType itemType;
  int level;
  std::int32_t health, mana;
  std::int32_t healthAfter, manaAfter;
};

// Names the case in test listings.
void PrintTo(const ItemCase& c, std::ostream* out) { *out << "item " << static_cast<int>(c.itemType) << " at level " << c.level; }

class ReceiveItems : public PlayerTest, public ::testing::WithParamInterface<ItemCase> {};

// One percent of the maximum, rounded up and capped: at level 10 it is 2.59 of 259, so 3 points,
// which turns 200 into 203 but 258 only into 259. An unknown type, such as 7, changes nothing.
TEST_P(ReceiveItems, EachItemRestoresOnePercentRoundedUp) {
  const ItemCase c = GetParam();
  GameState.level = c.level;
  CFaify dragon;
  // Set after construction, which fills both gauges.
  dragon.health = c.health;
  dragon.mana = c.mana;
  dragon.ReceiveItem(c.itemType);
  EXPECT_EQ(dragon.health, c.healthAfter);
  EXPECT_EQ(dragon.mana, c.manaAfter);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReceiveItems,
                         ::testing::Values(ItemCase{ItemType::Health, 0, 50, 50, 51, 50},
                                           ItemCase{ItemType::Mana, 0, 50, 50, 50, 51},
                                           ItemCase{ItemType::Health, 0, 100, 50, 100, 50},  // full stays full
                                           ItemCase{ItemType::Mana, 10, 10, 258, 10, 259},
                                           ItemCase{ItemType::Health, 10, 200, 10, 203, 10},
                                           ItemCase{static_cast<ItemType>(7), 0, 50, 50, 50, 50}));

}  // namespace

namespace {

class PlayerDrawTest : public KitTest {
 protected:
  void SetUp() override {
    // The kit has to be running before pictures can be made.
    KitTest::SetUp();
    // Plain coloured stand-ins for the wing-beat pictures, so the test sees
    // exactly which one is drawn and where.
    const struct {
      const char* name;
      int red, green, blue;
    } wings[] = {{"dragon01_fly1", 255, 0, 0}, {"dragon01_fly2", 0, 255, 0}, {"dragon01_fly3", 0, 0, 255}};
    for (const auto& wing : wings) {
      const int picture = kit::MakeDrawTarget(64, 32);
      kit::SelectDrawTarget(picture);
      kit::DrawBox(0, 0, 64, 32, kit::MakeColour(wing.red, wing.green, wing.blue), true);
      // Goes back to the default target, so later drawing does not land in the picture.
      kit::SelectDrawTarget(0);
      // Registered under this name so that Draw picks it up in place of a loaded picture.
      GraphicsRegistry::Image(wing.name) = picture;
    }
  }
  void TearDown() override {
    GameState = GameStateData{};
    // One of the tests shifts the view, which would displace the drawing in others.
    ViewOrigin = ViewOriginData{};
    KitTest::TearDown();
  }
  static unsigned Rgb(int x, int y) { return kit::ReadBackBufferPixel(x, y) & 0xFFFFFFu; }
};

TEST_F(PlayerDrawTest, WingsBeatInFourStepsOfEightFramesCentredOnTheDragon) {
  CFaify dragon;
  dragon.x = 200.0;
  dragon.y = 150.0;
  // The pictures run 1, 2, 3, 2 and then start over, so a full beat takes 32 frames and the fifth
  // entry is the first picture again.
  const unsigned expected[] = {0xFF0000u, 0x00FF00u, 0x0000FFu, 0x00FF00u, 0xFF0000u};
  for (int step = 0; step < 5; ++step) {
    // The first and the last frame of a step, which pins down both of its ends.
    for (int age : {step * 8, step * 8 + 7}) {
      dragon.age = age;
      kit::SelectBackBuffer();
      kit::ClearDrawTarget();
      dragon.Draw();
      EXPECT_EQ(Rgb(200, 150), expected[step]) << "age " << age;
      // The picture of 64 by 32 is centred on (200, 150), so it covers x 168 to 231 and y 134 to
      // 165.
      EXPECT_EQ(Rgb(168, 134), expected[step]) << "top left corner, age " << age;
      EXPECT_EQ(Rgb(231, 165), expected[step]) << "bottom right corner, age " << age;
      EXPECT_EQ(Rgb(167, 150), 0u) << "left of the picture, age " << age;
      EXPECT_EQ(Rgb(232, 150), 0u) << "right of the picture, age " << age;
      EXPECT_EQ(Rgb(200, 133), 0u) << "above the picture, age " << age;
    }
  }
}

// The screen position is the world position minus the view origin: (300 - 100, 200 - 50) = (200,
// 150). The unshifted point must stay black.
TEST_F(PlayerDrawTest, ViewOriginShiftsTheDragon) {
  CFaify dragon;
  dragon.x = 300.0;
  dragon.y = 200.0;
  ViewOrigin.x = 100.0;
  ViewOrigin.y = 50.0;
  kit::SelectBackBuffer();
  kit::ClearDrawTarget();
  dragon.Draw();
  EXPECT_EQ(Rgb(200, 150), 0xFF0000u);
  EXPECT_EQ(Rgb(300, 200), 0u);
}

}  // namespace
