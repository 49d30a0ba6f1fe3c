/*
 * Forwards the tests' switches and counters to the functions in kit::internal, keeping no state of
 * its own, and builds single-colour PNG files through SavePixelsPng.
 */
#include "kit/render/render_testing.h"

#include <cstddef>
#include <vector>

#include "kit/render/direct_draw.h"
#include "kit/render/image.h"
#include "kit/render/image_internal.h"
#include "kit/render/render_internal.h"
#include "kit/render/render_room.h"

namespace kit {

void UseDirectDrawingForTesting(bool enabled) { internal::UseDirectDrawing(enabled); }

void UseWideBlendsForTesting(bool enabled) { internal::UseWideBlends(enabled); }

void StopDecodingAheadForTesting() { internal::StopDecodingAhead(); }

long RendererTargetSwitches() { return internal::RendererTargetSwitchCount(); }
long PixelReadBacks() { return internal::ReadBackCount(); }
long DirectDraws() { return internal::DirectDrawCount(); }
int LiveImageCount() { return internal::LiveImageCount(); }
// The internal:: qualifier is needed: without it the name would find this function itself and
// recurse.
int CachedTextCount() { return internal::CachedTextCount(); }


int SaveSolidPngForTesting(const std::string& path, int width, int height, unsigned argb) {
  // Checked before the vector is built, since a negative size cast to size_t would ask for an
  // enormous allocation.
  if (width <= 0 || height <= 0) return -1;
  return SavePixelsPng(
      path, width, height,
      std::vector<unsigned>(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), argb));
}

}  // namespace kit
