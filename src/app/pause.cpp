#include "app/pause.h"

#include "shared/game_state.h"
#include "app/input_state.h"
#include "gfx/draw.h"
#include "kit/render/image.h"
#include "kit/platform/input.h"
#include "kit/sound/midi.h"
#include "kit/sound/sound.h"
#include "kit/kit.h"
#include "kit/platform/resets.h"

namespace {

enum class PauseStep { Running, Asked, Paused };
PauseStep step = PauseStep::Running;
// The last picture shown before the pause, made when first needed and kept.
int keptPicture = 0;
bool pictureKept = false;

bool PausePressed() {
  return InputState.keyCount[kit::kKeyP] == 1 || InputState.keyCount[kit::kKeyPause] == 1;
}

}  // namespace

bool UpdatePause(bool drawingAllowed) {
  if (!PausePressed()) return step == PauseStep::Paused;
  if (step == PauseStep::Paused) {
    step = PauseStep::Running;
    kit::ResumeMidi();
    kit::ResumeSoundChannels();
    return false;
  }
  if (step == PauseStep::Running && GameState.scene == Scene::Stage) {
    step = PauseStep::Asked;
    if (drawingAllowed) GameState.frameSkip = 0;
  }
  return false;
}

void EnterPauseIfAsked() {
  if (step != PauseStep::Asked) return;
  // The stage may have just ended the run; the title is not paused.
  if (GameState.scene != Scene::Stage) {
    step = PauseStep::Running;
    return;
  }
  step = PauseStep::Paused;
  pictureKept = false;
  if (GameState.frameSkip < 1) {
    int width = 0, height = 0;
    if (kit::GetImageSize(keptPicture, width, height) != 0)  // none yet, or the kit restarted
      keptPicture = kit::MakeDrawTarget(GameState.screenWidth, GameState.screenHeight);
    kit::CopyBackBufferInto(keptPicture);
    pictureKept = keptPicture > 0;
  }
  kit::PauseMidi();
  kit::PauseSoundChannels();
}

void DrawPausedPicture() {
  const int w = GameState.screenWidth;
  const int h = GameState.screenHeight;
  kit::SelectBackBuffer();
  if (pictureKept) kit::DrawImage(0, 0, keptPicture, false);
  // A dark band behind the label keeps it readable over any picture.
  kit::SetBlend(kit::kBlendAlpha, 140);
  kit::DrawBox(0, h / 2 - 40, w, h / 2 + 40, kit::MakeColour(0, 0, 0), true);
  kit::SetBlend(kit::kBlendNone, 255);
  // Aligned text stands a font's height above its anchor, which puts capitals
  // about 30 pixels high at this size; anchored lower, they sit mid-band.
  DrawAlignedText(w / 2, h / 2 + 30, kit::MakeColour(250, 250, 250), FontTable::Font(2), 0, 1.0,
                  1.0, "PAUSE");
}

bool IsPaused() { return step == PauseStep::Paused; }

void ResetPause() {
  step = PauseStep::Running;
  keptPicture = 0;  // the kit's own reset frees the picture itself
  pictureKept = false;
}

namespace {
// Back as the process found it with every other program-wide state (kit::ResetProgramState).
const kit::ResetWith pauseReset{kit::ResetStep::kState, [] {
  ResetPause();
}};
}  // namespace
