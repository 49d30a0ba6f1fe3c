#pragma once
// Modal error box. Without a display the caption and text go to standard
// error and nothing blocks.
#include <string>

namespace kit {

void ShowErrorBox(const std::string& caption, const std::string& text);

}  // namespace kit
