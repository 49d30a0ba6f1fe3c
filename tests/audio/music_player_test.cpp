/*
 * Checks song registration, play requests, error boxes, the volume fade and the music effects,
 * comparing MusicPlayer's answers with what the kit says is playing. A test writes a list and its
 * songs into a scratch directory, loads the list and then plays by name or id. The fixture needs
 * the kit's audio up before it hooks the error report and opens the MIDI device, and it lets go of
 * both before the base class tears down.
 */
#include "audio/music_player.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/error_report.h"
#include "audio/audio_test_support.h"
#include "audio/midi_device.h"
#include "kit/sound/midi.h"
#include "kit/sound/sound.h"
#include "kit/kit.h"
#include "kit/test_support.h"

namespace {

using audio_test::MakeMidi;
using audio_test::ScratchDir;
using audio_test::WriteFile;

class MusicPlayerTest : public audio_test::AudioTest {
 protected:
  void SetUp() override {
    AudioTest::SetUp();
    // Carries the player's errors to the box sink that AudioTest::SetUp installed, so a failed
    // request shows up in errorBoxes.
    MusicPlayer::SetErrorReport(ReportError);
    ASSERT_EQ(MidiDevice::Instance().OpenDevice(), 0);
  }
  void TearDown() override {
    MusicPlayer::SetErrorReport(nullptr);
    MidiDevice::Instance().CloseDevice();
    MidiDevice::Release();
    AudioTest::TearDown();
  }

  // A BGM list with a song of each kind, and the songs it names.
  void MakeBgm() {
    // The list mixes good lines with a repeated name, ids outside 0 to 255, a line without digits
    // (id 0), a missing and a broken file, and a line with one field. The name under id 9 is
    // Shift-JIS; its file is written below under the same name in UTF-8.
    WriteFile("res/bgm/list.ini",
              "1\tgreen01\r\n"
              "2\tboss01\tthird field\r\n"
              "abc\tzero\r\n"
              "5\tgreen01\r\n"
              "300\tbig\r\n"
              "-1\tnegative\r\n"
              "7\tmissing\r\n"
              "8\tbroken\r\n"
              "9\t\x82\xa0\r\n"
              "10\tsilent\r\n"
              "just one field\r\n");
    // big and negative get sound files too, so only their ids can keep them out.
    for (const char* name : {"green01", "boss01", "zero", "big", "negative", "\xe3\x81\x82"}) {
      WriteFile(std::string("res/bgm/") + name + ".mid", MakeMidi());
    }
    WriteFile("res/bgm/broken.mid", "MThd");
    WriteFile("res/bgm/silent.mid", MakeMidi(0));  // whole, but sounds no note
    ASSERT_TRUE(MusicPlayer::LoadBgmList());
  }

  // Matches a whole log entry, so the text must include its closing newline.
  bool Logged(const std::string& line) const {
    const auto& log = kit::CapturedLog();
    return std::find(log.begin(), log.end(), line) != log.end();
  }

