// Loads the game's own assets from ./res through the game's own loaders, as
// start-up does, and checks that everything the game looks up is there.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/error_report.h"
#include "audio/midi_device.h"
#include "audio/music_player.h"
#include "audio/sound_effects.h"
#include "gfx/draw.h"
#include "gfx/graphics_registry.h"
#include "kit/render/image.h"
#include "kit/platform/log.h"
#include "kit/platform/message_box.h"
#include "kit/sound/sound.h"
#include "kit/render/text.h"
#include "kit/test_support.h"
#include "shared/asset_names.h"
#include "support/kit_fixture.h"

namespace {

// Collects log lines and error boxes while the real loaders run, so a test can demand that loading
// was silent as well as successful.
class AssetsTest : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    kit::CaptureLogForTesting(true);
    kit::SetErrorBoxSinkForTesting(
        [this](const std::string&, const std::string& text) { boxes.push_back(text); });
    MusicPlayer::SetErrorReport(ReportError);
  }
  // The box sink captures this fixture, so it has to be taken out before the fixture is destroyed.
  // The hooks go in the reverse order of SetUp, with the base class last.
  void TearDown() override {
    MusicPlayer::SetErrorReport(nullptr);
    kit::SetErrorBoxSinkForTesting(nullptr);
    kit::CaptureLogForTesting(false);
    KitTest::TearDown();
  }
  std::vector<std::string> boxes;
};

TEST_F(AssetsTest, EveryImageTheGameLooksUpIsLoadedAtLeastAtItsSize) {
  GraphicsRegistry::LoadImages();
  GraphicsRegistry::LoadBackgrounds();
  // Cutting comes after loading because the pieces are taken from the loaded sheets.
  GraphicsRegistry::CutSheets();
  struct Sheet {
    const char* name;
    int width, height;
  };
  for (const Sheet& s : {Sheet{asset::kGaugeSheet, 96, 64}, Sheet{asset::kDragonSheet, 192, 32},
                         Sheet{asset::kBulletSheet, 64, 32}}) {
    int w = 0, h = 0;
    // Stops at a sheet that did not load, since its width and height would mean nothing. Larger
    // sheets pass; only a smaller one would leave cuts reaching outside the picture.
    ASSERT_EQ(kit::GetImageSize(GraphicsRegistry::Image(s.name), w, h), 0) << s.name;
    EXPECT_GE(w, s.width) << s.name;
    EXPECT_GE(h, s.height) << s.name;
  }
  for (const char* image : asset::kImages) {
    // A failed picture gives 0 and an unknown name can give -1, so only a number above 0 counts as
    // loaded.
    EXPECT_GT(GraphicsRegistry::Image(image), 0) << image;
  }
  for (const char* layer : asset::kBackgrounds) {
    EXPECT_GT(GraphicsRegistry::Background(layer), 0) << layer;
  }
}

TEST_F(AssetsTest, TheFontHasEveryCharacterTheGameDraws) {
  ASSERT_TRUE(LoadFonts());
  const int font = FontTable::Font(0);
  ASSERT_GT(font, 0);
  for (int index = 0; index < 4; ++index) EXPECT_GT(FontTable::Font(index), 0) << index;
  for (const char* text :
       {"Quillorb", "Press 'Z'!!", "Level -0123456789", "Z : Shot", "Z+X : Power Shot (Use Mana)",
        "C : Change Shot Type", "ショット", "ブレス", "ビーム", "Health : 100 / 100",
        "100 : Mana", "AA", "PAUSE"}) {
    EXPECT_TRUE(kit::FontHasGlyphs(font, text)) << text;
  }
  // Also shows that FontHasGlyphs can answer no, without which the checks above would prove
  // little.
  EXPECT_FALSE(kit::FontHasGlyphs(font, "漢")) << "the font is cut to what the game draws";
  EXPECT_TRUE(kit::CapturedLog().empty());
}

TEST_F(AssetsTest, SoundsAndBothSongsLoadAndPlayByName) {
  kit::OpenAudioDevice();
  ASSERT_EQ(MidiDevice::Instance().OpenDevice(), 0);
  MusicPlayer::LoadBgmList();
  MusicPlayer::LoadMeList();
  SoundEffects::Load();
  // The message is built only when the check fails, and then the log has a first line to show.
  EXPECT_TRUE(kit::CapturedLog().empty()) << kit::CapturedLog().front();
  for (const char* song : asset::kSongs) EXPECT_TRUE(MusicPlayer::PlayByName(song)) << song;
  MusicPlayer::Stop();
  // PlayByName reports an unknown song through an error box, so this has to come after both songs
  // were asked for.
  EXPECT_TRUE(boxes.empty());
  for (const char* name : asset::kSounds) {
    EXPECT_GT(SoundEffects::Sound(name), 0) << name;
    SoundEffects::Play(name, 400.0, 300.0, 1.0, 1.0, 0.0);
  }
  // One Update after the Play calls lets anything either step logs show up in the check below.
  SoundEffects::Update();
  EXPECT_TRUE(kit::CapturedLog().empty());
  // Reached even when checks above fail, because those after the device is opened are EXPECTs; an
  // ASSERT among them would skip the release.
  MidiDevice::Release();
}

}  // namespace
