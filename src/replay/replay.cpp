/*
 * Turns a Run into the compact binary form and back, and builds one from a script with header
 * comments. Encode lays the run out as a body ending in a hash, deflates it where possible and
 * puts a short plain header in front; Decode undoes these steps in reverse, checking each before
 * it relies on the next. FromText takes the header comments first, then has InputScript parse the
 * same text and AppendScript turn it into spans. Writing and reading mirror each other field by
 * field, so a change of order or width on one side needs the other and a new kFormatVersion.
 */
#include "replay/replay.h"

#include <algorithm>
#include <cstring>
#include <sstream>

#include "kit/platform/file_search.h"
#include "kit/platform/input.h"
#include "kit/platform/regular_file.h"

#if QUILLORB_REPLAY_DEFLATE
#include <zlib.h>
#endif

namespace replay {

// Written by the build from the game's sources (cmake/logic_hash.cmake).
extern const char kLogicBuild[];
// The extern is needed: a const at namespace scope would otherwise be private to its own source
// file and fail to link.
extern const char kGameVersion[];

namespace {

// The eight keys a run holds most, one bit each; any other key is listed.
constexpr std::uint8_t kCommonKeys[8] = {kit::kKeyUp, kit::kKeyDown, kit::kKeyLeft, kit::kKeyRight,
                                         kit::kKeyZ,  kit::kKeyX,    kit::kKeyC,    kit::kKeyEscape};
// Tells which optional parts follow a span's two fixed bytes. The five bits add up to 31, which is
// why ReadInput refuses flags of 32 or more; a new bit has to move that limit.
enum SpanFlag : std::uint8_t {
  kPadPresent = 1,
  kUnfocused = 2,
  kStick = 4,
  kOtherKeys = 8,
  kPadBits = 16,
};
enum FileFlag : std::uint8_t { kDeflated = 1 };
// The body, once inflated, is at most this long: kMaxSpans and more.
constexpr std::uint32_t kMaxBodyBytes = 8u << 20;
// Reader::Text refuses longer names and FromText cuts to this length, so a run made from text can
// be encoded and read again.
constexpr std::size_t kMaxName = 64;
constexpr std::size_t kHeaderBytes = 4 + 1 + 1 + 4;

class Writer {
 public:
  std::vector<std::uint8_t> bytes;
  void Byte(std::uint8_t b) { bytes.push_back(b); }
  // Seven bits a byte, lowest first, the top bit set while more follow: 300 becomes 0xAC 0x02.
  // Values below 128 take one byte.
  void Varint(std::uint64_t v) {
    while (v >= 0x80) {
      Byte(static_cast<std::uint8_t>(v | 0x80));
      v >>= 7;
    }
    Byte(static_cast<std::uint8_t>(v));
  }
  // Folds the sign into the lowest bit so small negatives stay short: 0, -1, 1, -2 become 0, 1, 2,
  // 3. A plain cast of -1 would take ten bytes as a varint.
  void Signed(std::int64_t v) { Varint((static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63)); }
  // Lowest byte first by shifting, so the file is the same whatever the machine's byte order.
  void Fixed(std::uint64_t v, int size) {
    for (int i = 0; i < size; ++i) Byte(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void Text(const std::string& s) {
    Varint(s.size());
    bytes.insert(bytes.end(), s.begin(), s.end());
  }
};

// Reads over bytes it does not own, which must outlive it. A failed read clears ok for good and
// yields zero or an empty string, so callers may read several fields and test ok once, but must do
// so before using the values.
class Reader {
 public:
  explicit Reader(std::string_view b) : bytes(b) {}
  bool ok = true;
  bool AtEnd() const { return pos == bytes.size(); }
  std::uint8_t Byte() {
    if (pos >= bytes.size()) return Bad(), 0;
    return static_cast<std::uint8_t>(bytes[pos++]);
  }
  std::uint64_t Varint() {
    std::uint64_t v = 0;
    // Ten bytes are enough for 64 bits; a number still unfinished after them is refused.
    for (int shift = 0; shift < 64 && ok; shift += 7) {
      const std::uint8_t b = Byte();
      v |= static_cast<std::uint64_t>(b & 0x7f) << shift;
      if (!(b & 0x80)) return v;
    }
    return Bad(), 0;
  }
  std::int64_t Signed() {
    const std::uint64_t v = Varint();
    // Undoes Writer::Signed: 5 gives 2 ^ -1, which is -3.
    return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1);
  }
  std::uint64_t Fixed(int size) {
    std::uint64_t v = 0;
    for (int i = 0; i < size; ++i) v |= static_cast<std::uint64_t>(Byte()) << (8 * i);
    return v;
  }
  std::string Text() {
    const std::uint64_t n = Varint();
    // Compared with what is left, not as pos + n, so a huge n cannot wrap around. pos never
    // exceeds the size, so the subtraction cannot either.
    if (n > kMaxName || n > bytes.size() - pos) return Bad(), std::string();
    std::string s(bytes.substr(pos, n));
    pos += n;
    return s;
  }
  void Bad() { ok = false; }

 private:
  std::string_view bytes;
  std::size_t pos = 0;
};

// Writes flags, common keys, then whichever of other keys, pad bits and stick are not at rest.
// Keys must be free of duplicates, since ReadInput refuses an uncommon key listed twice.
void WriteInput(Writer& w, const Input& in) {
  std::uint8_t common = 0;
  std::vector<std::uint8_t> others;
  for (std::uint8_t key : in.keys) {
    const auto* at = std::find(std::begin(kCommonKeys), std::end(kCommonKeys), key);
    // The bit is the key's place in kCommonKeys: up and Z together give 1 + 16 = 17. Reordering
    // that table would change the meaning of files already written.
    if (at != std::end(kCommonKeys)) common |= static_cast<std::uint8_t>(1u << (at - kCommonKeys));
    else others.push_back(key);
  }
  std::uint8_t flags = 0;
  if (in.padPresent) flags |= kPadPresent;
  if (!in.focused) flags |= kUnfocused;
  if (in.stickX != 0 || in.stickY != 0) flags |= kStick;
  if (!others.empty()) flags |= kOtherKeys;
  if (in.padMask != 0) flags |= kPadBits;
  w.Byte(flags);
  w.Byte(common);
  if (flags & kOtherKeys) {
    w.Varint(others.size());
    for (std::uint8_t key : others) w.Byte(key);
  }
  if (flags & kPadBits) w.Varint(in.padMask);
  if (flags & kStick) {
    w.Signed(in.stickX);
    w.Signed(in.stickY);
  }
}

bool ReadInput(Reader& r, Input& in) {
  const std::uint8_t flags = r.Byte();
  const std::uint8_t common = r.Byte();
  // Flags with an unknown bit announce data this reader cannot skip.
  if (flags >= 32) return false;
  in = Input{};
  in.padPresent = flags & kPadPresent;
  in.focused = !(flags & kUnfocused);
  for (int b = 0; b < 8; ++b)
    if (common & (1u << b)) in.keys.push_back(kCommonKeys[b]);
  if (flags & kOtherKeys) {
    const std::uint64_t n = r.Varint();
    if (n == 0 || n > 256) return false;
    for (std::uint64_t i = 0; i < n && r.ok; ++i) {
      const std::uint8_t key = r.Byte();
      // A common key belongs in its bit, so finding one in the list means the data did not come
      // from WriteInput.
      if (std::find(std::begin(kCommonKeys), std::end(kCommonKeys), key) != std::end(kCommonKeys)) return false;
      in.keys.push_back(key);
    }
    std::sort(in.keys.begin(), in.keys.end());
    if (std::adjacent_find(in.keys.begin(), in.keys.end()) != in.keys.end()) return false;
  }
  // The bits come out in table order, but Input keeps its keys ascending and compares them in
  // order, so inputs holding the same keys would otherwise differ.
  std::sort(in.keys.begin(), in.keys.end());
  if (flags & kPadBits) {
    const std::uint64_t mask = r.Varint();
    if (mask == 0 || mask > 0xffffffffu) return false;
    in.padMask = static_cast<std::uint32_t>(mask);
  }
  if (flags & kStick) {
    const std::int64_t x = r.Signed(), y = r.Signed();
    // A centred stick is written by leaving the flag out, so 0,0 here is refused like values out
    // of range.
    if (x < -1000 || x > 1000 || y < -1000 || y > 1000 || (x == 0 && y == 0)) return false;
    in.stickX = static_cast<int>(x);
    in.stickY = static_cast<int>(y);
  }
  return r.ok;
}

std::vector<std::uint8_t> EncodeBody(const Run& run) {
  Writer w;
  w.Text(run.gameVersion);
  w.Text(run.build);
  w.Text(run.resources);
  w.Varint(run.seed);
  w.Byte(run.hasLevel ? 1 : 0);
  w.Signed(run.level);
  w.Varint(run.spans.size());
  for (const Span& span : run.spans) {
    w.Varint(span.frames);
    WriteInput(w, span.input);
  }
  w.Varint(run.checkpoints.size());
  std::uint32_t last = 0;
  for (const Checkpoint& c : run.checkpoints) {
    // Stored as the distance from the checkpoint before: 600, 1200, 1500 become 600, 600, 300.
    // This relies on the frames ascending.
    w.Varint(c.frame - last);
    w.Fixed(c.hash, 8);
    last = c.frame;
  }
  // The hash covers everything written so far and is computed before its own eight bytes are
  // added.
  w.Fixed(DigestHash(std::string_view(reinterpret_cast<const char*>(w.bytes.data()), w.bytes.size())), 8);
  return w.bytes;
}

// Checks the closing hash before parsing, then still tests each count and range. run is reset and
// filled as it goes, so after a failure it may hold part of a run.
bool DecodeBody(std::string_view body, Run& run, std::string& error) {
  auto fail = [&error](const char* what) {
    error = what;
    return false;
  };
  if (body.size() < 8) return fail("it is cut short");
  const std::string_view content = body.substr(0, body.size() - 8);
  Reader check(body.substr(body.size() - 8));
  if (check.Fixed(8) != DigestHash(content)) return fail("it is damaged or was altered (its check does not match)");
  Reader r(content);
  run = Run{};
  run.gameVersion = r.Text();
  run.build = r.Text();
  run.resources = r.Text();
  const std::uint64_t seed = r.Varint();
  const std::uint8_t hasLevel = r.Byte();
  const std::int64_t level = r.Signed();
  if (!r.ok || seed > 0xffffffffu || hasLevel > 1 || level < INT32_MIN || level > INT32_MAX)
    return fail("its header is damaged");
  run.seed = static_cast<std::uint32_t>(seed);
  run.hasLevel = hasLevel == 1;
  run.level = static_cast<int>(level);
  const std::uint64_t spans = r.Varint();
  // Every span takes at least three bytes.
  if (!r.ok || spans > content.size() / 3) return fail("its passes are damaged");
  if (spans > kMaxSpans) return fail("it is longer than any run can be");
  std::vector<Span> all;
  std::uint64_t frames = 0;
  for (std::uint64_t i = 0; i < spans; ++i) {
    Span span;
    const std::uint64_t n = r.Varint();
    if (!r.ok || n == 0 || n > kMaxFrames || !ReadInput(r, span.input)) return fail("its passes are damaged");
    frames += n;
    // Tested after each addition, so the total stays small enough for the 64-bit sum and the later
    // 32-bit cast.
    if (frames > kMaxFrames) return fail("it is longer than any run can be");
    span.frames = static_cast<std::uint32_t>(n);
    all.push_back(std::move(span));
  }
  run.SetSpans(std::move(all), static_cast<std::uint32_t>(frames));
  const std::uint64_t count = r.Varint();
  // One checkpoint per kCheckpointEvery passes and one at the end, with one to spare: 1500 passes
  // give 2 + 1, and up to 4 are accepted.
  if (!r.ok || count > frames / kCheckpointEvery + 2) return fail("its checkpoints are damaged");
  std::uint64_t at = 0;
  for (std::uint64_t i = 0; i < count; ++i) {
    at += r.Varint();
    const std::uint64_t hash = r.Fixed(8);
    // Frames must strictly ascend. This also catches a distance so large that the sum wraps
    // around, since it then lands at or below the previous frame.
    if (!r.ok || at > frames || (i > 0 && at <= run.checkpoints.back().frame)) return fail("its checkpoints are damaged");
    run.checkpoints.push_back({static_cast<std::uint32_t>(at), hash});
  }
  if (!r.AtEnd()) return fail("it has bytes after its end");
  return true;
}

}  // namespace

bool Run::Append(const Input& input, std::uint32_t count) {
  if (count == 0) return true;
  // Written as a subtraction because frames + count could overflow 32 bits. It depends on frames
  // never passing kMaxFrames, which DecodeBody also ensures before SetSpans.
  if (count > kMaxFrames - frames) return false;
  frames += count;
  // Passes held alike extend the last span, so a key held for 60 passes is one span of 60.
  if (!spans.empty() && spans.back().input == input) {
    spans.back().frames += count;
  } else {
    spans.push_back({input, count});
  }
  return true;
}

void AppendScript(const InputScript& script, std::uint32_t frames, Run& run) {
  const auto segments = script.Segments(static_cast<int>(std::min<std::uint32_t>(frames, INT32_MAX)));
  for (std::size_t i = 0; i < segments.size(); ++i) {
    // A segment lasts until the next one starts: starts at 0 and 12 in a run of 40 give 12 and 28
    // passes. Neighbours that turn out equal, as from "0-9: z" and "10-19: z", are joined by
    // Append.
    const int end = i + 1 < segments.size() ? segments[i + 1].first : static_cast<int>(frames);
    run.Append(FromScriptFrame(segments[i].second, script.UsesPad()),
               static_cast<std::uint32_t>(end - segments[i].first));
  }
}

Input FromScriptFrame(const FrameInput& frame, bool usesPad) {
  Input in;
  for (int key : frame.keys)
    if (key >= 0 && key < 256) in.keys.push_back(static_cast<std::uint8_t>(key));
  // InputScript::At may give keys unsorted and repeated, while Input needs them ascending and once
  // each.
  std::sort(in.keys.begin(), in.keys.end());
  in.keys.erase(std::unique(in.keys.begin(), in.keys.end()), in.keys.end());
  // Once a script uses the pad it counts as connected in every frame without nopad, even where no
  // pad input is held.
  in.padPresent = usesPad && !frame.padAbsent;
  in.padMask = frame.padMask;
  in.stickX = frame.stickX;
  in.stickY = frame.stickY;
  in.focused = !frame.unfocused;
  return in;
}

bool LooksBinary(std::string_view bytes) {
  return bytes.size() >= 4 && std::memcmp(bytes.data(), kMagic, 4) == 0;
}

std::vector<std::uint8_t> Encode(const Run& run) {
  const std::vector<std::uint8_t> body = EncodeBody(run);
  std::vector<std::uint8_t> packed;
  const bool deflated = Deflate(body, packed);
  Writer w;
  w.bytes.assign(std::begin(kMagic), std::end(kMagic));
  w.Byte(kFormatVersion);
  w.Byte(deflated ? kDeflated : 0);
  // The length before deflating, in both cases: Decode sizes its buffer by it and checks the
  // result against it.
  w.Fixed(body.size(), 4);
  const std::vector<std::uint8_t>& rest = deflated ? packed : body;
  w.bytes.insert(w.bytes.end(), rest.begin(), rest.end());
  return w.bytes;
}

bool Decode(std::string_view bytes, Run& run, std::string& error) {
  if (!LooksBinary(bytes)) {
    error = "it is not a Quillorb replay";
    return false;
  }
  if (bytes.size() < kHeaderBytes) {
    error = "it is cut short";
    return false;
  }
  Reader header(bytes.substr(4, kHeaderBytes - 4));
  const std::uint8_t version = header.Byte();
  const std::uint8_t flags = header.Byte();
  const std::uint64_t size = header.Fixed(4);
  // Tested before flags and size, whose meaning another format could change.
  if (version != kFormatVersion) {
    error = "it was written in replay format " + std::to_string(version) + ", and this game reads format " +
            std::to_string(kFormatVersion);
    return false;
  }
  // The size comes from the file and decides the allocation below, so it is bounded first.
  if ((flags & ~kDeflated) != 0 || size > kMaxBodyBytes) {
    error = "its header is damaged";
    return false;
  }
  const std::string_view rest = bytes.substr(kHeaderBytes);
  if (!(flags & kDeflated)) {
    if (rest.size() != size) {
      error = rest.size() < size ? "it is cut short" : "it has bytes after its end";
      return false;
    }
    return DecodeBody(rest, run, error);
  }
#if QUILLORB_REPLAY_DEFLATE
  std::string body(size, '\0');
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) {
    error = "there is no memory to read it";
    return false;
  }
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(rest.data()));
  stream.avail_in = static_cast<uInt>(rest.size());
  stream.next_out = reinterpret_cast<Bytef*>(body.data());
  stream.avail_out = static_cast<uInt>(size);
  // One call with Z_FINISH suffices because input and output are both whole in memory. Success
  // needs the stream's end and exactly the declared number of bytes.
  const int status = inflate(&stream, Z_FINISH);
  const bool whole = status == Z_STREAM_END && stream.total_out == size;
  // All the input taken and the stream not at its end: the rest is missing;
  // the room declared filled with input left: the declared size is wrong.
  const bool cut = (status == Z_BUF_ERROR || status == Z_OK) && stream.avail_in == 0;
  const bool moreOut = (status == Z_BUF_ERROR || status == Z_OK) && stream.avail_out == 0 && !cut;
  const uInt left = stream.avail_in;
  // Called before any of the returns below, so zlib's memory is freed on failure too.
  inflateEnd(&stream);
  if (!whole) {
    error = cut ? "it is cut short" : moreOut ? "its header is damaged" : "it is damaged (it does not inflate)";
    return false;
  }
  if (left != 0) {
    error = "it has bytes after its end";
    return false;
  }
  return DecodeBody(body, run, error);
#else
  error = "it is deflated, and this build of the game reads only replays that are not";
  return false;
#endif
}