  // Built before SetUp, so the relative res/ paths in the tests land in a fresh directory.
  ScratchDir dir;
};

TEST_F(MusicPlayerTest, RegistersEverySongItsListNames) {
  MakeBgm();
  struct Case {
    const char* name;
    int id;
    bool registered;
  };
  for (const Case& c : {Case{"green01", 1, true}, Case{"boss01", 2, true}, Case{"zero", 0, true},
                        Case{"missing", 7, false}, Case{"broken", 8, false},
                        Case{"\xe3\x81\x82", 9, true}, Case{"silent", 10, true}}) {
    // Having an id and being registered are separate: missing and broken keep ids 7 and 8 though
    // their files did not load. That is why playing missing later reports an id and not a name.
    ASSERT_EQ(MusicPlayer::BgmId(c.name), c.id) << c.name;
    EXPECT_EQ(MusicPlayer::IsBgmRegistered(c.id), c.registered) << c.name;
  }
  // A name listed twice keeps its first id, yet both songs are registered.
  EXPECT_TRUE(MusicPlayer::IsBgmRegistered(5));
  EXPECT_FALSE(MusicPlayer::BgmId("big"));
  EXPECT_FALSE(MusicPlayer::BgmId("negative"));
  // Text after the second TAB is ignored, so it never becomes a song name.
  EXPECT_FALSE(MusicPlayer::BgmId("third field"));
  EXPECT_TRUE(Logged("▽OOPS▽ BGM: ./res/bgm/missing.mid は結局読み込めなかった！\n"));
  EXPECT_TRUE(Logged("▽OOPS▽ BGM: ./res/bgm/broken.mid は結局読み込めなかった！\n"));
  EXPECT_TRUE(Logged("▽OOPS▽ BGM: 「big」 のID 300 は 0～255 の範囲外！\n"));
  EXPECT_TRUE(Logged("▽OOPS▽ BGM: 「negative」 のID -1 は 0～255 の範囲外！\n"));
  EXPECT_TRUE(errorBoxes.empty());
}

TEST_F(MusicPlayerTest, AMissingOrBinaryListRegistersNothingAndReportsNothing) {
  // No list exists yet, and loading still has to return true.
  ASSERT_TRUE(MusicPlayer::LoadBgmList());
  ASSERT_TRUE(MusicPlayer::LoadMeList());
  std::mt19937 random(3);
  std::string noise(20000, '\0');
  for (char& b : noise) b = static_cast<char>(random() & 0xFF);
  WriteFile("res/bgm/list.ini", noise);
  WriteFile("res/me/list.ini", noise);
  ASSERT_TRUE(MusicPlayer::LoadBgmList());
  ASSERT_TRUE(MusicPlayer::LoadMeList());
  EXPECT_TRUE(errorBoxes.empty());
  // The lack of songs is reported only when one is asked for, hence the first box here.
  EXPECT_FALSE(MusicPlayer::PlayByName("green01"));
  EXPECT_EQ(errorBoxes.size(), 1u);
}

TEST_F(MusicPlayerTest, PlayingTheCurrentSongDoesNotRestartIt) {
  MakeBgm();
  EXPECT_TRUE(MusicPlayer::PlayByName("green01"));
  EXPECT_EQ(kit::PlayingMidiId(), 1);
  EXPECT_TRUE(MusicPlayer::PlayByName("green01"));
  EXPECT_TRUE(MusicPlayer::PlayById(1));
  // Three requests for the same song, by name and by id, make one start.
  EXPECT_EQ(kit::MidiStartCountForTesting(), 1);
  MusicPlayer::Stop();
  EXPECT_EQ(kit::PlayingMidiId(), -1);
  // Stop also forgets the current song; if it did not, the next request for green01 would count as
  // already playing and start nothing.
  EXPECT_EQ(MusicPlayer::CurrentBgm(), -1);
  EXPECT_TRUE(MusicPlayer::PlayByName("green01"));
  EXPECT_EQ(kit::MidiStartCountForTesting(), 2);
  EXPECT_TRUE(MusicPlayer::PlayByName("boss01"));
  EXPECT_EQ(kit::PlayingMidiId(), 2);
  EXPECT_TRUE(MusicPlayer::PlayByName("silent"));  // plays, as silence
  EXPECT_EQ(kit::PlayingMidiId(), 10);
  EXPECT_TRUE(MusicPlayer::PlayByName(""));  // an empty name stops the music
  EXPECT_EQ(kit::PlayingMidiId(), -1);
  EXPECT_TRUE(errorBoxes.empty());
}

TEST_F(MusicPlayerTest, ASongListedUnderIdZeroStartsFromSilence) {
  MakeBgm();
  // Nothing playing is -1, not 0. If 0 meant silence, this request would look like the current
  // song and be skipped.
  EXPECT_TRUE(MusicPlayer::PlayByName("zero"));
  EXPECT_EQ(kit::PlayingMidiId(), 0);
  EXPECT_EQ(MusicPlayer::CurrentBgm(), 0);
}

TEST_F(MusicPlayerTest, UnknownNamesAndIdsAreReportedOncePerRequest) {
  MakeBgm();
  // A song is playing first, so the checks at the end can show that refused requests neither stop
  // nor restart it.
  ASSERT_TRUE(MusicPlayer::PlayByName("boss01"));
  struct Case {
    bool byName;
    std::string name;
    int id;
    std::string box;
  };
  // big gets the name error although its line is in the list, because its id of 300 kept the name
  // from being registered.
  const std::vector<Case> cases = {
      {true, "nothing", 0, "★実行エラー★\n BGM Name: 「nothing」 はリスト上に存在しない!!"},
      {true, "big", 0, "★実行エラー★\n BGM Name: 「big」 はリスト上に存在しない!!"},
      {false, "", 3, "★実行エラー★\n BGM ID: 「3」 はリスト上に存在しない！"},
      {false, "", 300, "★実行エラー★\n BGM ID: 「300」 はリスト上に存在しない！"},
      {false, "", -1, "★実行エラー★\n BGM ID: 「-1」 はリスト上に存在しない！"},
      // Listed, but its file was refused: the id error.
      {true, "missing", 0, "★実行エラー★\n BGM ID: 「7」 はリスト上に存在しない！"},
  };
  for (const Case& c : cases) {
    // Asking twice, with the boxes cleared before each request, shows that a repeated error is
    // neither swallowed nor doubled.
    for (int request = 1; request <= 2; ++request) {
      errorBoxes.clear();
      EXPECT_FALSE(c.byName ? MusicPlayer::PlayByName(c.name) : MusicPlayer::PlayById(c.id));
      EXPECT_EQ(errorBoxes, std::vector<std::string>{c.box});
    }
  }
  // The song that played goes on.
  EXPECT_EQ(kit::PlayingMidiId(), 2);
  EXPECT_EQ(MusicPlayer::CurrentBgm(), 2);
  EXPECT_EQ(kit::MidiStartCountForTesting(), 1);
}

TEST_F(MusicPlayerTest, WithoutASoundFontTheListedSongsPlaySilentWithoutAnErrorBox) {
  setenv("QUILLORB_SOUNDFONT", "/nonexistent/gm.sf2", 1);
  kit::SetSoundFontPathForTesting("");
  // Capture starts before the list is loaded, so the message is caught whether loading or playing
  // prints it.
  testing::internal::CaptureStderr();
  MakeBgm();
  EXPECT_TRUE(MusicPlayer::PlayByName("green01"));
  EXPECT_TRUE(MusicPlayer::PlayByName("boss01"));
  const std::string said = testing::internal::GetCapturedStderr();
  unsetenv("QUILLORB_SOUNDFONT");
  EXPECT_TRUE(errorBoxes.empty());
  EXPECT_EQ(kit::PlayingMidiId(), 2);
  // One line about the font, though two songs started (the kit's log, on in
  // tests, says the rest).
  const std::string line = "quillorb: no General MIDI sound font found";
  EXPECT_NE(said.find(line), std::string::npos) << said;
  // The first and last match being at the same place means the line was printed exactly once.
  EXPECT_EQ(said.find(line), said.rfind(line)) << said;
  // A song that really is not listed is still reported.
  EXPECT_FALSE(MusicPlayer::PlayByName("nothing"));
  EXPECT_EQ(errorBoxes.size(), 1u);
}

TEST_F(MusicPlayerTest, TheVolumeSinksWithoutFocusAndComesBack) {
  // The volume falls 80 in 60 frames, 4/3 a frame, rounded down: from -13, -14.33 gives -15,
  // -15.67 gives -16 and -17 stays. Frame 60 reaches -93, the next goes past it to -95, and then
  // it rests at -93.
  const std::vector<int> away = {-15, -16, -17, -19, -20, -21, -23, -24, -25, -27, -28, -29, -31,
                                 -32, -33, -35, -36, -37, -39, -40, -41, -43, -44, -45, -47, -48,
                                 -49, -51, -52, -53, -55, -56, -57, -59, -60, -61, -63, -64, -65,
                                 -67, -68, -69, -71, -72, -73, -75, -76, -77, -79, -80, -81, -83,
                                 -84, -85, -87, -88, -89, -91, -92, -93, -95, -93, -93, -93};
  // The same step upward: -91.67 gives -92 and -90.33 gives -91. Frame 60 lands on -13 and the
  // volume stays there, with no overshoot this time.
  const std::vector<int> back = {-92, -91, -89, -88, -87, -85, -84, -83, -81, -80, -79, -77, -76,
                                 -75, -73, -72, -71, -69, -68, -67, -65, -64, -63, -61, -60, -59,
                                 -57, -56, -55, -53, -52, -51, -49, -48, -47, -45, -44, -43, -41,
                                 -40, -39, -37, -36, -35, -33, -32, -31, -29, -28, -27, -25, -24,
                                 -23, -21, -20, -19, -17, -16, -15, -13, -13, -13};
  // Reads the volume after each Update, so entry i is the level after i + 1 frames.
  auto run = [](int frames) {
    std::vector<int> sent;
    for (int i = 0; i < frames; ++i) {
      MusicPlayer::Update();
      sent.push_back(kit::MidiMasterVolume());
    }
    return sent;
  };
  EXPECT_EQ(run(2), (std::vector<int>{-13, -13}));
  kit::ForceWindowActive(0);
  EXPECT_EQ(run(static_cast<int>(away.size())), away);
  kit::ForceWindowActive(1);
  EXPECT_EQ(run(static_cast<int>(back.size())), back);
}

TEST_F(MusicPlayerTest, LoadsTheMusicEffectsAsSounds) {
  WriteFile("res/me/list.ini", "1\tjingle01\r\n2\tnone\r\n3\tbroken\r\n1\tagain\r\n");
  // Both files listed under id 1 are copies of one tone, so the replacement shows in the live
  // sound count and not in the frequency.
  std::filesystem::copy_file(audio_test::FixturePath("tone22050.ogg"), "res/me/jingle01.ogg");
  std::filesystem::copy_file(audio_test::FixturePath("tone22050.ogg"), "res/me/again.ogg");
  WriteFile("res/me/broken.ogg", "OggS but nothing after");
  ASSERT_TRUE(MusicPlayer::LoadMeList());
  EXPECT_NE(MusicPlayer::MeSound(1), -1);
  EXPECT_EQ(kit::SoundFrequency(MusicPlayer::MeSound(1)), 22050);
  EXPECT_EQ(MusicPlayer::MeSound(2), -1);
  EXPECT_EQ(MusicPlayer::MeSound(3), -1);
  // An id beyond the range answers -1, just like one whose file failed to load.
  EXPECT_EQ(MusicPlayer::MeSound(300), -1);
  EXPECT_EQ(kit::LiveSoundCount(), 1);  // the later line under id 1 replaced the first sound
  EXPECT_TRUE(Logged("▽OOPS▽ ME: ./res/me/none.ogg を読み込めない！\n"));
  EXPECT_TRUE(Logged("▽OOPS▽ ME: ./res/me/broken.ogg を読み込めない！\n"));
  EXPECT_EQ(kit::SoundCreationMode(), 0);
}

}  // namespace
