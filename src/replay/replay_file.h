#pragma once
// Script and replay files as the simulator, the page and the game read them:
// a plain file of at most kMaxFileBytes, whatever its name says, or a sentence
// saying why not. A pipe would wait for ever, a device never ends and a
// folder holds no script.
#include <cstdint>
#include <string>

#include "replay/replay.h"

namespace replay {

bool ReadInputFile(const std::string& path, std::string& bytes, std::string& error);
// A binary replay, or a script (with or without a replay's header) running
// frames passes where its header gives no count.
bool LoadRun(const std::string& path, std::uint32_t frames, Run& run, std::string& error);
// A binary replay only (the page's: the text twin is for the desktop's tools).
bool LoadBinaryRun(const std::string& path, Run& run, std::string& error);

}  // namespace replay
