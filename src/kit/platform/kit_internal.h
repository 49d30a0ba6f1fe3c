#pragma once
// What the platform room lends the kit's other rooms (render, sound) and its
// start-up; nothing outside src/kit includes this.
#include <cstddef>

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

}  // namespace kit::internal
