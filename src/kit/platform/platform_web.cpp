// The browser's side of kit/platform.h, and what the desktop's forked_exit.cpp
// does: a browser neither forks nor has ALSA.
#include <emscripten.h>

#include "kit/platform/kit_internal.h"
#include "kit/platform/platform.h"

namespace kit {
namespace {

struct Frames {
  std::function<bool()> pass;
  std::function<void()> done;
};

void OneFrame(void* data) {
  auto* frames = static_cast<Frames*>(data);
  EM_ASM({ Module['passes'] = (Module['passes'] || 0) + 1; });  // the page's and its test's count
  if (frames->pass()) return;
  emscripten_cancel_main_loop();
  frames->done();
  delete frames;
  // The page offers to start again.
  EM_ASM({ if (Module['onGameEnd']) Module['onGameEnd'](); });
}

}  // namespace

void RunFrames(const std::function<bool()>& pass, const std::function<void()>& done) {
  // 0: the browser's own frame rate (requestAnimationFrame); the pass paces
  // itself to 60 a second and skips drawing when it falls behind.
  emscripten_set_main_loop_arg(OneFrame, new Frames{pass, done}, 0, false);
}

void FlushWrittenFiles() {
  // clang-format off
  EM_ASM({
    if (typeof IDBFS !== 'undefined' && Module['savesInIndexedDb']) FS.syncfs(false, function(error) {
      if (error) console.error('quillorb: the save could not be stored', error);
    });
  });
  // clang-format on
}

}  // namespace kit

namespace kit::internal {

const char* ShiftJisCharset() { return "SHIFT_JIS"; }

QuietSoundCardProbe::QuietSoundCardProbe() = default;
QuietSoundCardProbe::~QuietSoundCardProbe() = default;

void EndForkedChildrenAtExit() {}

}  // namespace kit::internal
