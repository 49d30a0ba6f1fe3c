/*
 * Drives the kit's MIDI calls end to end: a file is registered under an id, that id is played,
 * paused or stopped, and the outcome is read from the playing id, the start count or a block of
 * samples rendered by hand. The fixture opens the MIDI device before each test body, and the songs
 * are written into a scratch folder. A group of tests steers which sound font is found, when it is
 * read and what is said if it fails. The last ones cover the font's background reader: a song
 * started early, a read called off, and a forked child's exit.
 */
#include "kit/sound/midi.h"

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "audio/audio_test_support.h"
#include "kit/test_support.h"
#include "kit/kit.h"

namespace {

using audio_test::MakeMidi;
using audio_test::MakeWav;
using audio_test::ScratchDir;
using audio_test::WriteFile;

class MidiTest : public audio_test::AudioTest {
 protected:
  // The base set-up runs first, and the MIDI device is opened on top of it. A failed ASSERT here
  // keeps the test body from running, so the tests can take an open device for granted.
  void SetUp() override {
    AudioTest::SetUp();
    ASSERT_EQ(kit::OpenMidiDevice(), 0);
  }
};

TEST_F(MidiTest, ASongPlaysLoopingUnderItsIdUntilStopped) {
  ScratchDir dir;
  WriteFile("song.mid", MakeMidi());
  ASSERT_EQ(kit::RegisterMidiFile("song.mid", 3), 0);
  EXPECT_EQ(kit::PlayingMidiId(), -1);
  kit::PlayMidi(3);
  EXPECT_EQ(kit::PlayingMidiId(), 3);
  // The count is of starts, not of songs registered: registering gave no start, playing gave one.
  EXPECT_EQ(kit::MidiStartCountForTesting(), 1);
  kit::PlayMidi(7);  // nothing registered there: the song goes on
  EXPECT_EQ(kit::PlayingMidiId(), 3);
  kit::StopMidi();
  EXPECT_EQ(kit::PlayingMidiId(), -1);
}

TEST_F(MidiTest, FilesThatAreNotWholeStandardMidiFilesAreRefused) {
  ScratchDir dir;
  const std::string midi = MakeMidi();
  std::string badFormat = midi;
  // Byte 9 is the low byte of the big-endian format word at bytes 8 and 9; the standard knows only
  // formats 0, 1 and 2.
  badFormat[9] = 7;
  std::string shortHeader = midi;
  // Byte 7 is the low byte of the header's length, which has to be at least 6: format, track count
  // and division take two bytes each.
  shortHeader[7] = 2;
  struct Case {
    const char* name;
    std::string bytes;
  };
  // The cuts follow the chunk layout. 14 bytes are the whole header chunk (4 name, 4 length, 6
  // data) with no track after it; 18 bytes add a track's name but not its length; three bytes off
  // the end leave a track shorter than it claims.
  const std::vector<Case> cases = {
      {"empty.mid", ""},
      {"magic_only.mid", "MThd"},
      {"header_only.mid", midi.substr(0, 14)},
      {"cut_track.mid", midi.substr(0, midi.size() - 3)},
      {"cut_track_header.mid", midi.substr(0, 18)},
      {"wave.mid", MakeWav(44100, 1, 100)},
      {"text.mid", "1\tgreen01\r\n"},
      {"format7.mid", badFormat},
      {"short_header.mid", shortHeader},
  };
  for (const auto& c : cases) {
    WriteFile(c.name, c.bytes);
    EXPECT_NE(kit::RegisterMidiFile(c.name, 1), 0) << c.name;
  }
  EXPECT_NE(kit::RegisterMidiFile("missing.mid", 1), 0);
  std::filesystem::create_directory("folder.mid");
  EXPECT_NE(kit::RegisterMidiFile("folder.mid", 1), 0);
  // Every refused file was offered under id 1, so playing 1 shows that no failed registration left
  // a song behind.
  kit::PlayMidi(1);
  EXPECT_EQ(kit::PlayingMidiId(), -1);
}

TEST_F(MidiTest, SongsWithBytesAfterTheLastChunkRegisterAndPlay) {
  ScratchDir dir;
  // The zero bytes are made by count, since a literal would end at the first one. The last tail
  // looks like one more track, but claims 4294967295 bytes and brings one.
  const std::vector<std::string> tails = {std::string(2, '\0'), "\r\n", "MTrk\xFF\xFF\xFF\xFF!"};
  for (std::size_t i = 0; i < tails.size(); ++i) {
    const std::string name = "tail" + std::to_string(i) + ".mid";
    WriteFile(name, MakeMidi() + tails[i]);
    EXPECT_EQ(kit::RegisterMidiFile(name, 1), 0) << name;
  }
  // Each file took over id 1 in turn, so the one played is the last, with the false track at its
  // end.
  kit::PlayMidi(1);
  EXPECT_EQ(kit::PlayingMidiId(), 1);
}

// A song that sounds no note is a song all the same: it plays, as silence.
TEST_F(MidiTest, SilentSongsRegisterAndPlayAsSilence) {
  ScratchDir dir;
  // One track: a note-on of velocity zero, then a controller a beat later.
  std::string controllers = MakeMidi(0).substr(0, 14) + "MTrk";
  // The length is passed because the very first byte is zero and would end a plain literal at
  // nothing: three events of four bytes make 12.
  const std::string events("\x00\x90\x3C\x00" "\x60\xB0\x07\x64" "\x00\xFF\x2F\x00", 12);
  // A chunk's length stands before its data, as four big-endian bytes, so it is added before the
  // events are.
  audio_test::PutBe(controllers, static_cast<std::uint32_t>(events.size()), 4);
  controllers += events;
  struct Case {
    const char* name;
    std::string bytes;
    bool sounds;
  };
  const std::vector<Case> cases = {
      {"empty.mid", MakeMidi(0), false},
      {"controllers.mid", controllers, false},
      {"notes.mid", MakeMidi(40), true},  // and heard where there is something to hear
  };
  // Frames are stereo: 4410 of them need 8820 samples, left and right in turn. The render call
  // counts frames, not samples.
  std::vector<std::int16_t> block(2 * 4410);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const int id = static_cast<int>(i) + 1;
    WriteFile(c.name, c.bytes);
    ASSERT_EQ(kit::RegisterMidiFile(c.name, id), 0) << c.name;
    // The song before is not stopped first, so from the second case on this also checks that a new
    // song takes over from a playing one.
    kit::PlayMidi(id);
    EXPECT_EQ(kit::PlayingMidiId(), id) << c.name;
    kit::RenderMidiForTesting(block.data(), 4410);
    const bool sounds = std::any_of(block.begin(), block.end(), [](std::int16_t s) { return s != 0; });
    EXPECT_EQ(sounds, c.sounds) << c.name;
  }
}

