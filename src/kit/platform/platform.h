#pragma once
// What the kit does differently on the desktop (platform_posix.cpp), in a
// browser (platform_web.cpp) and on Windows (platform_windows.cpp), each
// behind one narrow call.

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

// The environment variable's value, or nullptr where it is not set.
const char* Environment(const char* name);
// The processor time this process has used, user and system, in seconds.
double ProcessCpuSeconds();
// The most memory this process has held at once, in megabytes.
double PeakMemoryMegabytes();

// Sets the environment variable for this process and what it starts, unless it is set.
void SetEnvironmentDefault(const char* name, const char* value);

}  // namespace kit

namespace kit::internal {

// iconv's name for Windows' Shift-JIS: glibc knows CP932, the browser's C
// library (musl) only SHIFT_JIS, the same for the characters the game uses.
// (Windows converts code page 932 itself: shift_jis_windows.cpp.)
const char* ShiftJisCharset();

// Whether the window takes its icon from the program's own resources (icon
// 101, on Windows) instead of the picture the game draws.
bool WindowIconFromProgram();

// SDL shows an X box from a child it forks; such children of ours are closed,
// which makes SDL's wait for the box end at once. Nothing where boxes are not
// shown from a child.
void CloseBoxChildren();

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
