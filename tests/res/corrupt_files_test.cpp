// A broken file in res/ or save/, one at a time, in a scratch copy of both:
// the game starts as it always does, plays a few hundred frames of its own
// main-loop pass (the stage, enemies, hits, both songs asked for, the boss)
// and shuts down. Each case passes when nothing crashes or hangs (a watchdog
// ends a hung case) and the game treats the file as one that cannot be loaded.
// Each case runs in its own process, since the registries live for the process.
#include <algorithm>
#include <cstdint>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/application.h"
#include "shared/game_state.h"
#include "app/save_file.h"
#include "audio/audio_test_support.h"
#include "gfx/picture_support.h"
#include "audio/music_player.h"
#include "audio/sound_effects.h"
#include "gfx/draw.h"
#include "gfx/graphics_registry.h"
#include "kit/platform/input.h"
#include "kit/platform/log.h"
#include "kit/platform/message_box.h"
#include "kit/kit.h"
#include "kit/test_support.h"
#include "support/temp_dir.h"
#include "support/watchdog.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSource = fs::path(QUILLORB_SOURCE_DIR) / "res";

enum class Breakage {
  Empty, Truncated, WrongType, RandomBytes, HugePng, Pipe, Device, Directory,
  // Files that are whole but ask for too much: 8192 pixels wide, a WAV of
  // a day at 1000 Hz, one at 1 Hz, an hour of music effect, a list naming one
  // effect 10,000 times, two links back to their own folder.
  WidePng, SlowWav, OneHertzWav, HourOgg, ManyLines, SelfLinks
};

const char* Name(Breakage how) {
  switch (how) {
    case Breakage::Empty: return "Empty";
    case Breakage::Truncated: return "Truncated";
    case Breakage::WrongType: return "WrongType";
    case Breakage::RandomBytes: return "RandomBytes";
    case Breakage::HugePng: return "HugePng";
    case Breakage::Pipe: return "Pipe";
    case Breakage::Device: return "Device";
    case Breakage::Directory: return "Directory";
    case Breakage::WidePng: return "WidePng";
    case Breakage::SlowWav: return "SlowWav";
    case Breakage::OneHertzWav: return "OneHertzWav";
    case Breakage::HourOgg: return "HourOgg";
    case Breakage::ManyLines: return "ManyLines";
    case Breakage::SelfLinks: return "SelfLinks";
  }
  return "?";
}

struct Case {
  const char* file;  // relative to the working directory
  Breakage how;
};

// Every file kind the game loads, each broken every way. Broken songs
// (res/bgm/*.mid) have tests of their own beside the MIDI reader's:
// tests/kit/midi_file_test.cpp and midi_damaged_song_test.cpp.
constexpr Breakage kEveryWay[] = {Breakage::Empty,       Breakage::Truncated, Breakage::WrongType,
                                  Breakage::RandomBytes, Breakage::Pipe,      Breakage::Device,
                                  Breakage::Directory};
constexpr const char* kFiles[] = {"res/gui/dragon01.png", "res/font/sorafude-P.ttf",
                                  "res/se/ballhit.wav",   "res/me/jingle01.ogg",
                                  "res/bgm/list.ini",     "res/me/list.ini",
                                  "save/level.dat"};

// Names the case in test listings and failures.
void PrintTo(const Case& c, std::ostream* out) { *out << c.file << " " << Name(c.how); }

