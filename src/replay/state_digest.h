#pragma once
// A one-line summary of the game's state, with a hash over every live object,
// so two runs can be compared exactly.
#include <string>

std::string GameDigest(int framesRun);
