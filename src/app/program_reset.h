#pragma once
// Puts every piece of program-wide state back as it was when the process
// started: the game's state, its registries and the kit. The game itself never
// needs it; the test suite runs every test from here, all in one process.

void ResetProgramState();