namespace {

// The value after "# NAME:" in a header line, or false.
bool HeaderValue(const std::string& line, const std::string& name, std::string& value) {
  // The match is exact from the first column: "# seed: 5" counts, "#seed: 5" is an ordinary
  // comment. Trailing blanks and the carriage return of a CRLF line are cut afterwards, since
  // ReadUnsigned accepts nothing after the digits.
  const std::string prefix = "# " + name + ":";
  if (line.rfind(prefix, 0) != 0) return false;
  std::istringstream in(line.substr(prefix.size()));
  std::getline(in >> std::ws, value);
  while (!value.empty() && (value.back() == '\r' || value.back() == ' ')) value.pop_back();
  return true;
}

bool ReadUnsigned(const std::string& text, std::uint64_t hi, std::uint64_t& value, int base = 10) {
  // Twenty characters fit the largest 64-bit number in decimal.
  if (text.empty() || text.size() > 20) return false;
  char* end = nullptr;
  // strtoull reports overflow through errno but does not clear it on success, so an old error
  // would be taken for its own.
  errno = 0;
  const unsigned long long v = std::strtoull(text.c_str(), &end, base);
  if (errno != 0 || *end != '\0' || text[0] == '-' || text[0] == '+' || v > hi) return false;
  value = v;
  return true;
}

}  // namespace

