#pragma once
// Positional sound effects by name: each request plays on a private copy of
// the loaded sound, panned and attenuated by its place relative to the screen centre.
#include <string>
#include <vector>

struct SoundRequest {
  int handle = -1;  // the private copy this request plays (-1 if the copy failed)
  double x = 0.0;
  double y = 0.0;
  int doneFrames = 0;  // 0 while not finished; retired once above 2
  double volume = 1.0;
  double pitch = 1.0;
  bool started = false;
};

namespace SoundEffects {
bool Load();
void Play(const std::string& name, double x, double y, double volume, double pitch,
          double pitchSpread);
void Update();

// The kit pan (-10000..10000) for a sound dx pixels right of the listener.
int PanFor(double dx);
// The kit volume (0..255 scale) for a request's volume factor at a distance from the listener.
int VolumeFor(double volume, double distance);

// The loaded sound of a name: a kit handle, -1 for a file that failed, 0 for an unknown name.
int Sound(const std::string& name);
const std::vector<SoundRequest>& Requests();
// Forgets the table and every request, as at start-up; the kit owns the sounds themselves.
void Reset();
}  // namespace SoundEffects
