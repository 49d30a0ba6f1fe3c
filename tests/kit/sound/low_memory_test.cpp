// A sound that does not fit in the memory left is left out like one that
// cannot be read: no exception escapes the loader and the game goes on. Runs
// in a child process whose address space is capped just above what it uses.
// The sanitizers reserve far more address space than any cap allows, so their
// build skips it.
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "audio/audio_test_support.h"
#include "kit/platform/memory_left.h"
#include "kit/sound/sound.h"
#include "kit/sound/synth.h"
#include "support/watchdog.h"

#if defined(__SANITIZE_ADDRESS__)
#define QUILLORB_UNDER_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUILLORB_UNDER_SANITIZER 1
#endif
#endif

namespace {

using audio_test::AudioTest;
using audio_test::Bytes;
using audio_test::ScratchDir;
using audio_test::WavHeader;
using audio_test::WriteFile;

// The address space this process maps now, in bytes.
long long MappedBytes() {
  std::ifstream status("/proc/self/status");
  std::string key;
  long long kilobytes = 0;
  while (status >> key) {
    if (key == "VmSize:") {
      status >> kilobytes;
      return kilobytes * 1024;
    }
  }
  return -1;
}

// Runs body in a child whose address space is capped 16 MB above what this
// process maps now; the child's exit status, or -signal when it was killed.
int RunWithLittleMemory(const std::function<int()>& body) {
  const long long mapped = MappedBytes();
  if (mapped <= 0) return -1000;
  const pid_t child = fork();
  if (child < 0) return -1000;
  if (child == 0) {
    const auto limit = static_cast<rlim_t>(mapped + (16 << 20));
    const rlimit cap{limit, limit};
    setrlimit(RLIMIT_AS, &cap);
    _exit(body());
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child) return -1000;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

// The question is really asked: an allocation freed unused is one a compiler
// may drop, and then every room check says yes.
TEST(MemoryRoomTest, ThereIsRoomForLittleAndNoneForEverything) {
#ifdef QUILLORB_UNDER_SANITIZER
  GTEST_SKIP() << "the sanitizers end the process on an allocation of that size";
#endif
  EXPECT_TRUE(kit::HasRoomFor(1 << 20));
  EXPECT_FALSE(kit::HasRoomFor(SIZE_MAX / 2));
  const int status = RunWithLittleMemory([] { return kit::HasRoomFor(std::size_t{64} << 20) ? 1 : 0; });
  EXPECT_EQ(status, 0) << "64 MB more than the cap leaves, and still room";
}

class LowMemoryTest : public AudioTest {
 protected:
  ScratchDir dir;
};

TEST_F(LowMemoryTest, ASoundThatDoesNotFitIsLeftOut) {
#ifdef QUILLORB_UNDER_SANITIZER
  GTEST_SKIP() << "the sanitizers need more address space than the cap leaves";
#endif
  const Watchdog watchdog(60, "loading with too little memory");
  // 100 s of silence in 8 channels at 48 kHz: 77 MB of file, within every
  // limit, and more than the cap leaves however the heap stands.
  constexpr std::uint32_t kBytes = 48000u * 16 * 100;
  WriteFile("big.wav", WavHeader(1, 8, 48000, 16, kBytes));
  std::filesystem::resize_file("big.wav", kBytes + 44);
  const int status = RunWithLittleMemory([] {
    int failures = 0;
    for (int mode : {0, 2}) {
      kit::SetSoundCreationMode(mode);
      if (kit::LoadSoundFile("big.wav") != -1) ++failures;
    }
    return failures;
  });
  ASSERT_GE(status, 0) << "the loader ended the process (signal " << -status << ")";
  EXPECT_EQ(status, 0) << "a sound loaded that could not fit";
}

// FluidSynth crashes where memory runs out half-way through a font; the kit
// asks for the room first and leaves the music silent instead.
TEST_F(LowMemoryTest, ASoundFontThatDoesNotFitLeavesTheMusicSilent) {
#ifdef QUILLORB_UNDER_SANITIZER
  GTEST_SKIP() << "the sanitizers need more address space than the cap leaves";
#endif
  const std::string font = "/usr/share/sounds/sf2/TimGM6mb.sf2";
  if (!std::filesystem::exists(font)) GTEST_SKIP() << "no " << font;
  const Watchdog watchdog(60, "loading a sound font with too little memory");
  const int status = RunWithLittleMemory([&font] { return kit::internal::LoadSynth(font, 44100) == nullptr ? 0 : 1; });
  ASSERT_GE(status, 0) << "reading the font ended the process (signal " << -status << ")";
  EXPECT_EQ(status, 0) << "a font loaded that could not fit";
}

}  // namespace