// The header lines start with '#', so the script parser skips them and both passes can read the
// same text. A frames line overrides the frames argument, and a seed that is not given stays at
// Run's default.
bool FromText(std::string_view text, std::uint32_t frames, Run& run, std::string& error) {
  run = Run{};
  std::istringstream lines{std::string(text)};
  std::string line, value;
  std::uint64_t n = 0;
  bool framesGiven = false;
  while (std::getline(lines, line)) {
    if (line.rfind("#", 0) != 0) continue;
    if (HeaderValue(line, "game", value)) {
      run.gameVersion = value.substr(0, kMaxName);
    } else if (HeaderValue(line, "build", value)) {
      run.build = value.substr(0, kMaxName);
    } else if (HeaderValue(line, "resources", value)) {
      run.resources = value.substr(0, kMaxName);
    } else if (HeaderValue(line, "seed", value)) {
      if (!ReadUnsigned(value, 0xffffffffu, n)) return error = "bad seed '" + value + "'", false;
      run.seed = static_cast<std::uint32_t>(n);
    } else if (HeaderValue(line, "level", value)) {
      std::uint64_t magnitude = 0;
      const bool negative = !value.empty() && value[0] == '-';
      // The sign is taken off first because ReadUnsigned refuses it. The magnitude stops at
      // 2147483647, so negating it fits an int.
      if (!ReadUnsigned(negative ? value.substr(1) : value, 2147483647u, magnitude))
        return error = "bad level '" + value + "'", false;
      run.hasLevel = true;
      run.level = negative ? -static_cast<int>(magnitude) : static_cast<int>(magnitude);
    } else if (HeaderValue(line, "frames", value)) {
      if (!ReadUnsigned(value, kMaxFrames, n)) return error = "bad frame count '" + value + "'", false;
      frames = static_cast<std::uint32_t>(n);
      framesGiven = true;
    } else if (HeaderValue(line, "checkpoint", value)) {
      const auto space = value.find(' ');
      std::uint64_t at = 0, hash = 0;
      // The form is a decimal frame, a space and a hexadecimal hash. Frames must ascend, as
      // EncodeBody stores their distances.
      if (space == std::string::npos || !ReadUnsigned(value.substr(0, space), kMaxFrames, at) ||
          !ReadUnsigned(value.substr(space + 1), UINT64_MAX, hash, 16) ||
          (!run.checkpoints.empty() && at <= run.checkpoints.back().frame) ||
          run.checkpoints.size() > kMaxFrames / kCheckpointEvery + 2)
        return error = "bad checkpoint '" + value + "'", false;
      run.checkpoints.push_back({static_cast<std::uint32_t>(at), hash});
    }
  }
  // framesGiven tells a header saying 0, which is accepted, from no length at all.
  if (frames == 0 && !framesGiven) return error = "it says nothing of how many frames it runs (# frames: N)", false;
  // Waits until all lines are read, because the frames line may follow the checkpoints.
  if (!run.checkpoints.empty() && run.checkpoints.back().frame > frames)
    return error = "a checkpoint lies after the run's end", false;
  InputScript script;
  if (!script.Parse(std::string(text), error)) return false;
  AppendScript(script, frames, run);
  return true;
}

