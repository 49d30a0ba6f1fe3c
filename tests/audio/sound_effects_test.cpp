#include "audio/sound_effects.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/audio_test_support.h"
#include "kit/platform/clock.h"
#include "kit/sound/sound.h"
#include "kit/test_support.h"

namespace {

using audio_test::MakeWav;
using audio_test::ScratchDir;
using audio_test::WriteFile;

TEST(SoundEffectsMathTest, PanFollowsTheSquaredCurveOutsideTheDeadZone) {
  struct Case {
    double dx;
    int pan;
  };
  for (const Case& c : {Case{0, 0}, Case{40, 0}, Case{-40, 0}, Case{41, 1}, Case{-41, -1},
                        Case{440, 4445}, Case{-440, -4445}, Case{640, 10000}}) {
    EXPECT_EQ(SoundEffects::PanFor(c.dx), c.pan) << c.dx;
  }
}

TEST(SoundEffectsMathTest, LoudnessFallsOffBeyondTheQuietDistance) {
  struct Case {
    double volume, distance;
    int kitVolume;
  };
  for (const Case& c : {Case{1.0, 0, 128}, Case{1.5, 0, 192}, Case{1.0, 399, 128},
                        Case{1.0, 400, 128}, Case{1.0, 1000, 64}, Case{1.0, 1600, 26},
                        Case{1.5, 1000, 96}}) {
    EXPECT_EQ(SoundEffects::VolumeFor(c.volume, c.distance), c.kitVolume)
        << c.volume << " at " << c.distance;
  }
}

class SoundEffectsTest : public audio_test::AudioTest {
 protected:
  // ./res/se with a 20 ms hit at 22050 Hz, a file that is no sound, and two
  // pairs of files that share a name.
  void MakeEffects() {
    WriteFile("res/se/ballhit.wav", MakeWav(22050, 1, 441));
    WriteFile("res/se/long.wav", MakeWav(44100, 1, 44100 * 5));
    WriteFile("res/se/broken.wav", "RIFF....WAVEjunk");
    WriteFile("res/se/sub.wav/twin.wav", MakeWav(44100, 1, 441));
    WriteFile("res/se/twin.x.wav", "not a sound");
    WriteFile("res/se/dud.a.wav", "not a sound");
    WriteFile("res/se/dud.wav", MakeWav(44100, 1, 441));
    ASSERT_TRUE(SoundEffects::Load());
  }

  static const SoundRequest& Only() {
    EXPECT_EQ(SoundEffects::Requests().size(), 1u);
    return SoundEffects::Requests().front();
  }

  // Runs frames until the first request is found finished; the dummy device
  // plays in real time, and the bound only keeps a broken mixer from hanging.
  static void RunUntilFinished() {
    for (int i = 0; i < 2000 && Only().doneFrames == 0; ++i) {
      kit::PauseForTesting(5);
      SoundEffects::Update();
    }
    ASSERT_EQ(Only().doneFrames, 1);
  }

