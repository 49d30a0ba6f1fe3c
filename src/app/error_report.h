#pragma once
#include <string>

// Tells the user about an error the game survives: log line, alarm, message box.
void ReportError(const std::string& message);
