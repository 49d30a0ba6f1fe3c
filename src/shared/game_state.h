#pragma once
// The program-wide notice board through which the frame, the scenes and the
// objects talk to each other.
#include <cstdint>

#include "shared/handle.h"

class CFaify;

enum class Scene : std::int32_t { Title = 0, Stage = 1 };

struct PointD {
  double x = 0.0;
  double y = 0.0;
};

struct GameStateData {
  bool windowed = true;
  int screenWidth = 800;
  int screenHeight = 600;
  int frameCount = 0;
  Scene scene = Scene::Title;
  int stageTimer = 0;
  int gameOverTimer = 0;
  int level = 0;
  // Not the owner: the object list owns the dragon. Once it is destroyed the
  // handle reads as gone and keeps what the dragon left.
  Handle<CFaify> player;
  int frameSkip = 0;
  PointD PlayerStart{100.0, static_cast<double>(600 / 2)};
};

inline GameStateData GameState;

// Every field back to its initial value, as at start-up.
inline void ResetGameState() { GameState = GameStateData{}; }

// Where the view onto the world starts (always 0, 0): drawing subtracts it,
// and the sound effects listen from the centre of the view it gives.
struct ViewOriginData {
  double x = 0.0;
  double y = 0.0;
};
inline ViewOriginData ViewOrigin;
