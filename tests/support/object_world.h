#pragma once
// Empties the object list completely, queued objects included, so a test or a
// benchmark scene starts from nothing. Queued objects survive a plain Clear,
// so they are admitted and cleared until none are left.
#include <memory>

#include "app/game_state.h"
#include "object/object_list.h"
#include "object/player.h"
#include "support/kit_fixture.h"

inline void DropAllObjects() {
  for (int i = 0; i < 10 && !(ObjectList::PendingObjects().empty() &&
                              ObjectList::PendingEffects().empty());
       ++i) {
    ObjectList::UpdateAll();
    ObjectList::Clear();
  }
  ObjectList::Clear();
}

// A started kit with a dragon placed where a test wants it; everything the
// test made is dropped afterwards.
class ObjectWorldTest : public KitTest {
 protected:
  void PlacePlayer(double x, double y) {
    player = std::make_shared<CFaify>();
    player->x = x;
    player->y = y;
    GameState.player = player;
  }
  void TearDown() override {
    DropAllObjects();
    GameState.player.reset();
    KitTest::TearDown();
  }
  // One update as the object list gives it.
  static void Step(CObject& object) {
    object.Update();
    ++object.age;
  }
  std::shared_ptr<CFaify> player;
};
