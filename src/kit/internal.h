#pragma once
// Shared between the kit's own modules only; nothing outside src/kit includes this.
#include <SDL.h>

namespace kit::internal {

SDL_Window* Window();
SDL_Renderer* Renderer();
SDL_Texture* BackBuffer();

// Each module sets up and releases what it owns when the kit starts and stops.
bool StartImages();
void StopImages();
bool StartText();
void StopText();
void StopSound();
// The MIDI songs must go before the mixer closes; the sound module calls this.
void ReleaseMidiSongs();
void StartJoypads();
void StopJoypads();
void HandleJoypadEvent(const SDL_Event& event);

}  // namespace kit::internal
