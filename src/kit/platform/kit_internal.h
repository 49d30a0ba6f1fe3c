#pragma once
// What the platform room lends the kit's other rooms (render, sound) and its
// start-up; nothing outside src/kit includes this.
#include <cstddef>
#include <string>
#include <vector>

#include <SDL.h>

namespace kit::internal {

// The one window; nullptr while the kit is not started.
SDL_Window* Window();

// Row y of a 32-bit surface's pixels.
inline Uint32* SurfaceRow(SDL_Surface* surface, int y) {
  return reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) +
                                   static_cast<std::ptrdiff_t>(y) * surface->pitch);
}
inline const Uint32* SourceRow(const SDL_Surface* source, int y) {
  return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(source->pixels) +
                                         static_cast<std::ptrdiff_t>(y) * source->pitch);
}

// A child forked from this process (SDL shows its error box from one) that
// calls exit() ends there, without the exit work of ours: our threads are not
// in the child, and a destructor could wait on them for ever. Called before
// the kit starts a thread.
void EndForkedChildrenAtExit();

// Has a fork wait for what a thread does between before() and after(): a fork
// copies only the forking thread, so a lock another thread holds (inside the
// allocator, say) would stay locked in the child. Once for the process;
// nothing where nothing forks.
void HoldForksAround(void (*before)(), void (*after)());

// While one is alive, what a library writes to standard error itself (libpng
// inside SDL_image: "libpng error: IDAT: CRC error") is kept instead: lines
// starting with the prefix go to lines, for the kit's log, and anything else
// (another thread's) goes on to standard error once it ends. Nothing where
// standard error cannot be swapped (the browser's console; a Windows program
// without a console, whose standard error goes nowhere).
class LibraryMessages {
 public:
  LibraryMessages(std::vector<std::string>& lines, const char* prefix);
  ~LibraryMessages();
  LibraryMessages(const LibraryMessages&) = delete;
  LibraryMessages& operator=(const LibraryMessages&) = delete;

 private:
  [[maybe_unused]] std::vector<std::string>& lines_;  // unused where nothing is swapped
  [[maybe_unused]] const char* prefix_;
  [[maybe_unused]] int scratch_ = -1;
  [[maybe_unused]] int saved_ = -1;
};

}  // namespace kit::internal
