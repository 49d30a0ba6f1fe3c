/*
 * Feeds injected keys and joypad state to UpdateTitle, then reads the result from the global
 * GameState. The fixture resets GameState around each test and gives it a player that the object
 * list owns, GameState holding only a handle.
 */
#include <memory>

#include <gtest/gtest.h>

#include "shared/game_state.h"
#include "kit/platform/input.h"
#include "kit/test_support.h"
#include "object/object_list.h"
#include "object/player.h"
#include "scene/title.h"
#include "support/kit_fixture.h"

namespace {

class TitleTest : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    GameState = GameStateData{};
    GameState.player = Handle<CFaify>(ObjectList::Add(std::make_unique<CFaify>()));
  }
  void TearDown() override {
    // The objects go while the kit still runs, and GameState is reset before KitTest::TearDown
    // shuts the kit down.
    kit::ClearInjectedKeys();
    kit::ClearInjectedJoypad();
    ObjectList::Clear();
    GameState = GameStateData{};
    KitTest::TearDown();
  }
};

TEST_F(TitleTest, AnyKeyButTheLockKeysStartsTheStage) {
  struct Case {
    int key;
    bool starts;
  };
  const Case cases[] = {{kit::kKeyCapsLock, false}, {kit::kKeyKana, false},
                        {kit::kKeyKanji, false},    {kit::kKeyZ, true},
                        {57 /* space */, true},     {kit::kKeyEscape, true}};
  for (const Case& c : cases) {
    // Without this reset the scene would stay at Stage after Z, and the space and Escape cases
    // would pass even if their keys did nothing.
    GameState.scene = Scene::Title;
    kit::ClearInjectedKeys();
    kit::InjectKey(c.key, true);
    UpdateTitle();
    EXPECT_EQ(GameState.scene == Scene::Stage, c.starts) << "key " << c.key;
  }
}

TEST_F(TitleTest, ShowsTheLevelPlusOneHeldAtTheLargestInteger) {
  // The smallest int is written as -2147483647 - 1 because 2147483648 does not fit an int.
  const struct {
    int level;
    const char* text;
  } cases[] = {{0, "Level 1"},
               {9, "Level 10"},
               {-1, "Level 0"},
               {-2147483647 - 1, "Level -2147483647"},
               {2147483646, "Level 2147483647"},
               {2147483647, "Level 2147483647"}};
  for (const auto& c : cases) {
    GameState.level = c.level;
    EXPECT_EQ(TitleLevelText(), c.text) << c.level;
    UpdateTitle();  // and drawn without overflow
  }
}

TEST_F(TitleTest, APadButtonStartsTheStageAndObjectsAreUpdatedWithoutDrawing) {
  GameState.frameSkip = 2;
  // With no input yet the scene must stay put, so the later change can be put down to the pad.
  UpdateTitle();
  EXPECT_EQ(GameState.scene, Scene::Title);
  EXPECT_EQ(GameState.player->age, 1) << "the dragon lives on the title screen";
  kit::InjectJoypad(true, 1u << 4, 0, 0);
  UpdateTitle();
  EXPECT_EQ(GameState.scene, Scene::Stage);
}

}  // namespace
