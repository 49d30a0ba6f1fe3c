#pragma once
// The stage: its timeline, the game-over pause and the restart.
int UpdateStage();
