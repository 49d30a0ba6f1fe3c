#pragma once
// Modal error box. Without a display the caption and text go to standard
// error and nothing blocks.
#include <functional>
#include <string>

namespace kit {

void ShowErrorBox(const std::string& caption, const std::string& text);

// Tests see every box here instead of a window or standard error.
void SetErrorBoxSinkForTesting(std::function<void(const std::string&, const std::string&)> sink);

}  // namespace kit
