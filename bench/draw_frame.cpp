// Frames per second of drawing a title-like frame (background and six outlined
// texts) and a stage-like frame (background, a few sprites, the full status
// display and the layer composition), headless with the software renderer,
// without and with the text cache (argument 0 / 1).
//
// Run from the repository root: it draws the real assets under ./res.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <vector>

#include <benchmark/benchmark.h>

#include "shared/game_state.h"
#include "gfx/background.h"
#include "gfx/draw.h"
#include "gfx/graphics_registry.h"
#include "gfx/status_display.h"
#include "kit/render/image.h"
#include "kit/render/text.h"
#include "kit/kit.h"

namespace {

void CountFrames(benchmark::State& state, long rasterisedBefore) {
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                             benchmark::Counter::kIsRate);
  state.counters["rasterised/frame"] =
      static_cast<double>(kit::TextRasterisations() - rasterisedBefore) /
      static_cast<double>(state.iterations());
}

// A player part way through a stage, for the status display.
StatusValues SomePlayer() {
  StatusValues player;
  player.health = 87;
  player.maxHealth = 121;
  player.mana = 64;
  player.maxMana = 121;
  return player;
}

// The background, a few sprites, the full status display and the layers.
void DrawStageLikeFrame(const StatusValues& player) {
  DrawBackground();
  kit::DrawImage(120, 280, GraphicsRegistry::Image("dragon01_fly2"), true);
  kit::DrawImage(560, 220, GraphicsRegistry::Image("hituzi01"), true);
  for (int i = 0; i < 8; ++i) {
    kit::DrawImage(200 + 40 * i, 290, GraphicsRegistry::Image("bullet_normal01"), true);
  }
  DrawStatusDisplay(player, 400, 552);
  ComposeLayers();
}

void TitleFrame(benchmark::State& state) {
  kit::SetTextCacheEnabled(state.range(0) != 0);
  const int white = kit::MakeColour(255, 255, 255);
  const long before = kit::TextRasterisations();
  for (auto _ : state) {
    kit::SelectBackBuffer();
    kit::ClearDrawTarget();
    DrawBackground();
    DrawAlignedText(400, 180, kit::MakeColour(255, 230, 120), FontTable::Font(2), 0, 1.0, 1.0,
                    "Quillorb");
    DrawAlignedText(400, 260, white, FontTable::Font(1), 0, 1.0, 1.0, "ショット ブレス ビーム");
    DrawAlignedText(400, 400, white, FontTable::Font(0), 0, 1.0, 1.0, "Press any key");
    DrawAlignedText(400, 430, white, FontTable::Font(0), 0, 1.0, 1.0, "Z : Shot   X : Power");
    DrawAlignedText(790, 580, white, FontTable::Font(0), 1, 1.0, 1.0, "Level " + IntToText(3));
    DrawAlignedText(10, 590, white, FontTable::Font(3), -1, 1.0, 1.0, "Ver0.21");
    benchmark::DoNotOptimize(kit::ReadBackBufferPixel(400, 180));
    ++GameState.frameCount;
  }
  CountFrames(state, before);
}

void StageFrame(benchmark::State& state) {
  kit::SetTextCacheEnabled(state.range(0) != 0);
  const StatusValues player = SomePlayer();
  const long before = kit::TextRasterisations();
  for (auto _ : state) {
    kit::SelectBackBuffer();
    kit::ClearDrawTarget();
    DrawStageLikeFrame(player);
    benchmark::DoNotOptimize(kit::ReadBackBufferPixel(400, 560));
    ++GameState.frameCount;
  }
  CountFrames(state, before);
}

// The stage frame as the game meets it: after the rest of the machine has had
// the processor's caches for a frame's time (here: 32 MB walked through
// between frames, outside the timing), so its pictures come from memory.
void StageFrameCold(benchmark::State& state) {
  const StatusValues player = SomePlayer();
  std::vector<unsigned char> elsewhere(32u << 20, 1);
  unsigned sum = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (std::size_t i = 0; i < elsewhere.size(); i += 64) sum += elsewhere[i]++;
    state.ResumeTiming();
    kit::SelectBackBuffer();
    DrawStageLikeFrame(player);
    kit::PresentBackBuffer();
    ++GameState.frameCount;
  }
  benchmark::DoNotOptimize(sum);
}

// The pieces of the stage frame, to see where its time goes.
void Piece(benchmark::State& state) {
  const StatusValues player = SomePlayer();
  for (auto _ : state) {
    kit::SelectBackBuffer();
    switch (state.range(0)) {
      case 0:
        DrawBackground();
        break;
      case 1:
        DrawStatusDisplay(player, 400, 552);
        kit::SelectDrawTarget(UpperLayer);
        kit::ClearDrawTarget();
        kit::SelectBackBuffer();
        break;
      case 2:
        DrawStatusDisplay(player, 400, 552);
        ComposeLayers();
        break;
    }
    benchmark::DoNotOptimize(kit::ReadBackBufferPixel(400, 560));
  }
}

BENCHMARK(Piece)->ArgName("background|status|status+compose")->Arg(0)->Arg(1)->Arg(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(TitleFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(StageFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(StageFrameCold)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("SDL_RENDER_DRIVER", "software", 1);
  if (!std::filesystem::exists("./res/gui") || !std::filesystem::exists("./res/font")) {
    std::cerr << "draw_frame: run from the repository root; ./res is missing here\n";
  }
  kit::WindowSettings settings;
  settings.caption = "Quillorb benchmark";
  if (kit::Start(settings) != 0) return 1;
  LoadFonts();
  UpperLayer = kit::MakeDrawTarget(800, 600);
  LowerLayer = kit::MakeDrawTarget(800, 600);
  GraphicsRegistry::LoadImages();
  GraphicsRegistry::LoadBackgrounds();
  GraphicsRegistry::CutSheets();

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  kit::Shutdown();
  return 0;
}
