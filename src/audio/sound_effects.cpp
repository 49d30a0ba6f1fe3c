/*
 * Plays named sounds whose pan and volume follow their distance from the middle of the view. Load
 * fills the name table, and Play only queues a request on a copy of the sound; it is heard once
 * Update hands the request to Step. Update keeps adjusting the copy while it plays and deletes it
 * some calls after it ends. Play ignores a name that is not in the table, so Load has to run
 * first.
 */
#include "audio/sound_effects.h"

#include <cmath>
#include <map>

#include "shared/game_state.h"
#include "kit/platform/clock.h"
#include "kit/platform/file_search.h"
#include "kit/platform/log.h"
#include "kit/platform/numbers.h"
#include "kit/sound/sound.h"
#include "shared/asset_names.h"
#include "kit/platform/resets.h"

namespace SoundEffects {
namespace {

constexpr int kPlayBuffers = 3;
constexpr double kPanDeadZone = 40.0;
constexpr double kDistanceScale = 600.0;
constexpr double kPanScale = 10000.0;
constexpr double kQuietDistance = 400.0;
constexpr double kVolumeScale = 128.0;

std::map<std::string, int> table;
std::vector<SoundRequest> requests;

void Step(SoundRequest& request) {
  // The listener is the middle of the view in world coordinates, worked out again on each call, so
  // a playing sound shifts as the view scrolls.
  const double listenerX = GameState.screenWidth / 2 + ViewOrigin.x;
  const double listenerY = GameState.screenHeight / 2 + ViewOrigin.y;
  const double dx = request.x - listenerX;
  const double dy = request.y - listenerY;
  const double distance = std::sqrt(dx * dx + dy * dy);
  kit::SetSoundPan(request.handle, PanFor(dx));
  kit::SetSoundVolume(request.handle, VolumeFor(request.volume, distance));
  if (!request.started) {
    const int frequency = kit::SoundFrequency(request.handle);
    // Set before PlaySound so the sound starts at its own pitch; adding 0.5 before the floor
    // rounds to the nearest whole frequency.
    kit::SetSoundFrequency(request.handle,
                           static_cast<int>(std::floor(frequency * request.pitch + 0.5)));
    kit::PlaySound(request.handle);
    request.started = true;
    return;
  }
  if (!kit::IsSoundPlaying(request.handle)) request.doneFrames = 1;
}

}  // namespace

int PanFor(double dx) {
  const double far = std::abs(dx);
  if (far <= kPanDeadZone) return 0;
  // The pan grows with the square of the distance past the dead zone: dx = 340 gives q = 0.5 and a
  // pan of 2500, dx = -340 gives -2500.
  const double q = (far - kPanDeadZone) / kDistanceScale;
  const int pan = static_cast<int>(std::ceil(q * q * kPanScale));
  return dx > 0 ? pan : -pan;
}

int VolumeFor(double volume, double distance) {
  float factor = 1.0f;
  if (distance > kQuietDistance) {
    // At distance 1000 q is 1, the factor is 0.5 and a volume of 1.0 gives 64; up to 400 it gives
    // 128. The ceil below keeps a faint sound at 1 instead of 0.
    const double q = (distance - kQuietDistance) / kDistanceScale;
    const double square = q * q;
    factor = 1.0f / (1.0f + static_cast<float>(square));
  }
  return static_cast<int>(std::ceil(volume * factor * kVolumeScale));
}

bool Load() {
  kit::FileList files;
  const int count = files.Scan(asset::kSoundFolder, "*.wav");
  for (int i = 0; i < count; ++i) {
    const std::string path = files.Next();
    const std::string name = kit::BaseName(path);
    const int handle = kit::LoadSoundFile(path, kPlayBuffers);
    // The first file of a name wins, even one that failed to load.
    if (!table.emplace(name, handle).second && handle != -1) kit::DeleteSound(handle);
    if (handle == -1) kit::AddLogLine("▽OOPS▽ SE: " + name + " を読み込めない！\n");
  }
  return true;
}

void Play(const std::string& name, double x, double y, double volume, double pitch,
          double pitchSpread) {
  auto it = table.find(name);
  if (it == table.end()) return;
  if (pitchSpread > 0) {
    // The spread only colours the sound, so it draws from the presentation
    // stream and leaves the game's own sequence as it was.
    const double u = -pitchSpread + kit::PresentationRandomInt(kit::kRandomSteps) /
                                        static_cast<double>(kit::kRandomSteps) * (2 * pitchSpread);
    // A draw of 0 with a spread of 0.1 gives u = -0.1 and 0.9 times the pitch; a draw of half
    // kRandomSteps leaves the pitch as it was.
    pitch = pitch * (1 + u);
  }
  SoundRequest request;
  // Pan, volume and frequency are set per handle, so overlapping plays of one name each need their
  // own.
  request.handle = kit::DuplicateSound(it->second, kPlayBuffers);
  request.x = x;
  request.y = y;
  request.volume = volume;
  request.pitch = pitch;
  requests.push_back(request);
}

void Update() {
  for (std::size_t i = 0; i < requests.size();) {
    SoundRequest& request = requests[i];
    if (request.doneFrames == 0) {
      Step(request);
      ++i;
    } else if (request.doneFrames <= 2) {
      // Step sets 1 when the sound has stopped; the next two calls raise it to 2 and 3, and the
      // third deletes the copy.
      ++request.doneFrames;
      ++i;
    } else {
      kit::DeleteSound(request.handle);
      // The next request moves into slot i, so i stays where it is.
      requests.erase(requests.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
}

int Sound(const std::string& name) {
  auto it = table.find(name);
  return it == table.end() ? 0 : it->second;
}

const std::vector<SoundRequest>& Requests() { return requests; }

void Reset() {
  table.clear();
  requests.clear();
}

}  // namespace SoundEffects

namespace {
// Back as the process found it with every other program-wide state (kit::ResetProgramState).
const kit::ResetWith soundEffectsReset{kit::ResetStep::kState, [] {
  SoundEffects::Reset();
}};
}  // namespace
