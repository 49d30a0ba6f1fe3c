#include <dlfcn.h>

#include "kit/platform/platform.h"

namespace kit {

void RunFrames(const std::function<bool()>& pass, const std::function<void()>& done) {
  while (pass()) {
  }
  done();
}

void FlushWrittenFiles() {}

}  // namespace kit

namespace kit::internal {
namespace {

// ALSA's library writes every failed probe of a sound card to stderr through
// its own error handler: eight lines on a machine without one, though we go on
// silent and say so ourselves. SDL loads ALSA at run time, so its handler is
// silenced the same way, only while the device is being opened.
using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
using SetHandler = int (*)(Handler);
void Ignore(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

const char* ShiftJisCharset() { return "CP932"; }

bool WindowIconFromProgram() { return false; }  // the picture the game draws

QuietSoundCardProbe::QuietSoundCardProbe() : library_(dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL)) {
  if (library_) setHandler_ = dlsym(library_, "snd_lib_error_set_handler");
  if (setHandler_) reinterpret_cast<SetHandler>(setHandler_)(&Ignore);
}

QuietSoundCardProbe::~QuietSoundCardProbe() {
  if (setHandler_) reinterpret_cast<SetHandler>(setHandler_)(nullptr);  // ALSA's own handler again
  if (library_) dlclose(library_);
}

}  // namespace kit::internal
