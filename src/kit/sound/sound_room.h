#pragma once
// What the kit's start-up (src/kit/kit.cpp) asks of the sound room.

namespace kit::internal {

// Closes the audio device, the music with it; safe when it never opened.
void StopSound();
// Lets the start-up read of the sound font begin (it waits for the first
// pass) and takes the synthesiser on once it is ready; called every pass.
void AdoptSoundFontWhenReady();
}  // namespace kit::internal
