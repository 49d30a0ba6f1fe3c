#pragma once
// Text with TrueType fonts. Text is UTF-8. Rendered text is cached by font,
// text and colour, so redrawing the same text is one texture copy.
#include <string>

namespace kit {

// Returns a font handle, or -1 when the file cannot be opened.
int CreateFontFromFile(const std::string& path, int pixelSize);
// Width of the text in pixels, unscaled; 0 for an invalid font.
int TextWidth(const std::string& text, int font);
// Extent of the text set top to bottom: one line advance per character.
int TextHeightVertical(const std::string& text, int font);
// Draws the text with its top-left at (x, y), scaled. Returns 0, or -1 for an invalid font.
int DrawText(int x, int y, double scaleX, double scaleY, const std::string& text, int colour,
             int font);

// Rasterisations done so far (the benchmark compares it with and without the cache).
long TextRasterisations();
void SetTextCacheEnabled(bool enabled);

}  // namespace kit
