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
// What drawing has cost the renderer since the program started: switches of
// its draw target (each one flushes its queue of work) and reads of pixels
// back from it. Tests compare them around a frame.
long RendererTargetSwitches();
long PixelReadBacks();
// Translucent pictures laid straight into the window's surface instead of
// through the renderer, for the same pixels at a fraction of the time.
long DirectDraws();
// Number of live image handles (to see that nothing leaks).
int LiveImageCount();
// Number of texts in the text cache (at most kTextCacheCapacity).
int CachedTextCount();
// Joins the thread that decodes pictures ahead. While it decodes, standard
// error points at its scratch file; a test that captures standard error
// itself stops it first, so the two do not swap the descriptor under each other.
void StopDecodingAheadForTesting();

}  // namespace kit
