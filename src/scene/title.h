#pragma once
// The title screen: the dragon flies, any input starts the stage.
#include <string>

int UpdateTitle();
// The level line: "Level " and the level as the player counts it, from 1.
std::string TitleLevelText();
