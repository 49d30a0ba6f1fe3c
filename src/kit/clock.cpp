/*
 * Supplies time, sleep and random integers, with time and sleep passing through replaceable
 * functions. NowMs and SleepOneMs look at the test hooks on each call and otherwise use the steady
 * clock and the thread's sleep; RandomInt and SeedRandom share one generator.
 */
#include "kit/clock.h"

#include <chrono>
#include <random>
#include <thread>

namespace kit {
namespace {

std::function<int()> testNow;
std::function<void()> testSleep;

const auto processStart = std::chrono::steady_clock::now();

std::mt19937& Generator() {
  static std::mt19937 generator(static_cast<std::uint32_t>(
      std::chrono::steady_clock::now().time_since_epoch().count()));
  return generator;
}

}  // namespace

int NowMs() {
  if (testNow) return testNow();
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::steady_clock::now() - processStart)
                              .count());
}

void SleepOneMs() {
  if (testSleep) {
    testSleep();
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void SetClockForTesting(std::function<int()> now, std::function<void()> sleepOneMs) {
  testNow = std::move(now);
  testSleep = std::move(sleepOneMs);
}

int RandomInt(int n) {
  if (n <= 0) return 0;
  // Rejection keeps every value equally likely and the sequence the same on
  // every machine for a given seed.
  const std::uint32_t range = static_cast<std::uint32_t>(n) + 1u;
  // The last value below the highest whole multiple of range. With n = 2, range is 3 and limit is
  // 4294967294, so only 4294967295 is drawn again; otherwise 0 would come up slightly too often.
  const std::uint32_t limit = static_cast<std::uint32_t>(
      (0x100000000ull / range) * range - 1u);
  std::uint32_t value;
  do {
    value = static_cast<std::uint32_t>(Generator()());
  } while (value > limit);
  return static_cast<int>(value % range);
}

void SeedRandom(std::uint32_t seed) { Generator().seed(seed); }

}  // namespace kit
