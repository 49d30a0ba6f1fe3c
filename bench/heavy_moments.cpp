// The heaviest moments of a stage: the boss in phase 1 (aimed spray) or phase 2
// (rotating fan), both item showers in flight, and the dragon firing the power
// beam into it. Measures the update and collision passes per frame; headless,
// seeded, no drawing.
#include <algorithm>
#include <chrono>
#include <memory>

#include <benchmark/benchmark.h>

#include "shared/game_state.h"
#include "app/input_state.h"
#include "kit/platform/clock.h"
#include "kit/platform/input.h"
#include "object/boss.h"
#include "object/item.h"
#include "object/object_list.h"
#include "object/player.h"
#include "object/projectile.h"
#include "support/object_world.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWarmUpFrames = 60;   // fills the screen with shots before the showers
constexpr int kMeasuredFrames = 45;  // the showers' flight, until most are picked up

// Both showers as the boss releases them: 31 + 41 Health items first, then Mana.
void ReleaseShowers(const CBoss& boss) {
  for (int c = 60; c >= 1; --c) {
    ObjectList::Add(std::make_unique<CItem>(c >= 30 ? ItemType::Health : ItemType::Mana, boss.x,
                                            boss.y));
  }
  for (int c = 80; c >= 1; --c) {
    ObjectList::Add(std::make_unique<CItem>(c >= 40 ? ItemType::Health : ItemType::Mana, boss.x,
                                            boss.y));
  }
}

void BM_HeavyMoment(benchmark::State& state) {
  const int phase = static_cast<int>(state.range(0));
  double updateSeconds = 0.0;
  double collideSeconds = 0.0;
  double objectSum = 0.0;
  double itemSum = 0.0;
  double shotSum = 0.0;
  double effectSum = 0.0;
  std::size_t peakObjects = 0;
  long frames = 0;

  for (auto _ : state) {
    DropAllObjects();
    kit::SeedRandom(20240611u);
    GameState = GameStateData{};
    GameState.scene = Scene::Stage;
    InputState = InputStateData{};
    SetControlReader(ControlHeldFrames);
    InputState.keyCount[kit::kKeyZ] = 1;  // fire
    InputState.keyCount[kit::kKeyX] = 1;  // power

    CFaify* player = ObjectList::Add(std::make_unique<CFaify>());
    player->x = 200.0;
    player->y = 300.0;
    player->shotType = ShotType::Beam;
    GameState.player = Handle<CFaify>(player);

    CBoss* boss = ObjectList::Add(std::make_unique<CBoss>(680.0, 300.0));
    boss->pattern = phase;
    const std::int32_t bandHealth = phase == 1 ? 4000 : 3000;  // stays in its phase
    boss->age = phase == 1 ? 70 - kWarmUpFrames / 2 : 60;

    const int totalFrames = kWarmUpFrames + kMeasuredFrames;
    double episode = 0.0;
    for (int frame = 0; frame < totalFrames; ++frame) {
      // Keep the moment as it is: nobody wins, the beam never runs dry.
      player->health = player->maxHealth;
      player->mana = player->maxMana;
      boss->health = bandHealth;
      if (frame == kWarmUpFrames) ReleaseShowers(*boss);

      const auto t0 = Clock::now();
      ObjectList::UpdateAll();
      const auto t1 = Clock::now();
      ObjectList::CollideAll();
      const auto t2 = Clock::now();
      for (int key : {kit::kKeyZ, kit::kKeyX}) ++InputState.keyCount[key];

      if (frame < kWarmUpFrames) continue;
      const double u = std::chrono::duration<double>(t1 - t0).count();
      const double c = std::chrono::duration<double>(t2 - t1).count();
      updateSeconds += u;
      collideSeconds += c;
      episode += u + c;
      const auto& objects = ObjectList::Objects();
      std::size_t items = 0, shots = 0;
      for (const ObjectPtr& object : objects) {
        if (object->banish != 0) continue;
        if (object->kind == ObjectKind::Item) ++items;
        if (object->kind == ObjectKind::Projectile) ++shots;
      }
      objectSum += static_cast<double>(objects.size());
      itemSum += static_cast<double>(items);
      shotSum += static_cast<double>(shots);
      effectSum += static_cast<double>(ObjectList::Effects().size());
      peakObjects = std::max(peakObjects, objects.size());
      ++frames;
    }
    state.SetIterationTime(episode);
  }
  DropAllObjects();
  GameState.player = {};

  const double n = static_cast<double>(std::max(frames, 1L));
  state.counters["update_us_per_frame"] = updateSeconds / n * 1e6;
  state.counters["collide_us_per_frame"] = collideSeconds / n * 1e6;
  state.counters["objects_avg"] = objectSum / n;
  state.counters["objects_peak"] = static_cast<double>(peakObjects);
  state.counters["items_live_avg"] = itemSum / n;
  state.counters["shots_live_avg"] = shotSum / n;
  state.counters["effects_avg"] = effectSum / n;
}

BENCHMARK(BM_HeavyMoment)
    ->ArgName("phase")
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
