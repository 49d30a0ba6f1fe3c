/*
 * Checks the order and timing the object list guarantees for updating, colliding, drawing,
 * banishing and destroying. Recorders write each call they receive to one shared journal, and a
 * test compares that journal with the exact sequence it expects; optional hooks let a recorder
 * banish or add objects in the middle of a pass. Frame runs the passes in stage order, and added
 * objects wait in a queue until the next update pass. The last test uses a real dragon, enemy and
 * item to check that handles keep a destroyed object's last state readable until the last
 * reference goes.
 */
#include "object/object_list.h"

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shared/game_state.h"
#include "kit/platform/clock.h"
#include "object/char.h"
#include "object/enemy.h"
#include "object/item.h"
#include "object/player.h"

namespace {

// Shared by all recorders. Objects destroyed in TearDown still write to it, so SetUp empties it
// for the next test.
std::vector<std::string> journal;

// Writes every call it receives to the journal, and runs optional hooks.
class CRecorder : public CObject {
 public:
  explicit CRecorder(std::string name, double x = 0.0, double y = 0.0)
      : CObject(x, y), name(std::move(name)) {}
  ~CRecorder() override { journal.push_back("destroy " + name); }
  void Update() override {
    // Written before the hook runs, so whatever the hook causes, such as a banish, comes later in
    // the journal.
    journal.push_back("update " + name);
    if (onUpdate) onUpdate(*this);
  }
  void Draw() override { journal.push_back("draw " + name); }
  void OnBanish() override { journal.push_back("banish " + name); }
  void OnCollide(CObject& other) override {
    // The cast is unchecked, so a recorder may only ever collide with other recorders.
    journal.push_back("collide " + name + " " + static_cast<CRecorder&>(other).name);
    if (onCollide) onCollide(*this, other);
  }

  std::string name;
  // Both hooks may stay empty. They are tested before the call because calling an empty
  // std::function throws.
  std::function<void(CRecorder&)> onUpdate;
  std::function<void(CRecorder&, CObject&)> onCollide;
};

std::unique_ptr<CRecorder> Make(const std::string& name, double x = 0.0, double y = 0.0) {
  return std::make_unique<CRecorder>(name, x, y);
}

// One stage frame as the scene runs it, with a marker in the journal.
void Frame(int n, bool draw = true) {
  // The marker lets a test cut the journal at a given frame with Since.
  journal.push_back("frame " + std::to_string(n));
  ObjectList::UpdateAll();
  ObjectList::CollideAll();
  if (draw) ObjectList::DrawAll();
}

// Returns the journal from the first such marker on, with the marker itself, or an empty list if
// it was never written.
std::vector<std::string> Since(const std::string& marker) {
  for (std::size_t i = 0; i < journal.size(); ++i)
    if (journal[i] == marker) return {journal.begin() + static_cast<std::ptrdiff_t>(i), journal.end()};
  return {};
}

class ObjectListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    journal.clear();
    // Enemies and items draw random numbers when built; a fixed seed makes each run repeat the
    // same ones.
    kit::SeedRandom(7);
  }
  void TearDown() override {
    // Clear does not touch the queue, so it takes the update pass in between to bring queued
    // objects within reach of the second Clear.
    ObjectList::Clear();
    ObjectList::UpdateAll();  // admit and drop anything still queued
    ObjectList::Clear();
    GameState = GameStateData{};
  }
};

// The child is added during the update of frame 2, yet its name does not show up before frame 3.
// There it goes through all three passes, the update first.
TEST_F(ObjectListTest, ObjectAddedDuringFrameIsFirstUpdatedCollidedAndDrawnNextFrame) {
  auto spawner = Make("P");
  spawner->onUpdate = [](CRecorder& self) {
    // Age is counted after the update, so it is 0 in frame 1 and 1 in frame 2.
    if (self.age == 1) {
      auto child = Make("Q");
      child->onUpdate = [](CRecorder& q) { q.x += 1; };
      ObjectList::Add(std::move(child));
    }
  };
  ObjectList::Add(std::move(spawner));
  Frame(1);
  Frame(2);
  Frame(3);
  EXPECT_EQ(Since("frame 2"),
            (std::vector<std::string>{"frame 2", "update P", "draw P", "frame 3", "update P",
                                      "update Q", "collide P Q", "collide Q P", "draw P",
                                      "draw Q"}));
  EXPECT_EQ(ObjectList::Objects().at(1)->x, 1.0);  // moved by its first update before any draw
}