std::vector<Case> AllCases() {
  std::vector<Case> cases;
  for (const char* file : kFiles)
    for (Breakage how : kEveryWay) cases.push_back({file, how});
  cases.push_back({"res/gui/dragon01.png", Breakage::HugePng});
  cases.push_back({"res/bg/cloud01.png", Breakage::HugePng});
  cases.push_back({"res/bg/cloud01.png", Breakage::Pipe});
  cases.push_back({"res/gui/dragon01.png", Breakage::WidePng});
  cases.push_back({"res/se/ballhit.wav", Breakage::SlowWav});
  cases.push_back({"res/se/ballhit.wav", Breakage::OneHertzWav});
  cases.push_back({"res/me/jingle01.ogg", Breakage::HourOgg});
  cases.push_back({"res/me/list.ini", Breakage::ManyLines});
  cases.push_back({"res/gui/a.png", Breakage::SelfLinks});
  cases.push_back({"res/se/a.wav", Breakage::SelfLinks});
  return cases;
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A real PNG header announcing 100000 x 100000 pixels, then the rest of a real PNG.
std::string HugePng() {
  std::string png = ReadBytes(kSource / "gui/gauge.png");
  const char dims[8] = {0, 1, static_cast<char>(0x86), static_cast<char>(0xA0),
                        0, 1, static_cast<char>(0x86), static_cast<char>(0xA0)};
  png.replace(16, 8, dims, 8);
  return png;
}

void Break(const fs::path& path, Breakage how) {
  const std::string good = fs::is_regular_file(path) ? ReadBytes(path) : std::string();
  fs::remove(path);
  switch (how) {
    case Breakage::Empty: WriteBytes(path, ""); break;
    case Breakage::Truncated: WriteBytes(path, good.substr(0, good.size() / 2)); break;
    case Breakage::WrongType: {
      // A picture where anything else belongs, a sound where a picture belongs.
      const bool picture = path.extension() == ".png";
      WriteBytes(path, ReadBytes(kSource / (picture ? "se/ballhit.wav" : "gui/gauge.png")));
      break;
    }
    case Breakage::RandomBytes: {
      std::mt19937 random(static_cast<unsigned>(good.size()));
      std::string bytes(4096, '\0');
      for (char& c : bytes) c = static_cast<char>(random());
      bytes[0] = '#';  // no number can start it, so the save is plainly unreadable
      WriteBytes(path, bytes);
      break;
    }
    case Breakage::HugePng: WriteBytes(path, HugePng()); break;
    case Breakage::Pipe: ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); break;
    case Breakage::Device: fs::create_symlink("/dev/zero", path); break;
    case Breakage::Directory: fs::create_directory(path); break;
    case Breakage::WidePng: picture::WriteSolidPng(path, 8192, 2); break;  // whole, and small
    case Breakage::SlowWav:
      WriteBytes(path, audio_test::WavHeader(1, 1, 1000, 8, 5965233) + std::string(5965233, '\x80'));
      break;
    case Breakage::OneHertzWav:
      WriteBytes(path, audio_test::WavHeader(1, 1, 1, 16, 2000) + std::string(2000, '\0'));
      break;
    case Breakage::HourOgg: WriteBytes(path, audio_test::OggEndingAt(22050ull * 3600)); break;
    case Breakage::ManyLines: {
      std::string list;
      for (int line = 0; line < 10000; ++line) list += std::to_string(1 + line % 255) + "\tjingle01\r\n";
      WriteBytes(path, list);
      break;
    }
    case Breakage::SelfLinks:
      fs::create_directory_symlink(".", path);
      fs::create_directory_symlink(".", path.parent_path() / ("b" + path.extension().string()));
      break;
  }
}

bool Logged(const std::string& line) {
  const auto& log = kit::CapturedLog();
  return std::find(log.begin(), log.end(), line) != log.end();
}

// Whether an error box reported the message (the report adds its own heading).
bool Reported(const std::vector<std::string>& boxes, const std::string& message) {
  return std::any_of(boxes.begin(), boxes.end(),
                     [&](const std::string& box) { return box.find(message) != std::string::npos; });
}

class CorruptFileTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    fs::copy(kSource, scratch.path() / "res", fs::copy_options::recursive);
    fs::create_directory("save");
    WriteBytes("save/level.dat", "3\n");
    Break(GetParam().file, GetParam().how);
    kit::CaptureLogForTesting(true);
    kit::SetErrorBoxSinkForTesting(
        [this](const std::string&, const std::string& text) { boxes.push_back(text); });
  }
  void TearDown() override {
    kit::SetErrorBoxSinkForTesting(nullptr);
    kit::CaptureLogForTesting(false);
  }

  // Start-up and 300 passes with the shot held (the stage starts at once),
  // jumping to just before the boss half-way.
  void PlayTheGame() {
    ASSERT_EQ(StartKitAndDevices(), 0);
    kit::ForceWindowActive(1);
    GameState.frameCount = 0;
    InitGame();
    levelAtStart = GameState.level;
    LoopOptions loop;
    loop.pace = false;
    for (int frame = 0; frame < 300; ++frame) {
      kit::ClearInjectedKeys();
      kit::InjectKey(kit::kKeyZ, true);
      kit::InjectKey(frame / 40 % 2 ? kit::kKeyUp : kit::kKeyDown, true);
      loop.draw = frame % 10 == 0;
      ASSERT_TRUE(MainLoopPass(loop)) << "frame " << frame;
      if (frame == 150) GameState.stageTimer = 2690;
    }
    EXPECT_GE(GameState.stageTimer, 2700) << "the boss has come";
    kit::ClearInjectedKeys();
  }

  TempWorkDir scratch;
  std::vector<std::string> boxes;
  int levelAtStart = -1;
};

