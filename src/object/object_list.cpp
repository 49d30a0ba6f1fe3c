#include "object/object_list.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <limits>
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

// What the circle test reads of each object, side by side, so the pair loop
// runs over plain arrays instead of chasing one pointer per pair. A banished
// object's width is kept as NaN, which no comparison passes, so it takes part
// in no pair. The copy is exact and the test is the same expression on the
// same doubles, so while the copy is current it gives the very pairs, in the
// very order, of the plain loop over the objects.
class CollisionSnapshot {
 public:
  void Resize(std::size_t n) {
    x.resize(n);
    y.resize(n);
    w.resize(n);
  }

  void Take(const std::vector<ObjectRef>& objects) {
    Resize(objects.size());
    for (std::size_t k = 0; k < objects.size(); ++k) Store(k, *objects[k]);
  }

  void Store(std::size_t k, const CObject& object) {
    x[k] = object.x;
    y[k] = object.y;
    w[k] = WidthIfLive(object);
  }

  static double WidthIfLive(const CObject& object) {
    return object.banish == 0 ? object.width : std::numeric_limits<double>::quiet_NaN();
  }

  // The first j' >= j, below n, whose copy touches a's copy; n if none does.
  std::size_t NextTouching(std::size_t a, std::size_t j, std::size_t n) const {
    const double ax = x[a], ay = y[a], aw = w[a];
    // Whole blocks without an early exit, which the compiler can vectorise.
    constexpr std::size_t kBlock = 8;
    for (; j + kBlock <= n; j += kBlock) {
      bool any = false;
      for (std::size_t k = j; k < j + kBlock; ++k) any |= Touching(ax, ay, aw, x[k], y[k], w[k]);
      if (any) break;
    }
    for (; j < n; ++j)
      if (Touching(ax, ay, aw, x[j], y[j], w[j])) return j;
    return n;
  }

  std::vector<double> x, y, w;
};

// Both sides of a touching pair, each holding the other while they run.
void Meet(std::vector<ObjectRef>& objects, std::size_t i, std::size_t j) {
  const ObjectRef a = objects[i];
  const ObjectRef b = objects[j];
  a->OnCollide(*b);
  b->OnCollide(*a);
}

struct RowResult {
  bool touched = false;
  bool complete = true;  // every pair of the row was looked at
};

// The pairs (i, j...) straight from the objects, as the plain loop has them;
// when refreshing, the copy of every object looked at is brought up to date.
template <bool kRefresh>
RowResult ReadRow(std::vector<ObjectRef>& objects, std::size_t i, std::size_t j,
                  CollisionSnapshot& snapshot) {
  RowResult row;
  if (i >= objects.size()) return row;
  const CObject* a = objects[i].get();
  for (; j < objects.size(); ++j) {
    if (a->banish != 0) {
      row.complete = false;
      break;
    }
    const CObject& b = *objects[j];
    if constexpr (kRefresh) snapshot.Store(j, b);
    if (b.banish != 0 || !Touching(a->x, a->y, a->width, b.x, b.y, b.width)) continue;
    Meet(objects, i, j);
    row.touched = true;
    if (i >= objects.size()) break;  // only a clear inside a touch does that
    a = objects[i].get();
  }
  return row;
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
  static CollisionSnapshot snapshot;  // kept between frames to save the allocations
  snapshot.Take(objects);
  // While no pair has touched, nothing has changed and the copy stands in for
  // the objects. A touch may change anything, so the rest of that row and the
  // rows after it read the objects themselves. One such row refreshes the copy
  // as it goes, and once a refreshing row passes without a touch the copy is
  // current again. In a crowd where nearly every row touches, refreshing is
  // wasted work, so after a refreshing row that touched, rows only read until
  // one passes without a touch.
  enum class Mode { kCopy, kRefresh, kRead };
  Mode mode = Mode::kCopy;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    RowResult row;
    if (mode == Mode::kCopy) {
      const std::size_t j = snapshot.NextTouching(i, i + 1, objects.size());
      if (j >= objects.size()) continue;
      Meet(objects, i, j);
      row = ReadRow<false>(objects, i, j + 1, snapshot);
      row.touched = true;
    } else if (mode == Mode::kRefresh) {
      if (objects.size() != snapshot.x.size()) snapshot.Resize(objects.size());
      row = ReadRow<true>(objects, i, i + 1, snapshot);
    } else {
      row = ReadRow<false>(objects, i, i + 1, snapshot);
    }
    if (row.touched) {
      mode = mode == Mode::kCopy ? Mode::kRefresh : Mode::kRead;
    } else if (mode == Mode::kRefresh) {
      if (row.complete) mode = Mode::kCopy;
    } else {
      mode = Mode::kRefresh;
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
