#pragma once
// What the tests switch in the render room. Part of the kit's test support
// (kit/test_support.h), a library only the tests link.
#include <string>

namespace kit {

// Tests compare both ways: false sends every draw through the renderer.
void UseDirectDrawingForTesting(bool enabled);
// Blends go eight pixels at a time where the processor has AVX2; tests turn
// that off (false) to check the four-at-a-time way too.
void UseWideBlendsForTesting(bool enabled);
// Writes a PNG of one colour (0xAARRGGBB); returns 0 on success (fixtures).
int SaveSolidPngForTesting(const std::string& path, int width, int height, unsigned argb);
// Joins the thread that decodes pictures ahead. While it decodes, standard
// error points at its scratch file; a test that captures standard error
// itself stops it first, so the two do not swap the descriptor under each other.
void StopDecodingAheadForTesting();

}  // namespace kit
