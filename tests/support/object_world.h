#pragma once
// Empties the object list completely, queued objects included, so a test or a
// benchmark scene starts from nothing. Queued objects survive a plain Clear,
// so they are admitted and cleared until none are left.
#include "object/object_list.h"

inline void DropAllObjects() {
  for (int i = 0; i < 10 && !(ObjectList::PendingObjects().empty() &&
                              ObjectList::PendingEffects().empty());
       ++i) {
    ObjectList::UpdateAll();
    ObjectList::Clear();
  }
  ObjectList::Clear();
}
