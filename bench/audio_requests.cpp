// What sound effects cost the main loop, headless on SDL's dummy audio driver:
// a hit from request to sounding (copy, pan, volume, frequency, start, delete),
// a frame's work for many hits playing, a pitched copy (resampled once),
// and reading a music list.
//
// Run from the repository root: it plays the real ./res/se/ballhit.wav.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "audio/music_list.h"
#include "audio/sound_effects.h"
#include "kit/sound/sound.h"

namespace {

int LoadHit() {
  const int sound = kit::LoadSoundFile("./res/se/ballhit.wav");
  if (sound == -1) std::cerr << "run from the repository root: ./res/se/ballhit.wav is missing\n";
  return sound;
}

// One hit from request to sounding, then its copy deleted.
void HitRequest(benchmark::State& state) {
  const int sound = LoadHit();
  for (auto _ : state) {
    const int copy = kit::DuplicateSound(sound);
    kit::SetSoundPan(copy, SoundEffects::PanFor(440));
    kit::SetSoundVolume(copy, SoundEffects::VolumeFor(1.0, 440));
    kit::SetSoundFrequency(copy, kit::SoundFrequency(copy));
    kit::PlaySound(copy);
    kit::DeleteSound(copy);
  }
}
BENCHMARK(HitRequest);

// The per-frame work of SoundEffects::Update for n hits playing: each copy
// re-panned, re-attenuated and asked whether it still plays.
void FrameOfPlayingHits(benchmark::State& state) {
  // A long tone, so that every copy plays for the whole measurement.
  const std::string path = "/tmp/quillorb-bench-tone.wav";
  {
    std::ofstream out(path, std::ios::binary);
    const std::uint32_t frames = 44100 * 120, bytes = frames * 2;
    const std::uint32_t header[] = {0x46464952, 36 + bytes, 0x45564157, 0x20746d66, 16,
                                    0x00010001, 44100,      88200,      0x00100002, 0x61746164,
                                    bytes};  // RIFF/WAVE, 16-bit mono PCM at 44.1 kHz
    out.write(reinterpret_cast<const char*>(header), sizeof header);
    const std::vector<char> silence(bytes, 0);
    out.write(silence.data(), static_cast<std::streamsize>(silence.size()));
  }
  const int sound = kit::LoadSoundFile(path);
  std::vector<int> copies;
  for (int i = 0; i < state.range(0); ++i) {
    copies.push_back(kit::DuplicateSound(sound));
    kit::PlaySound(copies.back());
  }
  double x = 0;
  for (auto _ : state) {
    x += 1.0;
    for (int copy : copies) {
      kit::SetSoundPan(copy, SoundEffects::PanFor(x - 400));
      kit::SetSoundVolume(copy, SoundEffects::VolumeFor(1.0, x));
      benchmark::DoNotOptimize(kit::IsSoundPlaying(copy));
    }
  }
  for (int copy : copies) kit::DeleteSound(copy);
  kit::DeleteSound(sound);
  std::remove(path.c_str());
}
BENCHMARK(FrameOfPlayingHits)->Arg(8)->Arg(64);

// A copy played at 1.2 times its pitch is resampled once, when its frequency is set.
void PitchedCopy(benchmark::State& state) {
  const int sound = LoadHit();
  const int rate = kit::SoundFrequency(sound);
  for (auto _ : state) {
    const int copy = kit::DuplicateSound(sound);
    kit::SetSoundFrequency(copy, rate * 6 / 5);
    kit::DeleteSound(copy);
  }
}
BENCHMARK(PitchedCopy);

void ParseList(benchmark::State& state) {
  std::string list;
  for (int id = 0; id < 256; ++id) list += std::to_string(id) + "\tsong" + std::to_string(id) + "\r\n";
  for (auto _ : state) benchmark::DoNotOptimize(ParseMusicList(list));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * list.size()));
}
BENCHMARK(ParseList);

}  // namespace

int main(int argc, char** argv) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  kit::OpenAudioDevice();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  kit::CloseAudioDevice();
  return 0;
}
