#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/error_report.h"
#include "shared/game_state.h"
#include "app/save_file.h"
#include "gfx/draw.h"
#include "gfx/picture_support.h"
#include "audio/music_player.h"
#include "kit/platform/clock.h"
#include "kit/render/image.h"
#include "kit/platform/message_box.h"
#include "kit/test_support.h"
#include "object/boss.h"
#include "object/enemy.h"
#include "object/object_list.h"
#include "object/player.h"
#include "object/pop_damage.h"
#include "scene/stage.h"
#include "support/kit_fixture.h"
#include "support/temp_dir.h"

namespace {

// The stage runs here without drawing and without music lists, so every song
// request shows up as an error box naming the song.
class StageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameState = GameStateData{};
    GameState.scene = Scene::Stage;
    GameState.frameSkip = 1;
    std::filesystem::create_directory("save");
    kit::SeedRandom(7);
    kit::SetErrorBoxSinkForTesting(
        [this](const std::string&, const std::string& text) { boxes.push_back(text); });
    MusicPlayer::SetErrorReport(ReportError);
    SetSaveRequest(SaveLevel);
    NewPlayer();
  }
  void TearDown() override {
    SetSaveRequest(nullptr);
    MusicPlayer::SetErrorReport(nullptr);
    ObjectList::Clear();
    ObjectList::UpdateAll();
    ObjectList::Clear();
    GameState = GameStateData{};
    kit::SetErrorBoxSinkForTesting(nullptr);
  }
  void NewPlayer() {
    GameState.player = Handle<CFaify>(ObjectList::Add(std::make_unique<CFaify>()));
  }
  void MakePlayerInvulnerable() {
    GameState.player->health = GameState.player->maxHealth = 1000000000;
  }
  // Enemies admitted and first updated in the frame just run.
  std::vector<const CEnemy*> NewEnemies() const {
    std::vector<const CEnemy*> found;
    for (const auto& o : ObjectList::Objects()) {
      const auto* e = dynamic_cast<const CEnemy*>(o.get());
      if (e && o->age == 1 && !dynamic_cast<const CBoss*>(o.get())) found.push_back(e);
    }
    return found;
  }
  TempWorkDir dir;
  std::vector<std::string> boxes;
};

TEST_F(StageTest, TimelineSendsEnemiesTheBossAndTheMusicOnSchedule) {
  MakePlayerInvulnerable();
  std::set<int> spawnFrames;
  int bossFrame = -1;
  std::vector<std::pair<int, std::string>> music;
  for (int t = 0; t <= 2800; ++t) {
    ASSERT_EQ(GameState.stageTimer, t);
    const std::size_t boxesBefore = boxes.size();
    UpdateStage();
    if (boxes.size() > boxesBefore) music.emplace_back(t, boxes.back());
    for (const CEnemy* e : NewEnemies()) {
      spawnFrames.insert(t);
      // Every enemy enters at the right edge, at a whole height in 100..499.
      const double spawnX = e->x - e->vx, spawnY = e->y - e->vy;
      EXPECT_DOUBLE_EQ(spawnX, 800.0);
      EXPECT_GE(spawnY, 100.0);
      EXPECT_LE(spawnY, 499.0);
    }
    for (const auto& o : ObjectList::Objects())
      if (dynamic_cast<const CBoss*>(o.get()) && o->age == 1) bossFrame = t;
  }
  std::set<int> expected;
  for (int t = 1; t <= 2381; t += 20) expected.insert(t);
  for (int t : {2431, 2521, 2611, 2701, 2791}) expected.insert(t);
  EXPECT_EQ(spawnFrames, expected);
  EXPECT_EQ(bossFrame, 2700);
  ASSERT_EQ(music.size(), 2u);
  EXPECT_EQ(music[0].first, 30);
  EXPECT_NE(music[0].second.find("green01"), std::string::npos);
  EXPECT_EQ(music[1].first, 2700);
  EXPECT_NE(music[1].second.find("boss01"), std::string::npos);
}

