#pragma once
// A run as the game played it: the input of every main-loop pass, the seed,
// the level it started at, which game and data played it, and the state's
// digest now and then to check a later playing against.
//
// Two forms: a compact binary file (kMagic, a format version, then the run
// length coded passes, deflated where zlib is built in) and the simulator's
// input script with a header of comments, its readable twin.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "replay/input_script.h"

namespace replay {

// A checkpoint's digest every this many passes, and one at the end.
inline constexpr std::uint32_t kCheckpointEvery = 600;
// The longest run a replay holds: the simulator's own limit (a little over 19 days).
inline constexpr std::uint32_t kMaxFrames = 100000000;
// Replay and script files larger than this are refused before they are read.
inline constexpr std::uintmax_t kMaxFileBytes = 4u << 20;
// At most this many runs of passes held alike: some eight hours of busy play.
// A longer recording keeps its beginning.
inline constexpr std::size_t kMaxSpans = 500000;
inline constexpr char kMagic[4] = {'Q', 'R', 'P', 'L'};
inline constexpr std::uint8_t kFormatVersion = 1;

// What the game read in one pass.
struct Input {
  std::vector<std::uint8_t> keys;  // held key codes, ascending; 0 is a mouse button on the window
  bool padPresent = false;
  std::uint32_t padMask = 0;
  int stickX = 0;
  int stickY = 0;
  bool focused = true;
  bool operator==(const Input&) const = default;
};

struct Span {
  Input input;
  std::uint32_t frames = 0;
};

struct Checkpoint {
  std::uint32_t frame = 0;  // passes run when it was taken
  std::uint64_t hash = 0;   // DigestHash of the state's digest line
};

struct Run {
  std::string gameVersion;
  std::string build;      // LogicBuildHash() of the game that played it
  std::string resources;  // ResourcesHash() of the res/ it played with
  std::uint32_t seed = 1;
  bool hasLevel = false;  // false: the level comes from the save, as for a plain script
  int level = 0;
  std::vector<Span> spans;
  std::vector<Checkpoint> checkpoints;

  std::uint32_t Frames() const { return frames; }
  // One more pass (or count alike); false, and nothing kept, past kMaxFrames.
  bool Append(const Input& input, std::uint32_t count = 1);
  // Sets the spans and their frame count at once (Decode).
  void SetSpans(std::vector<Span> all, std::uint32_t count) {
    spans = std::move(all);
    frames = count;
  }

 private:
  std::uint32_t frames = 0;
};

// The input of a script's frame, as a replay holds it; usesPad: the script's UsesPad().
Input FromScriptFrame(const FrameInput& frame, bool usesPad);
// A script's passes 0 to frames - 1 appended to run.
void AppendScript(const InputScript& script, std::uint32_t frames, Run& run);

std::vector<std::uint8_t> Encode(const Run& run);
// False with error set to a sentence for the player; run is then unspecified.
bool Decode(std::string_view bytes, Run& run, std::string& error);
bool LooksBinary(std::string_view bytes);

// The readable twin: a script whose header comments carry the rest.
std::string ToText(const Run& run);
// A script with or without that header; frames: the run's length where the
// header gives none (0: an error without one).
bool FromText(std::string_view text, std::uint32_t frames, Run& run, std::string& error);

// FNV-1a, 64 bits.
std::uint64_t DigestHash(std::string_view text);
std::string Hex(std::uint64_t value);

// This game's version, the hash of its sources that decide the play, and of
// the res/ folder in the working directory (read once).
const std::string& GameVersion();
const std::string& LogicBuildHash();
const std::string& ResourcesHash();
// The body deflated into packed, or false where this program cannot deflate
// (replay/deflate_zlib.cpp; replay/deflate_none.cpp where zlib is missing).
// Encode then keeps the run-length coding alone.
bool Deflate(const std::vector<std::uint8_t>& body, std::vector<std::uint8_t>& packed);

}  // namespace replay
