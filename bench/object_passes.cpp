// The game's inner loop: one update pass plus one collision pass over a crowd
// of live objects of every kind (the dragon, enemies, both sides' shots and
// items), scattered over the screen. Headless, seeded, no drawing.
#include <memory>

#include <benchmark/benchmark.h>

#include "shared/game_state.h"
#include "app/input_state.h"
#include "kit/platform/clock.h"
#include "object/enemy.h"
#include "object/item.h"
#include "object/object_list.h"
#include "object/player.h"
#include "object/projectile.h"
#include "support/object_world.h"

namespace {

double Anywhere(int extent) { return kit::RandomInt(extent * 16) / 16.0; }

// A screenful of n live objects: 10% enemies, 55% of the dragon's shots, 20%
// enemy shots, 15% items, and the dragon itself.
void Populate(int n) {
  kit::SeedRandom(20240611u);
  GameState = GameStateData{};
  GameState.scene = Scene::Stage;
  InputState = InputStateData{};
  CFaify* player = ObjectList::Add(std::make_unique<CFaify>());
  GameState.player = Handle<CFaify>(player);
  const CEnemy shooter(0.0, 0.0);
  for (int i = 1; i < n; ++i) {
    const double x = Anywhere(800);
    const double y = Anywhere(600);
    const int slot = i % 20;
    if (slot < 2) {
      ObjectList::Add(std::make_unique<CEnemy>(x, y));
    } else if (slot < 13) {
      ObjectList::Add(std::make_unique<CProjectile>(*player, x, y))->vx = 10.0;
    } else if (slot < 17) {
      ObjectList::Add(std::make_unique<CProjectile>(shooter, x, y))->vx = -4.0;
    } else {
      ObjectList::Add(std::make_unique<CItem>(static_cast<ItemType>(i % 2), x, y));
    }
  }
  ObjectList::UpdateAll();  // admit them; every one has had its first update
}

void BM_UpdateAndCollide(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    DropAllObjects();
    Populate(n);
    state.ResumeTiming();
    ObjectList::UpdateAll();
    ObjectList::CollideAll();
  }
  state.counters["objects"] = static_cast<double>(n);
  state.counters["pairs"] = static_cast<double>(n) * (n - 1) / 2;
  DropAllObjects();
  GameState = GameStateData{};
}

BENCHMARK(BM_UpdateAndCollide)->Arg(100)->Arg(500)->Arg(2000)->Arg(5000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