// The effect is added first and overlaps A, yet it comes second in both passes and no collision is
// written.
TEST_F(ObjectListTest, EffectsAreUpdatedAndDrawnAfterObjectsButNeverCollided) {
  ObjectList::AddEffect(Make("E"));
  ObjectList::Add(Make("A"));
  Frame(1);
  EXPECT_EQ(journal, (std::vector<std::string>{"frame 1", "update A", "update E", "draw A",
                                               "draw E"}));
}

class BanishTiming : public ObjectListTest, public ::testing::WithParamInterface<const char*> {};

// The victim V is banished in frame 2 (N), by its own update or by a touch;
// it is never drawn from then on and is destroyed in the update pass of frame 5.
TEST_P(BanishTiming, BanishedInFrameNIsNeverDrawnAgainAndDestroyedInFrameNPlus3) {
  const std::string when = GetParam();
  auto victim = Make("V");
  auto other = Make("W");
  if (when == "update") {
    victim->onUpdate = [](CRecorder& self) {
      // During the update of frame 2 the age is still 1.
      if (self.age == 1) self.Banish();
    };
  } else {
    other->onCollide = [](CRecorder& self, CObject& hit) {
      // By the collision pass of frame 2 both updates have been counted, so the age is 2 here and
      // not 1.
      if (self.age == 2) hit.Banish();
    };
  }
  // Taken before ownership moves to the list. It does not keep the victim alive: Get returns null
  // once the victim is destroyed.
  const Handle<CRecorder> watch(victim.get());
  ObjectList::Add(std::move(victim));
  ObjectList::Add(std::move(other));
  for (int frame = 1; frame <= 5; ++frame) {
    Frame(frame);
    // The victim must exist through frame 4 and be gone after frame 5.
    EXPECT_EQ(watch.Get() == nullptr, frame >= 5) << "frame " << frame;
  }
  const auto after = Since("frame 2");
  EXPECT_EQ(std::count(after.begin(), after.end(), "draw V"), 0);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "banish V"), 1);
  // The destruction comes before the survivor's update, and W has nobody left to collide with.
  EXPECT_EQ(Since("frame 5"), (std::vector<std::string>{"frame 5", "destroy V", "update W", "draw W"}));
}

INSTANTIATE_TEST_SUITE_P(Where, BanishTiming,
                         ::testing::Values("update", "collide"),
                         [](const auto& info) { return std::string(info.param); });

// The second call must neither raise the mark to 2 nor run OnBanish again.
TEST_F(ObjectListTest, BanishCallsOnBanishOnlyOnce) {
  CRecorder object("A");
  object.Banish();
  object.Banish();
  EXPECT_EQ(object.banish, 1);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "banish A"), 1);
}

// dx and dy lead from A to B, and touch is the expected answer for that distance and those sizes.
struct TouchCase {
  double dx, dy, widthA, widthB, heightA, heightB;
  bool touch;
};

// Names the case in test listings.
void PrintTo(const TouchCase& c, std::ostream* out) { *out << "apart " << c.dx << ", " << c.dy << "; widths " << c.widthA << ", " << c.widthB; }

class TouchBoundary : public ObjectListTest, public ::testing::WithParamInterface<TouchCase> {};

