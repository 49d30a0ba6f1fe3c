#pragma once
// Whether an amount of memory could be had now: asked for and given back at
// once. Where a library does not survive running out half-way (FluidSynth),
// or where running out would end the game in the middle of its loading, the
// room is asked for first and the work left undone without it.
#include <cstddef>

namespace kit {

bool HasRoomFor(std::size_t bytes);

}  // namespace kit
