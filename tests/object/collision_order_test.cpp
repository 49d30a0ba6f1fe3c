// The collision pass reads a copy of the objects while nothing touches; these
// scenes make every touch move, resize or banish objects anywhere in the list,
// and the pass must make exactly the calls of the plain pair loop.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "object/object_list.h"

namespace {

struct Scene {
  explicit Scene(std::uint32_t seed) : rng(seed) {}
  std::mt19937 rng;
  std::vector<std::int64_t> calls;
  std::vector<CObject*> all;
};

class CProbe : public CObject {
 public:
  CProbe(int id, Scene& scene) : id(id), scene(scene) {}

  void OnCollide(CObject& other) override {
    scene.calls.push_back(static_cast<std::int64_t>(id) * 100000 + static_cast<CProbe&>(other).id);
    CObject& third = *scene.all[scene.rng() % scene.all.size()];
    switch (scene.rng() % 16) {
      case 0: Banish(); break;
      case 1: other.Banish(); break;
      case 2: third.Banish(); break;
      case 3:  // moves far away or right on top of someone
        third.x = static_cast<double>(scene.rng() % 200);
        third.y = static_cast<double>(scene.rng() % 200);
        break;
      case 4: third.width = static_cast<double>(scene.rng() % 40); break;
      case 5: x += 3.0; break;
      case 6: third.x = other.x; third.y = other.y; break;
      default: break;  // most touches change nothing
    }
  }

  int id;
  Scene& scene;
  bool startBanished = false;
};

void BanishSome(const std::vector<CObject*>& all) {
  for (CObject* object : all)
    if (static_cast<CProbe*>(object)->startBanished) object->banish = 1;
}

std::vector<std::unique_ptr<CProbe>> Populate(Scene& scene, int count) {
  std::vector<std::unique_ptr<CProbe>> probes;
  for (int id = 0; id < count; ++id) {
    auto probe = std::make_unique<CProbe>(id, scene);
    probe->x = static_cast<double>(scene.rng() % 200);
    probe->y = static_cast<double>(scene.rng() % 200);
    probe->width = static_cast<double>(scene.rng() % 24);
    probe->startBanished = scene.rng() % 10 == 0;
    scene.all.push_back(probe.get());
    probes.push_back(std::move(probe));
  }
  return probes;
}

// Every pair in order, skipping banished ones, strict circle test on widths.
void PlainPairLoop(const std::vector<std::unique_ptr<CProbe>>& objects) {
  for (std::size_t i = 0; i < objects.size(); ++i) {
    for (std::size_t j = i + 1; j < objects.size(); ++j) {
      CObject& a = *objects[i];
      CObject& b = *objects[j];
      if (a.banish != 0 || b.banish != 0) continue;
      const double dx = a.x - b.x;
      const double dy = a.y - b.y;
      const double s = a.width + b.width;
      if (dx * dx + dy * dy < s * 0.5 * s * 0.5) {
        a.OnCollide(b);
        b.OnCollide(a);
      }
    }
  }
}

TEST(CollisionOrderTest, MakesExactlyThePlainLoopsCallsWhateverTouchesChange) {
  std::size_t totalCalls = 0;
  for (std::uint32_t seed = 1; seed <= 60; ++seed) {
    const int count = 10 + static_cast<int>(seed * 37 % 300);
    Scene expected(seed);
    const auto reference = Populate(expected, count);
    BanishSome(expected.all);
    PlainPairLoop(reference);

    Scene actual(seed);
    for (auto& probe : Populate(actual, count)) ObjectList::Add(std::move(probe));
    ObjectList::UpdateAll();  // admits them; probes do nothing when updated
    BanishSome(actual.all);
    ObjectList::CollideAll();

    totalCalls += expected.calls.size();
    ASSERT_EQ(actual.calls, expected.calls) << "seed " << seed;
    for (int k = 0; k < count; ++k) {
      EXPECT_EQ(actual.all[k]->x, expected.all[k]->x);
      EXPECT_EQ(actual.all[k]->banish, expected.all[k]->banish);
    }
    ObjectList::Clear();
  }
  EXPECT_GT(totalCalls, 10000u);  // the scenes are crowded enough to matter
}

}  // namespace