TEST(SoundFontSearch, LooksWhereTheEnvironmentSaysOrInTheUsualPlaces) {
  const std::vector<std::string> usual = {"/usr/share/sounds/sf2/TimGM6mb.sf2",
                                          "/usr/share/sounds/sf2/default-GM.sf2",
                                          "/usr/share/sounds/sf2/FluidR3_GM.sf2"};
  EXPECT_EQ(kit::SoundFontCandidates(nullptr), usual);
  EXPECT_EQ(kit::SoundFontCandidates(""), usual);
  // A path that is set replaces the usual places rather than going ahead of them.
  EXPECT_EQ(kit::SoundFontCandidates("/my/gm.sf2"), std::vector<std::string>{"/my/gm.sf2"});

  ScratchDir dir;
  WriteFile("b.sf2", "x");
  std::filesystem::create_directory("folder.sf2");
  struct Case {
    std::vector<std::string> candidates;
    std::string found;
  };
  // Candidates are tried in order. a.sf2 is never written, so the first case moves on to b.sf2; a
  // folder is not taken for a font, whatever its name. The one-letter content of b.sf2 shows that
  // the search does not look inside.
  for (const Case& c : {Case{{"a.sf2", "b.sf2"}, "b.sf2"}, Case{{"folder.sf2", "a.sf2"}, ""},
                        Case{{"b.sf2", "folder.sf2"}, "b.sf2"}, Case{{}, ""}}) {
    EXPECT_EQ(kit::FindSoundFont(c.candidates), c.found) << c.candidates.size();
  }
}

