#include "app/program_reset.h"

#include "app/frame_pacing.h"
#include "shared/game_state.h"
#include "app/input_state.h"
#include "app/pause.h"
#include "app/save_file.h"
#include "audio/midi_device.h"
#include "audio/music_player.h"
#include "audio/sound_effects.h"
#include "gfx/draw.h"
#include "gfx/graphics_registry.h"
#include "gfx/status_display.h"
#include "kit/reset.h"
#include "object/controls.h"
#include "object/object_list.h"
#include "object/pop_damage.h"
#include "scene/stage.h"

void ResetProgramState() {
  // The objects go first: their destructors may still reach the registries.
  ResetGameState();
  ObjectList::Reset();
  CPopDamage::registry.clear();
  ResetInputState();
  ResetFramePacing();
  ResetPause();
  SetSavingEnabled(true);
  SoundEffects::Reset();
  MusicPlayer::Reset();
  MidiDevice::Release();
  GraphicsRegistry::Reset();
  ResetDrawing();
  ResetStatusDisplay();
  // What app hands the lower layers at start-up: nothing until ConnectLayers.
  SetControlReader(nullptr);
  MusicPlayer::SetErrorReport(nullptr);
  SetSaveRequest(nullptr);
  kit::ResetKit();
}
