#include "kit/reset.h"

#include "kit/kit.h"

#include "kit/platform/clock.h"
#include "kit/platform/input.h"
#include "kit/platform/log.h"
#include "kit/platform/message_box.h"
#include "kit/sound/midi.h"
#include "kit/platform/quit_requests.h"
#include "kit/sound/sound.h"
#include "kit/sound/sound_room.h"
#include "kit/render/text.h"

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