// QUILLORB_SOUNDFONT set for the test's length; the font is looked for again.
class ChosenSoundFont {
 public:
  // The variable is set before the path is reset, so that the new search already sees it.
  explicit ChosenSoundFont(const std::string& path) {
    setenv("QUILLORB_SOUNDFONT", path.c_str(), 1);
    kit::SetSoundFontPathForTesting("");
  }
  // Runs also when a failed ASSERT leaves the test early, so the next test does not inherit the
  // path.
  ~ChosenSoundFont() {
    unsetenv("QUILLORB_SOUNDFONT");
    kit::SetSoundFontPathForTesting("");
  }
};


TEST_F(MidiTest, WithoutASoundFontSongsRegisterAndPlaySilentWithOneLineSaid) {
  ScratchDir dir;
  WriteFile("song.mid", MakeMidi());
  ChosenSoundFont chosen("/nonexistent/gm.sf2");
  // The capture spans the early load, both registrations and the start, so the exact comparison
  // below also proves that the line comes only once.
  testing::internal::CaptureStderr();
  kit::BeginLoadingSoundFont();
  EXPECT_EQ(kit::RegisterMidiFile("song.mid", 1), 0);
  EXPECT_EQ(kit::RegisterMidiFile("song.mid", 2), 0);
  kit::PlayMidi(1);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(said,
            "quillorb: no General MIDI sound font found (looked for QUILLORB_SOUNDFONT=/nonexistent/gm.sf2); "
            "the music stays silent\n");
  EXPECT_EQ(kit::SoundFontPath(), "");
  EXPECT_EQ(kit::PlayingMidiId(), 1);
  // Filled with ones, so the zeros checked below must have been written by the render; a block
  // left untouched would fail.
  std::vector<std::int16_t> block(2 * 4410, 1);
  kit::RenderMidiForTesting(block.data(), 4410);
  EXPECT_TRUE(std::all_of(block.begin(), block.end(), [](std::int16_t s) { return s == 0; }));
}

TEST_F(MidiTest, ASoundFontThatWillNotLoadLeavesTheMusicSilentAndIsTriedOnce) {
  ScratchDir dir;
  WriteFile("song.mid", MakeMidi());
  WriteFile("damaged.sf2", "RIFF\x10\0\0\0sfbkLIST but not much more");
  const std::string font = (std::filesystem::current_path() / "damaged.sf2").string();
  // Both ways to the font are tried: read when the first song needs it, and read ahead on the
  // thread. Each pass makes its own ChosenSoundFont, which has the font looked for afresh, so each
  // pass gets its own line.
  for (bool early : {false, true}) {
    ChosenSoundFont chosen(font);
    testing::internal::CaptureStderr();
    if (early) kit::BeginLoadingSoundFont();  // read on its thread, as at start-up
    EXPECT_EQ(kit::RegisterMidiFile("song.mid", 1), 0) << early;
    // Nothing tells the test that the read has ended, so it pumps for the full 100 passes of 10
    // ms, about a second. Without early loading the loop is skipped.
    for (int pass = 0; early && pass < 100; ++pass) {
      kit::PumpEvents();  // takes the result on once the read is done
      kit::PauseForTesting(10);
    }
    EXPECT_EQ(kit::RegisterMidiFile("song.mid", 2), 0) << early;
    kit::PlayMidi(2);
    EXPECT_EQ(kit::PlayingMidiId(), 2);
    const std::string said = testing::internal::GetCapturedStderr();
    const std::string line = "quillorb: the sound font " + font +
                             " could not be loaded (damaged, or out of memory); the music stays silent\n";
    EXPECT_NE(said.find(line), std::string::npos) << said;
    // The first and the last match are at the same place only if there is just one; find alone
    // would also accept a repeated line.
    EXPECT_EQ(said.find(line), said.rfind(line)) << said;  // once, though two songs came
    kit::StopMidi();
  }
  kit::SetSoundFontPathForTesting("");
  // This needs that font installed on the machine, as it is the first of the usual places.
  EXPECT_EQ(kit::SoundFontPath(), "/usr/share/sounds/sf2/TimGM6mb.sf2");
  EXPECT_EQ(kit::RegisterMidiFile("song.mid", 1), 0);
}

