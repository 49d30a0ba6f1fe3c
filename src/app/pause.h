#pragma once
// Pausing the stage: P or the Pause key freeze the game and press it again to
// go on. Gameplay, the timeline and the sound effects stop and the music holds
// where it is; the frame keeps its pace, so going on never rushes to catch up.
// The title has nothing to pause; there P and Pause do nothing.

// Reads this pass's keys. Returns true when the pass stays frozen: no scene,
// no sound effects, and the frame counter does not advance. A pause asked for
// in the stage begins after this pass's scene, whose picture is the one kept;
// with drawing allowed that pass is drawn even if pacing would skip it.
bool UpdatePause(bool drawingAllowed);
// After the scene of a pass that asked for the pause: keeps the picture and
// holds the music and the sound effects.
void EnterPauseIfAsked();
// A frozen pass's picture: the kept one with "PAUSE" over it.
void DrawPausedPicture();
bool IsPaused();
// Running again, with no picture kept; for a fresh start of the whole program.
void ResetPause();