// Two objects touch when their distance is less than half the sum of their widths. Offsets of 6
// and 8 give a distance of 10, equal to 12 / 2 + 8 / 2, so they do not touch; 6 and 7.99 give
// about 9.99 and they do.
TEST_P(TouchBoundary, CirclesOnWidthsTouchOnlyWhenStrictlyCloser) {
  const TouchCase c = GetParam();
  auto a = Make("A", 100.0, 100.0);
  auto b = Make("B", 100.0 + c.dx, 100.0 + c.dy);
  a->width = c.widthA;
  b->width = c.widthB;
  a->height = c.heightA;
  b->height = c.heightB;
  ObjectList::Add(std::move(a));
  ObjectList::Add(std::move(b));
  // Needed to admit the two. Recorders without a hook do not move, so the offsets still hold in
  // the collision pass.
  ObjectList::UpdateAll();
  ObjectList::CollideAll();
  // A touch calls both sides exactly once.
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "collide A B"), c.touch ? 1 : 0);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "collide B A"), c.touch ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TouchBoundary,
    ::testing::Values(TouchCase{10.0, 0.0, 10.0, 10.0, 10.0, 10.0, false},  // exactly the radii apart
                      TouchCase{9.999, 0.0, 10.0, 10.0, 10.0, 10.0, true},
                      TouchCase{0.0, -7.0, 4.0, 10.0, 4.0, 10.0, false},
                      TouchCase{6.0, 8.0, 12.0, 8.0, 1.0, 1.0, false},      // 3-4-5 at distance 10
                      TouchCase{6.0, 7.99, 12.0, 8.0, 1.0, 1.0, true},
                      TouchCase{0.0, 30.0, 10.0, 10.0, 500.0, 500.0, false},  // height plays no part
                      TouchCase{0.0, 0.0, 0.0, 0.0, 32.0, 32.0, false},       // zero-size circles never touch
                      TouchCase{-3.0, 0.0, 4.0, 4.0, 0.0, 0.0, true}));

// Each object meets those after it in the list, and within a pair the earlier one is called first.
TEST_F(ObjectListTest, PairsRunInListOrderAndBothSidesAreCalled) {
  for (const char* name : {"A", "B", "C"}) ObjectList::Add(Make(name));
  ObjectList::UpdateAll();
  journal.clear();
  ObjectList::CollideAll();
  EXPECT_EQ(journal, (std::vector<std::string>{"collide A B", "collide B A", "collide A C",
                                               "collide C A", "collide B C", "collide C B"}));
}

TEST_F(ObjectListTest, ObjectBanishedByAnEarlierPairTakesPartInNoLaterPair) {
  auto a = Make("A");
  // A banishes whatever it touches but stays in play itself, so it still goes on to meet C.
  a->onCollide = [](CRecorder&, CObject& other) { other.Banish(); };
  ObjectList::Add(std::move(a));
  ObjectList::Add(Make("B"));
  ObjectList::Add(Make("C"));
  ObjectList::UpdateAll();
  journal.clear();
  ObjectList::CollideAll();
  // B still answers A after being banished by it; B and C never meet.
  EXPECT_EQ(journal, (std::vector<std::string>{"collide A B", "banish B", "collide B A",
                                               "collide A C", "banish C", "collide C A"}));
}

// The new object overlaps A and B but must not join the pass that is running. A meets only B, so
// the hook fires once and one object is queued.
TEST_F(ObjectListTest, ObjectsAddedDuringCollisionWaitForTheNextUpdate) {
  auto a = Make("A");
  a->onCollide = [](CRecorder&, CObject&) { ObjectList::Add(Make("N")); };
  ObjectList::Add(std::move(a));
  ObjectList::Add(Make("B"));
  ObjectList::UpdateAll();
  ObjectList::CollideAll();
  EXPECT_EQ(ObjectList::Objects().size(), 2u);
  EXPECT_EQ(ObjectList::PendingObjects().size(), 1u);
}

TEST_F(ObjectListTest, ClearDestroysLiveObjectsButKeepsQueuedOnes) {
  ObjectList::Add(Make("L"));
  ObjectList::AddEffect(Make("E"));
  // Makes L and E live; Q and F are added after it and so are still queued when Clear runs.
  ObjectList::UpdateAll();
  ObjectList::Add(Make("Q"));
  ObjectList::AddEffect(Make("F"));
  journal.clear();
  ObjectList::Clear();
  EXPECT_EQ(journal, (std::vector<std::string>{"destroy L", "destroy E"}));
  Frame(2);
  // The journal was not emptied after the Clear, so its two entries come first. The queued pair
  // then enters with the next update pass as usual.
  EXPECT_EQ(journal, (std::vector<std::string>{"destroy L", "destroy E", "frame 2", "update Q",
                                               "update F", "draw Q", "draw F"}));
}