TEST_F(MidiTest, ASecondSongUnderAnIdReplacesTheFirst) {
  ScratchDir dir;
  WriteFile("a.mid", MakeMidi(2));
  WriteFile("b.mid", MakeMidi(5));
  ASSERT_EQ(kit::RegisterMidiFile("a.mid", 1), 0);
  kit::PlayMidi(1);
  // Replacing does not carry the playing over: the id falls silent, and the new song needs a
  // PlayMidi of its own.
  ASSERT_EQ(kit::RegisterMidiFile("b.mid", 1), 0);
  EXPECT_EQ(kit::PlayingMidiId(), -1);  // the song it replaced has stopped
  kit::PlayMidi(1);
  EXPECT_EQ(kit::PlayingMidiId(), 1);
}

TEST_F(MidiTest, ClosingTwiceIsHarmlessAndForgetsTheSongs) {
  ScratchDir dir;
  WriteFile("song.mid", MakeMidi());
  ASSERT_EQ(kit::RegisterMidiFile("song.mid", 1), 0);
  kit::PlayMidi(1);
  kit::CloseMidiDevice();
  kit::CloseMidiDevice();
  EXPECT_EQ(kit::PlayingMidiId(), -1);
  // A closed device takes no songs, so OpenMidiDevice has to come before any further registration.
  EXPECT_NE(kit::RegisterMidiFile("song.mid", 1), 0);
  kit::PlayMidi(1);
  EXPECT_EQ(kit::PlayingMidiId(), -1);
}

TEST_F(MidiTest, APausedSongHoldsItsPlaceAndStopEndsIt) {
  ScratchDir dir;
  WriteFile("song.mid", MakeMidi(40));
  ASSERT_EQ(kit::RegisterMidiFile("song.mid", 1), 0);
  kit::PlayMidi(1);
  const int starts = kit::MidiStartCountForTesting();
  std::vector<std::int16_t> block(2 * 4410);
  auto loudest = [&] {
    int peak = 0;
    // Widened to int first, where the magnitude of -32768 fits; it would not in 16 bits.
    for (std::int16_t s : block) peak = std::max(peak, std::abs(int{s}));
    return peak;
  };
  kit::RenderMidiForTesting(block.data(), 4410);
  EXPECT_GT(loudest(), 0);
  kit::PauseMidi();
  EXPECT_TRUE(kit::IsMidiPaused());
  const auto held = kit::MidiPositionForTesting();
  kit::PauseForTesting(50);  // the device keeps asking for sound meanwhile
  kit::RenderMidiForTesting(block.data(), 4410);
  EXPECT_EQ(loudest(), 0);
  // Neither the device's own requests nor the block rendered by hand moved the song on while it
  // was held.
  EXPECT_EQ(kit::MidiPositionForTesting(), held);
  EXPECT_EQ(kit::PlayingMidiId(), 1);
  kit::ResumeMidi();
  kit::RenderMidiForTesting(block.data(), 4410);
  EXPECT_GT(loudest(), 0);
  // At least, not exactly: the device may draw frames from the same song between the resume and
  // this check. The 4410 rendered by hand are the least it can have moved.
  EXPECT_GE(kit::MidiPositionForTesting(), held + 4410);
  EXPECT_EQ(kit::MidiStartCountForTesting(), starts);  // resumed, not started again

  kit::PauseMidi();
  kit::StopMidi();
  EXPECT_EQ(kit::PlayingMidiId(), -1);
  EXPECT_FALSE(kit::IsMidiPaused());
  // The stop has dropped the held song, so there is nothing for a resume to bring back.
  kit::ResumeMidi();
  kit::RenderMidiForTesting(block.data(), 4410);
  EXPECT_EQ(loudest(), 0);
}

TEST_F(MidiTest, MasterVolumeIsClampedToSilenceAndFullLevel) {
  // The level runs from -127 up to 0, which is full: 5 comes back as 0 and -500 as -127, while
  // values in between are kept as set.
  for (auto [set, kept] : std::vector<std::pair<int, int>>{{-13, -13}, {-93, -93}, {5, 0}, {-500, -127}}) {
    kit::SetMidiMasterVolume(set);
    EXPECT_EQ(kit::MidiMasterVolume(), kept) << set;
  }
}

TEST(MidiDeviceTest, OpensTheAudioDeviceItselfWhenNobodyHas) {
  // The variable shares its name with the namespace, yet kit:: below still works, because a name
  // in front of :: is looked up only among namespaces and types.
  audio_test::KitSession kit;
  ASSERT_TRUE(kit.started());
  ASSERT_EQ(kit::OpenMidiDevice(), 0);
  EXPECT_TRUE(kit::IsAudioOpen());
  ScratchDir dir;
  WriteFile("song.mid", MakeMidi());
  EXPECT_EQ(kit::RegisterMidiFile("song.mid", 1), 0);
  kit::PlayMidi(1);
  // The kit's shutdown releases the playing song before the mixer closes.
}

}  // namespace