std::uint64_t DigestHash(std::string_view text) {
  std::uint64_t h = 1469598103934665603ull;
  for (const char c : text) {
    // Without the cast a char above 127 could be negative and flip the upper bits too, giving
    // different hashes on different platforms.
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  return h;
}

// Fills from the last digit backwards and keeps leading zeros: 255 gives 00000000000000ff.
std::string Hex(std::uint64_t value) {
  char text[17];
  for (int i = 15; i >= 0; --i, value >>= 4) text[i] = "0123456789abcdef"[value & 15];
  text[16] = '\0';
  return text;
}

const std::string& GameVersion() {
  static const std::string version = kGameVersion;
  return version;
}

const std::string& LogicBuildHash() {
  static const std::string hash = kLogicBuild;
  return hash;
}

// The files of res/ by their path inside it, in order, each with its bytes.
const std::string& ResourcesHash() {
  // Computed on the first call and kept, so later changes to the folder do not show until the
  // program starts again.
  static const std::string hash = [] {
    kit::FileList files;
    files.Scan("res", "*");
    std::vector<std::string> names;
    while (!files.AtEnd()) names.push_back(files.Next());
    // A directory scan promises no order, and the chained hash below depends on it.
    std::sort(names.begin(), names.end());
    std::uint64_t h = DigestHash("");
    for (const std::string& name : names) {
      if (name.empty()) continue;
      const auto bytes = kit::ReadRegularFile(name, 256u << 20);
      // The zero byte keeps name and content hash apart. A file that cannot be read still counts
      // by its name, with a hash of 0.
      std::string entry = name + '\0' + Hex(bytes ? DigestHash(std::string_view(
                                                       reinterpret_cast<const char*>(bytes->data()), bytes->size()))
                                                 : 0);
      // Each step hashes the previous result together with the entry, so a renamed, added or
      // changed file alters the final value.
      h = DigestHash(Hex(h) + entry);
    }
    return Hex(h);
  }();
  return hash;
}


}  // namespace replay