TEST_F(ObjectListTest, AgeCountsUpdatesIncludingTheOneThatBanished) {
  CRecorder* a = ObjectList::Add(Make("A"));
  a->onUpdate = [](CRecorder& self) {
    if (self.age == 2) self.Banish();
  };
  // A is banished in its third update, in frame 3, which still counts: the age becomes 3 and then
  // stands still. Destruction would come in frame 6, so the pointer can still be read after frame
  // 5.
  for (int frame = 1; frame <= 5; ++frame) Frame(frame);
  EXPECT_EQ(a->age, 3);
}

// Reads its target's position every frame, as enemies and items do.
class CWatcher : public CObject {
 public:
  explicit CWatcher(Handle<CFaify> target) : target(std::move(target)) {}
  void Update() override {
    double seenY = 0.0;
    // Keeps giving the last position after the target is destroyed. Only x is recorded.
    target.Where(seenX, seenY);
  }
  // A reference of its own, which by itself is enough to keep the trace of a destroyed target.
  Handle<CFaify> target;
  double seenX = 0.0;
};

// The dragon is retired by the list while enemies, items and a queued watcher
// still aim at it, and the stage then restarts with a new dragon.
TEST_F(ObjectListTest, DefeatedPlayerStaysReadableForEveryoneWhoRefersToIt) {
  GameState.player = Handle<CFaify>(ObjectList::Add(std::make_unique<CFaify>()));
  ObjectList::Add(std::make_unique<CEnemy>(700.0, 300.0));
  ObjectList::Add(std::make_unique<CItem>(ItemType::Health, 500.0, 300.0));
  const auto* watcher = ObjectList::Add(std::make_unique<CWatcher>(GameState.player));
  // Runs without drawing, as do the later frames, since only state and references matter here.
  for (int frame = 1; frame <= 3; ++frame) Frame(frame, false);

  CFaify* dragon = GameState.player.Get();
  // Noted now, because the dragon pointer must not be used once the list has destroyed it.
  const std::uint64_t oldPlayer = dragon->spawn;
  // A position that differs from the start point, so the later checks cannot pass by reading a new
  // dragon.
  dragon->x = 321.0;
  dragon->health = 1;
  dragon->Damage(1000.0, 0.0, 0.0);
  ASSERT_NE(dragon->banish, 0);
  // A banished object goes in the third update pass after its banishment, so seven more frames are
  // ample.
  for (int frame = 4; frame <= 10; ++frame) Frame(frame, false);
  EXPECT_EQ(GameState.player.Get(), nullptr) << "the list destroyed the dragon";
  for (const ObjectPtr& object : ObjectList::Objects()) EXPECT_NE(object->spawn, oldPlayer);
  EXPECT_EQ(watcher->seenX, 321.0);
  // Last still reaches the final state where Get gives null; it has to be non-null before the
  // reads below.
  ASSERT_NE(GameState.player.Last(), nullptr);
  EXPECT_EQ(GameState.player.Last()->x, 321.0);
  EXPECT_LE(GameState.player.Last()->health, 0);

  // The restart: a watcher still queued survives the clear with its old target.
  const auto* queued = ObjectList::Add(std::make_unique<CWatcher>(GameState.player));
  // Destroys the enemy, the item and the first watcher, and with them their references to the old
  // dragon.
  ObjectList::Clear();
  // Replaces the game state's handle, which leaves the queued watcher as the one holder of the old
  // trace.
  GameState.player = Handle<CFaify>(ObjectList::Add(std::make_unique<CFaify>()));
  for (int frame = 11; frame <= 15; ++frame) Frame(frame, false);
  EXPECT_EQ(queued->seenX, 321.0);
  EXPECT_NE(traces::Find(oldPlayer), nullptr) << "the queued watcher still refers to it";
  // Destroys that watcher, by now admitted, and so frees the trace.
  ObjectList::Clear();
  EXPECT_EQ(traces::Find(oldPlayer), nullptr) << "and nobody else does";
}

}  // namespace
