#pragma once
// Images by name.
#include <string>

namespace GraphicsRegistry {
bool LoadImages();
bool LoadBackgrounds();
void CutSheets();
int& Image(const std::string& name);
int& Background(const std::string& name);
// Forgets every name, as at start-up; the kit owns the images themselves.
void Reset();
}  // namespace GraphicsRegistry
