#pragma once
// Text with TrueType fonts. Text is UTF-8. Rendered text is cached by font and
// text (rasterised white, coloured at drawing time), so redrawing a text in any
// colour is one texture copy. The cache keeps the most recently drawn few
// hundred texts.
#include <string>

namespace kit {

// Returns a font handle, or -1 when the file cannot be opened as a font.
int CreateFontFromFile(const std::string& path, int pixelSize);
// Width of the text in pixels, unscaled; 0 for an invalid font.
int TextWidth(const std::string& text, int font);
// Extent of the text set top to bottom: one line advance per character.
int TextHeightVertical(const std::string& text, int font);
// Draws the text with its top-left at (x, y), scaled, in the colour (0xRRGGBB)
// under the current brightness and blend mode. Returns 0, or -1 for an
// invalid font or a text that cannot be rendered.
int DrawText(int x, int y, double scaleX, double scaleY, const std::string& text, int colour,
             int font);

// Whether the font has a glyph of its own for every character of the UTF-8 text.
bool FontHasGlyphs(int font, const std::string& text);

// Rasterisations done so far (the benchmark compares it with and without the cache).
long TextRasterisations();
void SetTextCacheEnabled(bool enabled);
inline constexpr int kTextCacheCapacity = 512;

}  // namespace kit
