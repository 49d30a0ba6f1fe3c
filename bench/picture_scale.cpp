// The game's 800 x 600 picture scaled into the letterbox of common screens,
// as presenting does once per frame when the window is not 800 x 600.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "kit/render/picture_scale.h"

namespace {

void ScalePicture(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0));
  const int height = width * 3 / 4;
  std::vector<std::uint32_t> picture(800 * 600), window(static_cast<std::size_t>(width) * height);
  std::uint32_t seed = 1;
  for (auto& pixel : picture) pixel = seed = seed * 1664525u + 1013904223u;
  const kit::PixelRows from{picture.data(), 800, 600, 800};
  const kit::PixelRows to{window.data(), width, height, width};
  for (auto _ : state) {
    kit::ScalePixels(from, to);
    benchmark::DoNotOptimize(window.data());
  }
}

}  // namespace

// 1440: a 1920 x 1080 screen; 1600: whole scale 2; 2880: a 3840 x 2160 screen.
BENCHMARK(ScalePicture)->ArgName("letterbox-width")->Arg(1440)->Arg(1600)->Arg(2880)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
