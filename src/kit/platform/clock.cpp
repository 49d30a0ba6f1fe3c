#include "kit/platform/clock.h"
#include "kit/platform/sim_hooks.h"

#include <chrono>
#include <random>
#include <thread>

#include "kit/platform/resets.h"

namespace kit {
namespace {

std::function<int()> testNow;
std::function<void()> testSleep;

const auto processStart = std::chrono::steady_clock::now();

std::uint32_t ClockSeed() {
  return static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

// A fixed non-zero mask gives the presentation stream a seed unlike the game's.
std::uint32_t PresentationSeed(std::uint32_t seed) { return seed ^ 0x9E3779B9u; }

std::mt19937& Generator() {
  static std::mt19937 generator(ClockSeed());
  return generator;
}

std::mt19937& PresentationGenerator() {
  static std::mt19937 generator(PresentationSeed(ClockSeed()));
  return generator;
}

int Draw(std::mt19937& generator, int n) {
  if (n <= 0) return 0;
  // Rejection keeps every value equally likely and the sequence the same on
  // every machine for a given seed.
  const std::uint32_t range = static_cast<std::uint32_t>(n) + 1u;
  const std::uint32_t limit = static_cast<std::uint32_t>(
      (0x100000000ull / range) * range - 1u);
  std::uint32_t value;
  do {
    value = static_cast<std::uint32_t>(generator());
  } while (value > limit);
  return static_cast<int>(value % range);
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

void SleepMs(int ms) {
  if (testSleep) {
    for (int i = 0; i < ms; ++i) testSleep();
    return;
  }
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void DriveClock(std::function<int()> now, std::function<void()> sleepOneMs) {
  testNow = std::move(now);
  testSleep = std::move(sleepOneMs);
}

int RandomInt(int n) { return Draw(Generator(), n); }

int PresentationRandomInt(int n) { return Draw(PresentationGenerator(), n); }

void SeedRandom(std::uint32_t seed) {
  Generator().seed(seed);
  PresentationGenerator().seed(PresentationSeed(seed));
}

namespace {
// Back as the process found it with every other program-wide state (kit::ResetProgramState).
const ResetWith clockReset{ResetStep::kSettings, [] {
  testNow = nullptr;
  testSleep = nullptr;
  SeedRandom(1);
}};
}  // namespace

}  // namespace kit
