#pragma once
// Positional sound effects by name.
#include <string>

namespace SoundEffects {
bool Load();
void Play(const std::string& name, double x, double y, double volume, double pitch,
          double pitchSpread);
void Update();
}  // namespace SoundEffects