TEST_F(StageTest, DefeatRestartsTheRunNinetyFramesLaterAndSavesTheLevel) {
  GameState.level = 4;
  const int defeatFrame = 31;  // so the restart frame, 121, is also a spawn frame
  for (int t = 0; t <= defeatFrame; ++t) {
    MakePlayerInvulnerable();
    UpdateStage();
  }
  const Handle<CFaify> defeated = GameState.player;
  const double fellX = defeated->x;
  defeated->Banish();  // as if killed in this frame's collision pass
  for (int t = defeatFrame + 1; t < defeatFrame + 90; ++t) {
    UpdateStage();
    ASSERT_EQ(GameState.scene, Scene::Stage) << "frame " << t;
    EXPECT_EQ(GameState.gameOverTimer, t - defeatFrame) << "frame " << t;
  }
  EXPECT_FALSE(std::filesystem::exists("save/level.dat"));
  UpdateStage();  // frame 121: the restart
  EXPECT_EQ(GameState.scene, Scene::Title);
  EXPECT_EQ(GameState.gameOverTimer, 0);
  EXPECT_EQ(GameState.stageTimer, 0);
  EXPECT_EQ(GameState.level, 4);
  EXPECT_NE(GameState.player, defeated);
  // The defeated dragon is gone, and where it fell is still readable for whoever kept it.
  EXPECT_EQ(defeated.Get(), nullptr);
  ASSERT_NE(defeated.Last(), nullptr);
  EXPECT_EQ(defeated.Last()->x, fellX);
  std::ifstream save("save/level.dat");
  std::string line;
  std::getline(save, line);
  EXPECT_EQ(line, "4");
  // Only the new dragon and the enemy spawned before the clear are left, both admitted.
  const auto& objects = ObjectList::Objects();
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_NE(dynamic_cast<const CEnemy*>(objects[0].get()), nullptr);
  EXPECT_EQ(objects[1].get(), GameState.player.Get()) << "the new dragon was queued after the enemy";
  EXPECT_TRUE(ObjectList::Effects().empty());
  EXPECT_TRUE(CPopDamage::registry.empty());
}

// A stand-in object that paints one box on whatever it is drawn over.
class CPaintedBox : public CObject {
 public:
  CPaintedBox(int x1, int y1, int x2, int y2, int colour) : box_{x1, y1, x2, y2}, colour_(colour) {}
  void Draw() override { kit::DrawBox(box_[0], box_[1], box_[2], box_[3], colour_, true); }

 private:
  int box_[4];
  int colour_;
};

class StageDrawingTest : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    GameState = GameStateData{};
    GameState.scene = Scene::Stage;
    GameState.stageTimer = 100;  // between spawns, with no song to ask for
    UpperLayer = kit::MakeDrawTarget(GameState.screenWidth, GameState.screenHeight);
    LowerLayer = kit::MakeDrawTarget(GameState.screenWidth, GameState.screenHeight);
  }
  void TearDown() override {
    ObjectList::Clear();
    ObjectList::UpdateAll();
    ObjectList::Clear();
    ResetDrawing();
    GameState = GameStateData{};
    KitTest::TearDown();
  }
};

// A drawn frame is built back to front: the sky and its rows, then the
// objects, then the two layers (enemy shots below, the status display above).
TEST_F(StageDrawingTest, ObjectsCoverTheBackgroundAndTheLayersCoverTheObjects) {
  const int green = kit::MakeColour(0, 255, 0);
  ObjectList::Add(std::make_unique<CPaintedBox>(500, 300, 700, 340, green));
  // Blue in the lower layer, red in the upper one over part of it.
  kit::SelectDrawTarget(LowerLayer);
  kit::DrawBox(560, 300, 620, 340, kit::MakeColour(0, 0, 255), true);
  kit::SelectDrawTarget(UpperLayer);
  kit::DrawBox(600, 300, 660, 340, kit::MakeColour(255, 0, 0), true);
  kit::SelectBackBuffer();
  UpdateStage();
  EXPECT_EQ(picture::Pixel(400, 320), (picture::Rgb{0, 8, 68})) << "the sky";
  EXPECT_EQ(picture::Pixel(520, 320), (picture::Rgb{0, 255, 0})) << "the object over the sky";
  EXPECT_EQ(picture::Pixel(580, 320), (picture::Rgb{0, 0, 255})) << "the lower layer over the object";
  EXPECT_EQ(picture::Pixel(610, 320), (picture::Rgb{255, 0, 0})) << "the upper layer over the lower one";
  EXPECT_EQ(picture::Pixel(680, 320), (picture::Rgb{0, 255, 0})) << "the object where no layer is";
}

}  // namespace
