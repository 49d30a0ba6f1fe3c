#include "object/object_list.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

namespace {

struct Sequences {
  std::vector<ObjectRef> objects;
  std::vector<ObjectRef> effects;
  std::vector<ObjectRef> pendingObjects;
  std::vector<ObjectRef> pendingEffects;
};

Sequences& Lists() {
  static Sequences lists;
  return lists;
}

void Admit(std::vector<ObjectRef>& pending, std::vector<ObjectRef>& live) {
  live.insert(live.end(), std::make_move_iterator(pending.begin()),
              std::make_move_iterator(pending.end()));
  pending.clear();
}

void UpdateSequence(std::vector<ObjectRef>& sequence) {
  std::size_t i = 0;
  while (i < sequence.size()) {
    CObject& object = *sequence[i];
    if (object.banish == 0) {
      // Hold a reference while it runs: its Update may drop every other one.
      const ObjectRef keep = sequence[i];
      object.Update();
      ++object.age;
      ++i;
    } else if (object.banish <= 2) {
      ++object.banish;
      ++i;
    } else {
      // Move the reference out first, so the object is destroyed after the
      // sequence is consistent again (its destructor may add to the list).
      ObjectRef retired = std::move(sequence[i]);
      sequence.erase(sequence.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
}

void DrawSequence(const std::vector<ObjectRef>& sequence) {
  for (std::size_t i = 0; i < sequence.size(); ++i) {
    const ObjectRef object = sequence[i];
    if (object->banish == 0) object->Draw();
  }
}

void ClearSequence(std::vector<ObjectRef>& sequence) {
  // Destroyed front to back, each after the sequence no longer holds it.
  std::vector<ObjectRef> retired;
  retired.swap(sequence);
  for (ObjectRef& object : retired) object.reset();
}

// Circles whose diameters are the widths touch when their centres are closer
// than the sum of the radii; exactly that far apart is not a touch.
inline bool Touching(double ax, double ay, double aw, double bx, double by, double bw) {
  const double dx = ax - bx;
  const double dy = ay - by;
  const double s = aw + bw;
  return dx * dx + dy * dy < s * 0.5 * s * 0.5;
}

// Both sides of a touching pair, each holding the other while they run.
void Meet(std::vector<ObjectRef>& objects, std::size_t i, std::size_t j) {
  const ObjectRef a = objects[i];
  const ObjectRef b = objects[j];
  a->OnCollide(*b);
  b->OnCollide(*a);
}

}  // namespace

void ObjectList::Add(ObjectRef object) {
  if (object) Lists().pendingObjects.push_back(std::move(object));
}

void ObjectList::AddEffect(ObjectRef effect) {
  if (effect) Lists().pendingEffects.push_back(std::move(effect));
}

void ObjectList::UpdateAll() {
  Sequences& lists = Lists();
  Admit(lists.pendingObjects, lists.objects);
  Admit(lists.pendingEffects, lists.effects);
  UpdateSequence(lists.objects);
  UpdateSequence(lists.effects);
}

void ObjectList::CollideAll() {
  std::vector<ObjectRef>& objects = Lists().objects;
  // Every pair once, in list order. The sizes are read afresh: only a Clear
  // inside a touch changes them, and then there is nothing left to meet.
  for (std::size_t i = 0; i < objects.size(); ++i) {
    for (std::size_t j = i + 1; j < objects.size(); ++j) {
      const CObject& a = *objects[i];
      if (a.banish != 0) break;  // a banished object takes part in no later pair
      const CObject& b = *objects[j];
      if (b.banish == 0 && Touching(a.x, a.y, a.width, b.x, b.y, b.width)) Meet(objects, i, j);
    }
  }
}

void ObjectList::DrawAll() {
  Sequences& lists = Lists();
  DrawSequence(lists.objects);
  DrawSequence(lists.effects);
}

void ObjectList::Clear() {
  Sequences& lists = Lists();
  ClearSequence(lists.objects);
  ClearSequence(lists.effects);
}

const std::vector<ObjectRef>& ObjectList::Objects() { return Lists().objects; }
const std::vector<ObjectRef>& ObjectList::Effects() { return Lists().effects; }
const std::vector<ObjectRef>& ObjectList::PendingObjects() { return Lists().pendingObjects; }
const std::vector<ObjectRef>& ObjectList::PendingEffects() { return Lists().pendingEffects; }

void ObjectList::Reset() {
  // A destructor may queue a new object; a few rounds empty even that.
  for (int round = 0; round < 10; ++round) {
    Sequences retired = std::move(Lists());
    Lists() = Sequences{};
    for (auto* sequence : {&retired.objects, &retired.effects, &retired.pendingObjects,
                           &retired.pendingEffects}) {
      ClearSequence(*sequence);
    }
    const Sequences& lists = Lists();
    if (lists.objects.empty() && lists.effects.empty() && lists.pendingObjects.empty() &&
        lists.pendingEffects.empty()) {
      break;
    }
  }
}
