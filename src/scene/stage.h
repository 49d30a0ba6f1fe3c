#pragma once
// The stage: its timeline, the game-over pause and the restart.
#include <functional>

int UpdateStage();

// The restart after a defeat saves the level. Saving is app's, so app hands
// the stage what to call; without it nothing is saved.
void SetSaveRequest(std::function<void()> save);
