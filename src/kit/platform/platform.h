#pragma once
// What the kit does differently on the desktop (platform_posix.cpp) and in a
// browser (platform_web.cpp), each behind one narrow call.

#include <functional>

namespace kit {

// Calls pass once per frame until it returns false, then done. The desktop
// loops here (the pass paces itself); a browser calls it from the page's
// animation frames, and RunFrames returns at once, the program living on;
// after done, the page hears of the end (Module.onGameEnd).
void RunFrames(const std::function<bool()>& pass, const std::function<void()>& done);

// Makes what was just written (the save) last: a browser keeps its files in
// memory until they are flushed to its own store (IndexedDB). Nothing to do
// on the desktop, where the write itself has done it.
void FlushWrittenFiles();

}  // namespace kit

namespace kit::internal {

// iconv's name for Windows' Shift-JIS: glibc knows CP932, the browser's C
// library (musl) only SHIFT_JIS, the same for the characters the game uses.
const char* ShiftJisCharset();

// While one is alive, ALSA's library does not write its failed probes of sound
// cards to stderr. A browser has no ALSA: there it does nothing.
class QuietSoundCardProbe {
 public:
  QuietSoundCardProbe();
  ~QuietSoundCardProbe();
  QuietSoundCardProbe(const QuietSoundCardProbe&) = delete;
  QuietSoundCardProbe& operator=(const QuietSoundCardProbe&) = delete;

 private:
  void* library_ = nullptr;
  void* setHandler_ = nullptr;
};

}  // namespace kit::internal
