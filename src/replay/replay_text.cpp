// The readable twin's writer, apart: only the simulator writes one.
#include <algorithm>
#include <map>
#include <sstream>

#include "kit/platform/input.h"
#include "replay/replay.h"

namespace replay {
namespace {

// Only the keys listed here are written by name; ToText writes a code without an entry as key:N.
const std::map<int, std::string>& KeyNames() {
  static const std::map<int, std::string> names{
      {kit::kKeyEscape, "escape"}, {kit::kKeyZ, "z"},         {kit::kKeyX, "x"},
      {kit::kKeyC, "c"},           {kit::kKeySpace, "space"}, {kit::kKeyReturn, "enter"},
      {kit::kKeyUp, "up"},         {kit::kKeyLeft, "left"},   {kit::kKeyRight, "right"},
      {kit::kKeyDown, "down"},     {kit::kKeyP, "p"},         {kit::kKeyPause, "pause"},
  };
  return names;
}

}  // namespace

std::string ToText(const Run& run) {
  std::ostringstream out;
  out << "# quillorb replay\n";
  out << "# game: " << run.gameVersion << "\n";
  out << "# build: " << run.build << "\n";
  out << "# resources: " << run.resources << "\n";
  out << "# seed: " << run.seed << "\n";
  if (run.hasLevel) out << "# level: " << run.level << "\n";
  out << "# frames: " << run.Frames() << "\n";
  for (const Checkpoint& c : run.checkpoints) out << "# checkpoint: " << c.frame << " " << Hex(c.hash) << "\n";
  // Once a script uses a pad, the spans without one have to say nopad; a run that never had a pad
  // leaves the word out.
  const bool usesPad = std::any_of(run.spans.begin(), run.spans.end(),
                                   [](const Span& s) { return s.input.padPresent; });
  bool padTold = false;
  std::uint32_t frame = 0;
  for (const Span& span : run.spans) {
    const Input& in = span.input;
    std::string tokens;
    auto add = [&tokens](const std::string& t) { tokens += (tokens.empty() ? "" : " ") + t; };
    for (std::uint8_t key : in.keys) {
      const auto it = KeyNames().find(key);
      add(it != KeyNames().end() ? it->second : "key:" + std::to_string(key));
    }
    for (int b = 0; b < 32; ++b)
      if (in.padMask & (1u << b)) add("pad:" + std::to_string(b));
    if (in.stickX != 0 || in.stickY != 0) add("stick:" + std::to_string(in.stickX) + "," + std::to_string(in.stickY));
    if (usesPad && !in.padPresent) add("nopad");
    // An idle pad leaves no button or stick token to show that it is there, so it is named once.
    // Any earlier span with a pad, pressed or idle, has set padTold and makes the word needless.
    if (in.padPresent && !padTold && in.padMask == 0 && in.stickX == 0 && in.stickY == 0) add("pad");
    if (in.padPresent) padTold = true;
    if (!in.focused) add("unfocused");
    // A span with nothing held gets no line, but its frames are still added below, so the ranges
    // after it stay in place.
    if (!tokens.empty()) {
      out << frame;
      // The range includes its last frame: 6 frames from frame 0 give 0-5, while a single frame at
      // 12 gives just 12.
      if (span.frames > 1) out << "-" << frame + span.frames - 1;
      out << ": " << tokens << "\n";
    }
    frame += span.frames;
  }
  return out.str();
}

}  // namespace replay
