#pragma once
// Millisecond clock, the 1 ms sleep and the game's random integers. A scripted
// run drives the clock itself (kit/platform/sim_hooks.h).
#include <cstdint>
#include <functional>

namespace kit {

int NowMs();
void SleepOneMs();
// Sleeps ms milliseconds in one go (a test's sleep runs ms times): one wake-up
// where a loop of SleepOneMs would take a dozen.
void SleepMs(int ms);

// A uniform integer from 0 to n inclusive (0 for n <= 0), from the game's stream.
int RandomInt(int n);
// The same from a second stream, for what only looks or sounds different (a
// sound's pitch spread): drawing it never shifts the game's own sequence.
int PresentationRandomInt(int n);
// Both streams start seeded from the clock; tests and the simulator seed them.
// The presentation stream gets a seed of its own derived from this one.
void SeedRandom(std::uint32_t seed);

}  // namespace kit
