/*
 * Runs one pass of the stage: the timeline spawns enemies and starts music by the stage timer, the
 * defeat countdown may restart the game, then objects move, collide and are drawn. The timer rises
 * only at the end of the pass, so the timeline sees frame 0 first.
 */
#include "scene/stage.h"

#include <memory>
#include <utility>

#include "shared/game_state.h"
#include "audio/music_player.h"
#include "gfx/background.h"
#include "gfx/draw.h"
#include "kit/platform/clock.h"
#include "object/boss.h"
#include "object/enemy.h"
#include "object/object_list.h"
#include "object/player.h"
#include "shared/asset_names.h"
#include "kit/platform/resets.h"

namespace {

constexpr int kStageMusicFrame = 30;
constexpr int kBossFrame = 2700;
constexpr int kWaveBoundary = 2400;
constexpr int kEarlyInterval = 20;
constexpr int kLateInterval = 90;
constexpr int kGameOverPause = 90;

std::function<void()> saveRequest;

void SpawnEnemy() {
  const double y = 100 + kit::RandomInt(GameState.screenHeight - 201);
  ObjectList::Add(std::make_unique<CEnemy>(static_cast<double>(GameState.screenWidth), y));
}

void RunTimeline(int t) {
  if (t < kWaveBoundary) {
    if (t == kStageMusicFrame) MusicPlayer::PlayByName(asset::kStageSong);
    // Spawns at frames 1, 21, 41 and so on up to 2381; after the boundary the interval of 90 gives
    // 2431 first.
    if (t % kEarlyInterval == 1) SpawnEnemy();
  } else {
    if (t == kBossFrame) {
      MusicPlayer::PlayByName(asset::kBossSong);
      ObjectList::Add(std::make_unique<CBoss>(static_cast<double>(GameState.screenWidth),
                                              static_cast<double>(GameState.screenHeight / 2)));
    }
    if (t % kLateInterval == 1) SpawnEnemy();
  }
}

void RestartRun() {
  // Clearing has to come before the new dragon is added, or it would be removed as well.
  ObjectList::Clear();
  GameState.scene = Scene::Title;
  GameState.gameOverTimer = 0;
  // UpdateStage still adds one at the end of this pass, so the next stage run starts at 0.
  GameState.stageTimer = -1;
  MusicPlayer::Stop();
  // Calling an empty std::function throws, hence the test.
  if (saveRequest) saveRequest();
  GameState.player = Handle<CFaify>(ObjectList::Add(std::make_unique<CFaify>()));
}

void RunDefeatCountdown() {
  if (GameState.gameOverTimer == 0) {
    const CFaify* player = GameState.player.Get();
    if (player && player->banish != 0) GameState.gameOverTimer = 1;
    return;
  }
  // The count no longer looks at the dragon, so it goes on after the list has destroyed it. It
  // starts at 1 and restarts the game 89 passes later.
  if (++GameState.gameOverTimer >= kGameOverPause) RestartRun();
}

}  // namespace

void SetSaveRequest(std::function<void()> save) { saveRequest = std::move(save); }

int UpdateStage() {
  RunTimeline(GameState.stageTimer);
  RunDefeatCountdown();

  ObjectList::UpdateAll();
  ObjectList::CollideAll();

  if (GameState.frameSkip < 1) {
    DrawBackground();
    ObjectList::DrawAll();
    ComposeLayers();
  }
  ++GameState.stageTimer;
  return 0;
}

namespace {
// Back as the process found it with every other program-wide state (kit::ResetProgramState).
const kit::ResetWith saveRequestReset{kit::ResetStep::kState, [] {
  // No request until app hands its own over again.
  SetSaveRequest(nullptr);
}};
}  // namespace
