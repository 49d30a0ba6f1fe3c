#pragma once
// What all drawing code shares: world-space shapes (placed by the view origin
// of the game state), text helpers, the font table and the two off-screen layers.
#include <string>

#include "shared/game_state.h"  // ViewOrigin

inline int UpperLayer = 0;
inline int LowerLayer = 0;

void DrawBoxInWorld(double x1, double y1, double x2, double y2, int colour);
void DrawCircleInWorld(double x, double y, double radius, int colour);
int DrawOutlinedText(int x, int y, int colour, int font, double scaleX, double scaleY,
                     const std::string& text);
// align < 0: x is the left edge; 0: the centre; > 0: the right edge.
int DrawAlignedText(int x, int y, int colour, int font, int align, double scaleX, double scaleY,
                    const std::string& text);
int DrawAlignedTextInWorld(double x, double y, int colour, int font, int align, double scaleX,
                           double scaleY, const std::string& text);
std::string IntToText(int value, int minimumDigits = 1);

namespace FontTable {
int& Font(int index);
}

bool LoadFonts();
void ComposeLayers();
// Forgets the fonts and layers and puts the view origin back, as at start-up;
// the kit owns the fonts and layers themselves.
void ResetDrawing();