namespace {

// At start-up the sound font is read on a thread of its own; a song may be
// registered and started before it is ready, and is heard once it is.
TEST_F(MidiTest, ASongStartedWhileTheSoundFontIsReadPlaysOnceItIsReady) {
  kit::BeginLoadingSoundFont();
  ScratchDir dir;
  WriteFile("song.mid", MakeMidi(40));
  ASSERT_EQ(kit::RegisterMidiFile("song.mid", 1), 0);
  kit::PlayMidi(1);
  EXPECT_EQ(kit::PlayingMidiId(), 1);
  // The start counts at once, whether or not the synthesiser is there to sound it.
  EXPECT_EQ(kit::MidiStartCountForTesting(), 1);
  std::vector<std::int16_t> block(2 * 441);
  int peak = 0;
  // Waits for the font for up to 500 passes of 10 ms, about five seconds, and ends at the first
  // sample that is not zero. The pump belongs inside the loop, since it is what hands the finished
  // synthesiser over.
  for (int pass = 0; pass < 500 && peak == 0; ++pass) {
    kit::PumpEvents();  // takes the synthesiser on once it is ready
    kit::RenderMidiForTesting(block.data(), 441);
    for (std::int16_t s : block) peak = std::max(peak, std::abs(int{s}));
    if (peak == 0) kit::PauseForTesting(10);
  }
  EXPECT_GT(peak, 0);
  // The synthesiser's arrival must not start the song a second time.
  EXPECT_EQ(kit::MidiStartCountForTesting(), 1);
}

// The early read waits for the first pass; closing the device before then
// calls it off, and the next registration reads the font itself.
TEST_F(MidiTest, ASoundFontReadCalledOffBeforeTheFirstPassIsReadWhenASongNeedsIt) {
  kit::BeginLoadingSoundFont();
  kit::CloseMidiDevice();
  ASSERT_EQ(kit::OpenMidiDevice(), 0);
  ScratchDir dir;
  WriteFile("song.mid", MakeMidi(40));
  ASSERT_EQ(kit::RegisterMidiFile("song.mid", 1), 0);
  kit::PlayMidi(1);
  EXPECT_EQ(kit::PlayingMidiId(), 1);
  std::vector<std::int16_t> block(2 * 441);
  int peak = 0;
  // No pump and no pause here, unlike the test above: the registration has read the font itself,
  // so the passes only move on through the song, 44100 frames at most.
  for (int pass = 0; pass < 100 && peak == 0; ++pass) {
    kit::RenderMidiForTesting(block.data(), 441);
    for (std::int16_t s : block) peak = std::max(peak, std::abs(int{s}));
  }
  EXPECT_GT(peak, 0);
}

}  // namespace

namespace {

// SDL shows its error box from a forked child, and that child calls exit() if
// the X server goes away. The exit must not wait for threads of ours that the
// child does not have (the sound-font reader waits at its gate here).
TEST_F(MidiTest, AForkedChildExitsWhileTheSoundFontReaderWaits) {
  kit::BeginLoadingSoundFont();
  kit::PauseForTesting(50);  // for the reader to reach its gate
  // The child gets a copy of the calling thread alone; the reader does not exist there, though the
  // memory still describes it.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // std::exit, not _exit, since the static destructors and exit handlers it runs are what could
  // wait for the missing thread.
  if (child == 0) std::exit(3);
  int status = 0;
  pid_t ended = 0;
  // With WNOHANG waitpid gives 0 while the child still runs, so a hang shows after about ten
  // seconds instead of blocking the test.
  for (int wait = 0; wait < 1000 && ended == 0; ++wait) {
    ended = waitpid(child, &status, WNOHANG);
    if (ended == 0) kit::PauseForTesting(10);
  }
  if (ended == 0) {
    // A hung child is killed and then waited for, so that neither a process nor a zombie outlives
    // the test.
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    FAIL() << "the child's exit hung";
  }
  // The exit code has a meaning only after a normal exit, so that is made sure of first.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
}

}  // namespace
