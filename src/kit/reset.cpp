#include "kit/reset.h"

#include "kit/clock.h"
#include "kit/input.h"
#include "kit/internal.h"
#include "kit/log.h"
#include "kit/message_box.h"
#include "kit/midi.h"
#include "kit/quit_requests.h"
#include "kit/sound.h"
#include "kit/text.h"
#include "kit/window.h"

namespace kit {

void ResetKit() {
  // The virtual pad goes while SDL still knows it.
  DetachVirtualJoypadForTesting();
  CloseMidiDevice();
  // Safe when the kit never started; closes an audio device opened on its own too.
  Shutdown();
  SetClockForTesting(nullptr, nullptr);
  SeedRandom(1);
  SetErrorBoxSinkForTesting(nullptr);
  CaptureLogForTesting(false);
  SetLogFileEnabled(true);
  ForceWindowActiveForTesting(-1);
  ClearInjectedKeys();
  ClearInjectedJoypad();
  FailKeyboardReadsForTesting(false);
  SetSoundCreationMode(0);
  internal::ForgetSilentNotice();
  internal::ForgetQuitRequest();
  SetMidiMasterVolume(0);
  SetSoundFontPathForTesting("");
  SetTextCacheEnabled(true);
}

}  // namespace kit