// A damaged file may still load (half a sound is a shorter sound); a file that
// cannot be loaded must be treated as the game treats a missing one. Checked
// while the game still runs, and for the save after its shutdown.
void ExpectCannotBeLoaded(const Case& c, const std::vector<std::string>& boxes, int levelAtStart) {
  const std::string file = c.file;
  const bool mayStillLoad = c.how == Breakage::Truncated;
  const std::string songMissing = "BGM Name: 「green01」 はリスト上に存在しない!!";
  const std::string bossSongMissing = "BGM Name: 「boss01」 はリスト上に存在しない!!";
  for (const std::string& box : boxes) {
    EXPECT_TRUE(file == "res/bgm/list.ini" && (Reported({box}, songMissing) ||
                                               Reported({box}, bossSongMissing)))
        << "unexpected error box: " << box;
  }
  if (file == "res/gui/dragon01.png") {
    EXPECT_EQ(GraphicsRegistry::Image("dragon01"), 0) << "a picture that fails is not entered";
    EXPECT_EQ(GraphicsRegistry::Image("dragon01_fly1"), -1);
    EXPECT_GT(GraphicsRegistry::Image("gauge"), 0) << "the other pictures still load";
  } else if (file == "res/bg/cloud01.png") {
    EXPECT_EQ(GraphicsRegistry::Background("cloud01"), 0);
    EXPECT_GT(GraphicsRegistry::Background("surface01"), 0);
  } else if (file == "res/font/sorafude-P.ttf") {
    const bool failed = FontTable::Font(0) <= 0;
    EXPECT_TRUE(failed || mayStillLoad);
    EXPECT_EQ(Logged("フォント読み込み失敗"), failed);
  } else if (file == "res/se/ballhit.wav") {
    // A folder named like a sound is searched, not loaded: the name never comes up.
    const int sound = SoundEffects::Sound("ballhit");
    const bool failed = sound == -1 || (c.how == Breakage::Directory && sound == 0);
    EXPECT_TRUE(failed || mayStillLoad);
    EXPECT_EQ(Logged("▽OOPS▽ SE: ballhit を読み込めない！\n"), sound == -1);
    EXPECT_GT(SoundEffects::Sound("charbanish"), 0);
  } else if (file == "res/me/jingle01.ogg") {
    const bool failed = MusicPlayer::MeSound(1) == -1;
    EXPECT_TRUE(failed || mayStillLoad);
    EXPECT_EQ(Logged("▽OOPS▽ ME: ./res/me/jingle01.ogg を読み込めない！\n"), failed);
  } else if (file == "res/bgm/list.ini") {
    // Without its list no song is known; asking for one reports it and the game goes on.
    if (!mayStillLoad) {
      EXPECT_FALSE(MusicPlayer::BgmId("green01").has_value());
      EXPECT_TRUE(Reported(boxes, songMissing));
      EXPECT_TRUE(Reported(boxes, bossSongMissing));
    }
  } else if (file == "res/gui/a.png" || file == "res/se/a.wav") {
    // Links back to their own folder are not followed: everything else loads.
    EXPECT_GT(GraphicsRegistry::Image("dragon01"), 0);
    EXPECT_GT(GraphicsRegistry::Image("gauge"), 0);
    EXPECT_GT(SoundEffects::Sound("ballhit"), 0);
    EXPECT_EQ(SoundEffects::Sound("a"), 0);
    EXPECT_EQ(GraphicsRegistry::Image("a"), 0);
  } else if (file == "res/me/list.ini" && c.how == Breakage::ManyLines) {
    for (int id = 1; id < 256; ++id) EXPECT_GT(MusicPlayer::MeSound(id), 0) << id;
  } else if (file == "res/me/list.ini") {
    if (!mayStillLoad) {
      EXPECT_EQ(MusicPlayer::MeSound(1), -1);
    }
  } else if (file == "save/level.dat") {
    EXPECT_EQ(levelAtStart, mayStillLoad ? 3 : 0) << "an unreadable save starts at level 0";
  } else {
    ADD_FAILURE() << "no expectation for " << file;
  }
}

TEST_P(CorruptFileTest, TheGameRunsOnAndSkipsWhatCannotBeLoaded) {
  const Watchdog watchdog(120, (std::string(GetParam().file) + " " + Name(GetParam().how)).c_str());
  PlayTheGame();
  ExpectCannotBeLoaded(GetParam(), boxes, levelAtStart);
  ShutdownGame();
  if (std::string(GetParam().file) == "save/level.dat") {
    const Breakage how = GetParam().how;
    if (how == Breakage::Pipe || how == Breakage::Device || how == Breakage::Directory) {
      EXPECT_FALSE(fs::is_regular_file("save/level.dat")) << "a special file is never replaced";
    } else {
      EXPECT_EQ(ReadBytes("save/level.dat"), std::to_string(levelAtStart) + "\n");
    }
  }
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  std::string name = info.param.file;
  if (name.rfind("res/", 0) == 0) name.erase(0, 4);
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name + "_" + Name(info.param.how);
}

INSTANTIATE_TEST_SUITE_P(EveryLoader, CorruptFileTest, ::testing::ValuesIn(AllCases()), CaseName);

}  // namespace
