#pragma once
// Empties the object list completely, queued objects included, so a test or a
// benchmark scene starts from nothing. Queued objects survive a plain Clear,
// so they are admitted and cleared until none are left.
#include <memory>
#include <vector>

#include "shared/game_state.h"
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

// The queued objects of one class, in the order they were queued.
template <class T>
std::vector<T*> PendingOf() {
  std::vector<T*> found;
  for (const ObjectPtr& object : ObjectList::PendingObjects()) {
    if (auto* typed = dynamic_cast<T*>(object.get())) found.push_back(typed);
  }
  return found;
}

// A started kit with a dragon placed where a test wants it; everything the
// test made is dropped afterwards.
class ObjectWorldTest : public KitTest {
 protected:
  // The dragon belongs to the test until it hands it to the object list.
  void PlacePlayer(double x, double y) {
    ownPlayer = std::make_unique<CFaify>();
    player = ownPlayer.get();
    player->x = x;
    player->y = y;
    GameState.player = Handle<CFaify>(player);
  }
  void AddPlayerToList() { ObjectList::Add(std::move(ownPlayer)); }
  // Destroys the dragon as the object list would, three passes after its defeat.
  void DestroyPlayer() {
    ownPlayer.reset();
    player = nullptr;
  }
  void TearDown() override {
    DropAllObjects();
    GameState.player = {};
    ownPlayer.reset();
    KitTest::TearDown();
  }
  // One update as the object list gives it.
  static void Step(CObject& object) {
    object.Update();
    ++object.age;
  }
  CFaify* player = nullptr;
  std::unique_ptr<CFaify> ownPlayer;
};
