// Placeholder until the presentation modules land.
#include "gfx/background.h"
#include "gfx/draw.h"
#include "gfx/graphics_registry.h"
#include "gfx/status_display.h"

#include <map>

// With a count of 0, a loop over the scan results ends before it asks for Next.
int FileList::Scan(const std::string&, const std::string&) { return 0; }
std::string FileList::Next() { return {}; }
// The separator is ignored: "a,b" comes back as the single piece "a,b".
std::vector<std::string> SplitString(const std::string& text, const std::string&) { return {text}; }
std::string BaseName(const std::string& path) { return path; }
namespace GraphicsRegistry {
bool LoadImages() { return true; }
bool LoadBackgrounds() { return true; }
void CutSheets() {}
// The map must be static because the caller gets a reference into it; a name not seen before
// starts at 0.
int& Image(const std::string& name) { static std::map<std::string, int> m; return m[name]; }
int& Background(const std::string& name) { static std::map<std::string, int> m; return m[name]; }
}  // namespace GraphicsRegistry
void DrawBoxInWorld(double, double, double, double, int) {}
void DrawCircleInWorld(double, double, double, int) {}
int DrawOutlinedText(int, int, int, int, double, double, const std::string&) { return 0; }
int DrawAlignedText(int, int, int, int, int, double, double, const std::string&) { return 0; }
int DrawAlignedTextInWorld(double, double, int, int, int, double, double, const std::string&) { return 0; }
// The minimum digit count is ignored, so 7 gives "7" even when three digits are asked for.
std::string IntToText(int value, int) { return std::to_string(value); }
namespace FontTable {
int& Font(int index) { static std::map<int, int> m; return m[index]; }
}
bool LoadFonts() { return true; }
void ComposeLayers() {}
void DrawStatusDisplay(const CPlayer&, int, int) {}
void DrawBackground() {}
