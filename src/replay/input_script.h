#pragma once
// Scripted input for simulated runs: which keys and pad inputs are held in
// which frames.
//
// One rule per line: FRAMES ':' INPUTS. '#' starts a comment; blank lines are fine.
//   FRAMES  a frame (12), an inclusive range (12-40) or an open range (12-)
//   INPUTS  separated by spaces:
//           z x c up down left right escape space enter p pause   keys by name
//           key:N      a key by its code, 0..255
//           pad:B      joypad 1 input bit B, 0..31 (0 down, 1 left, 2 right, 3 up, 6 shot ...)
//           stick:X,Y  joypad 1's left stick, -1000..1000 each, y growing downward
//           pad        joypad 1 connected, nothing pressed (as pad bits, for the whole run)
//           nopad      no joypad 1 in these frames, in a script that uses one
//           unfocused  the window without the input focus in these frames
// Frames count main-loop passes from 0. The inputs of every rule covering a
// frame are held together. A script that uses the pad connects one for the whole run.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct ScriptRule {
  int first = 0;
  int last = -1;  // -1: to the end of the run
  std::vector<int> keys;
  std::uint32_t padMask = 0;
  bool hasStick = false;
  int stickX = 0;
  int stickY = 0;
  bool padAbsent = false;
  bool unfocused = false;
};

struct FrameInput {
  std::vector<int> keys;
  std::uint32_t padMask = 0;
  int stickX = 0;
  int stickY = 0;
  bool padAbsent = false;
  bool unfocused = false;
};

class InputScript {
 public:
  // Returns false and sets error to "line N: what is wrong" for a malformed script.
  bool Parse(const std::string& text, std::string& error);
  FrameInput At(int frame) const;
  // The same over frames 0 to frames - 1, as runs of frames held alike: each
  // pair is a run's first frame and its input (keys ascending, once each),
  // which lasts until the next pair's frame (the last until frames). In one
  // pass over the rules, however long the run.
  std::vector<std::pair<int, FrameInput>> Segments(int frames) const;
  bool UsesPad() const { return usesPad; }

 private:
  std::vector<ScriptRule> rules;
  bool usesPad = false;
};
