#pragma once
// Millisecond clock, the 1 ms sleep and the game's random integers.
#include <cstdint>
#include <functional>

namespace kit {

int NowMs();
void SleepOneMs();

// Tests replace the clock and the sleep; empty functions restore the real ones.
void SetClockForTesting(std::function<int()> now, std::function<void()> sleepOneMs);

// A uniform integer from 0 to n inclusive (0 for n <= 0).
int RandomInt(int n);
// The generator starts seeded from the clock; tests and the simulator seed it.
void SeedRandom(std::uint32_t seed);

}  // namespace kit