  ScratchDir dir;
};

TEST_F(SoundEffectsTest, LoadsEveryWavNamedByItsFileAndLogsTheFailures) {
  MakeEffects();
  EXPECT_GT(SoundEffects::Sound("ballhit"), 0);
  EXPECT_GT(SoundEffects::Sound("twin"), 0);   // sub.wav/twin.wav comes before twin.x.wav
  EXPECT_EQ(SoundEffects::Sound("dud"), -1);   // dud.a.wav comes first and failed: it still wins
  EXPECT_EQ(SoundEffects::Sound("broken"), -1);
  EXPECT_EQ(SoundEffects::Sound("nothing"), 0);
  const auto& log = kit::CapturedLog();
  for (const char* name : {"broken", "twin", "dud"}) {
    EXPECT_NE(std::find(log.begin(), log.end(),
                        std::string("▽OOPS▽ SE: ") + name + " を読み込めない！\n"),
              log.end())
        << name;
  }
  // The good file that lost its name to a failed one is not kept.
  EXPECT_EQ(kit::LiveSoundCount(), 3);
}

TEST_F(SoundEffectsTest, WithoutTheFolderNothingIsLoadedAndRequestsAreIgnored) {
  ASSERT_TRUE(SoundEffects::Load());
  SoundEffects::Play("ballhit", 400, 300, 1.0, 1.0, 0.0);
  EXPECT_TRUE(SoundEffects::Requests().empty());
}

TEST_F(SoundEffectsTest, ARequestStartsInTheNextUpdatePannedAndAttenuated) {
  MakeEffects();
  struct Case {
    double x, y, volume;
    int pan, kitVolume;
  };
  for (const Case& c : {Case{400, 300, 1.0, 0, 128}, Case{400, 300, 1.5, 0, 192},
                        Case{840, 300, 1.0, 4445, 128}, Case{-40, 300, 1.0, -4445, 128},
                        Case{400, 1300, 1.0, 0, 64}}) {
    SoundEffects::Play("long", c.x, c.y, c.volume, 1.0, 0.0);
    const SoundRequest request = SoundEffects::Requests().back();
    EXPECT_FALSE(request.started);
    EXPECT_FALSE(kit::IsSoundPlaying(request.handle));
    SoundEffects::Update();
    EXPECT_TRUE(SoundEffects::Requests().back().started);
    EXPECT_TRUE(kit::IsSoundPlaying(request.handle));
    EXPECT_EQ(kit::SoundPan(request.handle), c.pan) << c.x << "," << c.y;
    EXPECT_EQ(kit::SoundVolume(request.handle), c.kitVolume) << c.x << "," << c.y;
  }
}

TEST_F(SoundEffectsTest, UnknownNamesAreIgnored) {
  MakeEffects();
  SoundEffects::Play("nothing", 400, 300, 1.0, 1.0, 0.0);
  EXPECT_TRUE(SoundEffects::Requests().empty());
}

TEST_F(SoundEffectsTest, SeveralHitsInOneFrameSoundTogetherOnTheirOwnCopies) {
  MakeEffects();
  for (int i = 0; i < 3; ++i) SoundEffects::Play("long", 400, 300, 1.0, 1.0, 0.0);
  SoundEffects::Update();
  const auto& requests = SoundEffects::Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_NE(requests[0].handle, requests[1].handle);
  EXPECT_NE(requests[1].handle, requests[2].handle);
  for (const auto& request : requests) {
    EXPECT_NE(request.handle, SoundEffects::Sound("long"));
    EXPECT_TRUE(kit::IsSoundPlaying(request.handle));
  }
}

TEST_F(SoundEffectsTest, TheFrequencyIsSetOnceFromThePitch) {
  MakeEffects();
  struct Case {
    double pitch;
    int frequency;
  };
  for (const Case& c : {Case{1.0, 22050}, Case{1.5, 33075}, Case{0.9, 19845}}) {
    SoundEffects::Play("ballhit", 400, 300, 1.0, c.pitch, 0.0);
    SoundEffects::Update();
    EXPECT_EQ(kit::SoundFrequency(SoundEffects::Requests().back().handle), c.frequency) << c.pitch;
  }
  EXPECT_EQ(kit::SoundFrequency(SoundEffects::Sound("ballhit")), 22050);
}

TEST_F(SoundEffectsTest, APitchSpreadStaysWithinItsBounds) {
  MakeEffects();
  for (int i = 0; i < 20; ++i) SoundEffects::Play("ballhit", 400, 300, 1.0, 1.0, 0.25);
  SoundEffects::Update();
  for (const auto& request : SoundEffects::Requests()) {
    EXPECT_GE(request.pitch, 0.75);
    EXPECT_LE(request.pitch, 1.25);
    EXPECT_EQ(kit::SoundFrequency(request.handle),
              static_cast<int>(std::floor(22050 * request.pitch + 0.5)));
  }
}

TEST_F(SoundEffectsTest, APitchSpreadLeavesTheGamesRandomSequenceAsItWas) {
  MakeEffects();
  auto gameDraws = [] {
    std::vector<int> draws;
    for (int i = 0; i < 8; ++i) draws.push_back(kit::RandomInt(1000000));
    return draws;
  };
  kit::SeedRandom(77);
  const std::vector<int> untouched = gameDraws();
  kit::SeedRandom(77);
  for (int i = 0; i < 3; ++i) SoundEffects::Play("ballhit", 400, 300, 1.0, 1.0, 0.25);
  EXPECT_EQ(gameDraws(), untouched);
  // The spread is still drawn: three requests, three pitches.
  const auto& requests = SoundEffects::Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_NE(requests[0].pitch, requests[1].pitch);
  EXPECT_NE(requests[1].pitch, requests[2].pitch);
}

TEST_F(SoundEffectsTest, AFinishedSoundIsRetiredAndDeletedThreeFramesLater) {
  MakeEffects();
  const int loaded = kit::LiveSoundCount();
  SoundEffects::Play("ballhit", 400, 300, 1.0, 1.0, 0.0);
  SoundEffects::Update();
  const int handle = Only().handle;
  EXPECT_EQ(kit::LiveSoundCount(), loaded + 1);
  RunUntilFinished();  // frame N
  SoundEffects::Update();  // N + 1
  EXPECT_EQ(Only().doneFrames, 2);
  SoundEffects::Update();  // N + 2
  EXPECT_EQ(Only().doneFrames, 3);
  EXPECT_EQ(kit::SoundFrequency(handle), 22050);  // the copy still exists
  SoundEffects::Update();  // N + 3
  EXPECT_TRUE(SoundEffects::Requests().empty());
  EXPECT_EQ(kit::SoundFrequency(handle), -1);
  EXPECT_EQ(kit::LiveSoundCount(), loaded);
}

TEST_F(SoundEffectsTest, ARequestForAFailedSoundIsSilentAndRetiredAsUsual) {
  MakeEffects();
  SoundEffects::Play("broken", 400, 300, 1.0, 1.0, 0.0);
  EXPECT_EQ(Only().handle, -1);
  SoundEffects::Update();  // started, though nothing sounds
  SoundEffects::Update();  // found finished
  EXPECT_EQ(Only().doneFrames, 1);
  SoundEffects::Update();
  SoundEffects::Update();
  EXPECT_EQ(Only().doneFrames, 3);
  SoundEffects::Update();
  EXPECT_TRUE(SoundEffects::Requests().empty());
}

TEST_F(SoundEffectsTest, RetiringARequestKeepsTheOthersInOrder) {
  MakeEffects();
  SoundEffects::Play("broken", 400, 300, 1.0, 1.0, 0.0);
  SoundEffects::Play("long", 100, 300, 1.0, 1.0, 0.0);
  for (int i = 0; i < 5; ++i) SoundEffects::Update();
  ASSERT_EQ(SoundEffects::Requests().size(), 1u);
  EXPECT_EQ(Only().x, 100);
  EXPECT_TRUE(kit::IsSoundPlaying(Only().handle));
}

}  // namespace
