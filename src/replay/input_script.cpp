/*
 * Reads an input script into rules and answers what is held in a given frame. Parse turns each
 * non-blank line into one ScriptRule, a frame range with its inputs, and must have succeeded
 * before the two lookups mean anything. At merges the rules covering one frame by scanning them
 * all. Segments gives the same answer for a whole run by sweeping over the frames where rules
 * begin and end, so a change to how rules combine has to be made in both.
 */
#include "replay/input_script.h"

#include <algorithm>
#include <cctype>
#include <array>
#include <climits>
#include <map>
#include <sstream>

#include "kit/platform/input.h"

namespace {

// Names are stored in lower case because Parse lowers each token before looking it up. The codes
// must stay within 0..255, since Segments uses them as indexes into an array of 256 counters.
const std::map<std::string, int>& KeyNames() {
  static const std::map<std::string, int> names{
      {"escape", kit::kKeyEscape}, {"z", kit::kKeyZ},         {"x", kit::kKeyX},
      {"c", kit::kKeyC},           {"space", kit::kKeySpace}, {"enter", kit::kKeyReturn},
      {"up", kit::kKeyUp},         {"left", kit::kKeyLeft},   {"right", kit::kKeyRight},
      {"down", kit::kKeyDown},     {"p", kit::kKeyP},         {"pause", kit::kKeyPause},
  };
  return names;
}

// A whole decimal number within [lo, hi], nothing else.
bool ReadNumber(const std::string& text, int lo, int hi, int& value) {
  // Ten characters hold INT_MAX and keep v far from overflowing a long long, so the range test
  // further down sees the true number. On failure value is left as it was.
  if (text.empty() || text.size() > 10) return false;
  std::size_t i = 0;
  const bool negative = text[0] == '-';
  if (negative || text[0] == '+') i = 1;
  if (i == text.size()) return false;
  long long v = 0;
  for (; i < text.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    v = v * 10 + (text[i] - '0');
  }
  if (negative) v = -v;
  if (v < lo || v > hi) return false;
  value = static_cast<int>(v);
  return true;
}

// The cast through unsigned char is needed because tolower is undefined for negative values, which
// a plain char may hold for bytes above 127.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

// Starts from an empty rule list, so one object can parse several scripts in turn. On failure the
// rules of the lines before the bad one remain, so the result is usable only after true.
bool InputScript::Parse(const std::string& text, std::string& error) {
  rules.clear();
  usesPad = false;
  std::istringstream in(text);
  std::string line;
  int lineNumber = 0;
  while (std::getline(in, line)) {
    ++lineNumber;
    auto fail = [&](const std::string& what) {
      error = "line " + std::to_string(lineNumber) + ": " + what;
      return false;
    };
    // The comment goes first, so a colon inside it is not taken for the one that ends FRAMES. The
    // first colon left is the separator; later ones belong to inputs such as key:65.
    if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    const auto colon = line.find(':');
    if (colon == std::string::npos) return fail("expected FRAMES: INPUTS");
    std::string frames = line.substr(0, colon);
    // Blanks within FRAMES are dropped, so "12 - 40" reads as "12-40".
    frames.erase(std::remove_if(frames.begin(), frames.end(),
                                [](unsigned char c) { return std::isspace(c); }),
                 frames.end());
    ScriptRule rule;
    // The first dash splits the range: "12-40" gives 12 and 40, "12-" gives 12 and -1 for an open
    // end. "-5" fails, because the text before its dash is empty.
    const auto dash = frames.find('-');
    if (dash == std::string::npos) {
      if (!ReadNumber(frames, 0, INT_MAX, rule.first)) return fail("bad frame '" + frames + "'");
      rule.last = rule.first;
    } else {
      if (!ReadNumber(frames.substr(0, dash), 0, INT_MAX, rule.first))
        return fail("bad first frame in '" + frames + "'");
      const std::string end = frames.substr(dash + 1);
      if (end.empty()) {
        rule.last = -1;
      } else if (!ReadNumber(end, 0, INT_MAX, rule.last) || rule.last < rule.first) {
        return fail("bad last frame in '" + frames + "'");
      }
    }
    std::istringstream tokens(line.substr(colon + 1));
    std::string token;
    int count = 0;
    while (tokens >> token) {
      ++count;
      const std::string t = Lower(token);
      if (auto it = KeyNames().find(t); it != KeyNames().end()) {
        rule.keys.push_back(it->second);
      } else if (t.rfind("key:", 0) == 0) {
        int code = 0;
        if (!ReadNumber(t.substr(4), 0, 255, code)) return fail("bad key code in '" + token + "'");
        rule.keys.push_back(code);
      } else if (t.rfind("pad:", 0) == 0) {
        int bit = 0;
        if (!ReadNumber(t.substr(4), 0, 31, bit)) return fail("bad pad bit in '" + token + "'");
        rule.padMask |= 1u << bit;
        usesPad = true;
      } else if (t.rfind("stick:", 0) == 0) {
        const std::string xy = t.substr(6);
        const auto comma = xy.find(',');
        if (comma == std::string::npos ||
            !ReadNumber(xy.substr(0, comma), -1000, 1000, rule.stickX) ||
            !ReadNumber(xy.substr(comma + 1), -1000, 1000, rule.stickY))
          return fail("bad stick in '" + token + "' (stick:X,Y with -1000..1000)");
        rule.hasStick = true;
        usesPad = true;
      } else if (t == "pad") {
        usesPad = true;
      } else if (t == "nopad") {
        // Leaves usesPad alone: a script with nopad but no pad input has no pad in the first
        // place.
        rule.padAbsent = true;
      } else if (t == "unfocused") {
        rule.unfocused = true;
      } else {
        return fail("unknown input '" + token + "'");
      }
    }
    if (count == 0) return fail("no inputs after ':'");
    rules.push_back(rule);
  }
  return true;
}

// Keys are appended rule by rule, so they come in script order and a key held by two rules appears
// twice. For the stick the last covering rule replaces earlier ones, while masks and flags
// accumulate.
FrameInput InputScript::At(int frame) const {
  FrameInput input;
  for (const ScriptRule& rule : rules) {
    if (frame < rule.first || (rule.last >= 0 && frame > rule.last)) continue;
    input.keys.insert(input.keys.end(), rule.keys.begin(), rule.keys.end());
    input.padMask |= rule.padMask;
    if (rule.hasStick) {
      input.stickX = rule.stickX;
      input.stickY = rule.stickY;
    }
    input.padAbsent = input.padAbsent || rule.padAbsent;
    input.unfocused = input.unfocused || rule.unfocused;
  }
  return input;
}

std::vector<std::pair<int, FrameInput>> InputScript::Segments(int frames) const {
  // Where each rule begins (+) and ends (-), in frame order; at one frame the
  // ends come first.
  struct Edge {
    int frame;
    bool begins;
    std::size_t rule;
  };
  // With "0-9: z" and "5-: x" over 20 frames, the edges lie at 0, 5, 10 and 20, and the result is
  // z from 0, x and z from 5, x from 10.
  std::vector<Edge> edges;
  for (std::size_t i = 0; i < rules.size(); ++i) {
    const ScriptRule& r = rules[i];
    // The end is exclusive and cut to the run's length. It is computed in long long because last
    // may be INT_MAX, where adding 1 would overflow an int.
    const long long end = r.last < 0 ? frames : std::min<long long>(static_cast<long long>(r.last) + 1, frames);
    // A rule that starts at or after the run's end adds no edges. For the others the beginning
    // lies strictly before the end, so no counter below is lowered before it was raised.
    if (r.first >= end) continue;
    edges.push_back({r.first, true, i});
    edges.push_back({static_cast<int>(end), false, i});
  }
  std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) {
    return a.frame != b.frame ? a.frame < b.frame : (!a.begins && b.begins);
  });
  // Counts instead of flags: when two rules hold the same key and one ends, the count drops to 1
  // and the key stays held.
  std::array<int, 256> keys{};
  std::array<int, 32> bits{};
  int absent = 0, unfocused = 0;
  std::vector<std::size_t> sticks;  // ascending; the last rule in the file wins, as in At
  std::vector<std::pair<int, FrameInput>> out;
  std::size_t e = 0;
  for (int at = 0; at < frames;) {
    for (; e < edges.size() && edges[e].frame == at; ++e) {
      const ScriptRule& r = rules[edges[e].rule];
      const int step = edges[e].begins ? 1 : -1;
      for (int key : r.keys) keys[static_cast<std::size_t>(key)] += step;
      for (int b = 0; b < 32; ++b)
        if (r.padMask & (1u << b)) bits[static_cast<std::size_t>(b)] += step;
      absent += r.padAbsent ? step : 0;
      unfocused += r.unfocused ? step : 0;
      if (r.hasStick) {
        // Rule indexes are kept sorted, so back() is the latest rule in the script. On an end edge
        // lower_bound finds the rule's own index, which its begin edge inserted.
        const auto where = std::lower_bound(sticks.begin(), sticks.end(), edges[e].rule);
        if (step > 0) sticks.insert(where, edges[e].rule);
        else sticks.erase(where);
      }
    }
    FrameInput input;
    for (int k = 0; k < 256; ++k)
      if (keys[static_cast<std::size_t>(k)] > 0) input.keys.push_back(k);
    for (int b = 0; b < 32; ++b)
      if (bits[static_cast<std::size_t>(b)] > 0) input.padMask |= 1u << b;
    if (!sticks.empty()) {
      input.stickX = rules[sticks.back()].stickX;
      input.stickY = rules[sticks.back()].stickY;
    }
    input.padAbsent = absent > 0;
    input.unfocused = unfocused > 0;
    out.emplace_back(at, std::move(input));
    // All edges at this frame are used up, so the next one lies further on and the loop advances.
    // Frames before the first rule still get a pair with nothing held.
    at = e < edges.size() ? edges[e].frame : frames;
  }
  return out;
}
