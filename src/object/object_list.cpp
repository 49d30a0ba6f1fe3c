#include "object/object_list.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

#include "kit/platform/resets.h"

namespace {

struct Sequences {
  std::vector<ObjectPtr> objects;
  std::vector<ObjectPtr> effects;
  std::vector<ObjectPtr> pendingObjects;
  std::vector<ObjectPtr> pendingEffects;
};

Sequences& Lists() {
  static Sequences lists;
  return lists;
}

void Admit(std::vector<ObjectPtr>& pending, std::vector<ObjectPtr>& live) {
  live.insert(live.end(), std::make_move_iterator(pending.begin()),
              std::make_move_iterator(pending.end()));
  pending.clear();
}

void UpdateSequence(std::vector<ObjectPtr>& sequence) {
  std::size_t i = 0;
  while (i < sequence.size()) {
    CObject& object = *sequence[i];
    if (object.banish == 0) {
      object.Update();
      ++object.age;
      ++i;
    } else if (object.banish <= 2) {
      ++object.banish;
      ++i;
    } else {
      // Move the object out first, so it is destroyed after the sequence is
      // consistent again (its destructor may add to the list).
      ObjectPtr retired = std::move(sequence[i]);
      sequence.erase(sequence.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
}

void DrawSequence(const std::vector<ObjectPtr>& sequence) {
  for (std::size_t i = 0; i < sequence.size(); ++i) {
    CObject& object = *sequence[i];
    if (object.banish == 0) object.Draw();
  }
}

void ClearSequence(std::vector<ObjectPtr>& sequence) {
  // Destroyed front to back, each after the sequence no longer holds it.
  std::vector<ObjectPtr> retired;
  retired.swap(sequence);
  for (ObjectPtr& object : retired) object.reset();
}

// Circles whose diameters are the widths touch when their centres are closer
// than the sum of the radii; exactly that far apart is not a touch.
inline bool Touching(double ax, double ay, double aw, double bx, double by, double bw) {
  const double dx = ax - bx;
  const double dy = ay - by;
  const double s = aw + bw;
  return dx * dx + dy * dy < s * 0.5 * s * 0.5;
}

// Both sides of a touching pair. Nothing in a touch destroys an object: only
// the update pass and Clear do, and neither runs inside a pass.
void Meet(std::vector<ObjectPtr>& objects, std::size_t i, std::size_t j) {
  CObject& a = *objects[i];
  CObject& b = *objects[j];
  a.OnCollide(b);
  b.OnCollide(a);
}

}  // namespace

void ObjectList::AddObject(ObjectPtr object) {
  if (object) Lists().pendingObjects.push_back(std::move(object));
}

void ObjectList::AddEffectObject(ObjectPtr effect) {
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
  std::vector<ObjectPtr>& objects = Lists().objects;
  // Every pair once, in list order. A touch only queues new objects, so the
  // live list keeps its length while it is walked.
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

const std::vector<ObjectPtr>& ObjectList::Objects() { return Lists().objects; }
const std::vector<ObjectPtr>& ObjectList::Effects() { return Lists().effects; }
const std::vector<ObjectPtr>& ObjectList::PendingObjects() { return Lists().pendingObjects; }
const std::vector<ObjectPtr>& ObjectList::PendingEffects() { return Lists().pendingEffects; }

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

namespace {
// Back as the process found it with every other program-wide state (kit::ResetProgramState).
const kit::ResetWith objectsReset{kit::ResetStep::kOwners, [] {
  // Before the rest: the objects' destructors may still reach the registries.
  ObjectList::Reset();
}};
}  // namespace
