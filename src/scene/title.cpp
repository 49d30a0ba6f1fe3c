#include "scene/title.h"

#include <climits>

#include "shared/game_state.h"
#include "gfx/background.h"
#include "gfx/draw.h"
#include "kit/render/image.h"
#include "kit/platform/input.h"
#include "kit/kit.h"
#include "object/object_list.h"

namespace {

void ClearLayer(int layer) {
  if (layer <= 0) return;
  kit::SelectDrawTarget(layer);
  kit::ClearDrawTarget();
}

}  // namespace

std::string TitleLevelText() {
  // Shown from 1; the largest level stays the largest instead of wrapping.
  const int shown = GameState.level < INT_MAX ? GameState.level + 1 : INT_MAX;
  return "Level " + IntToText(shown);
}

int UpdateTitle() {
  ObjectList::UpdateAll();

  bool starting = false;
  if (kit::AnyInput() || kit::JoypadMask() != 0) {
    GameState.scene = Scene::Stage;
    starting = true;
  }

  if (GameState.frameSkip < 1) {
    const int w = GameState.screenWidth;
    const int h = GameState.screenHeight;
    DrawBackground();
    ObjectList::DrawAll();

    const int centreX = w / 2;
    DrawAlignedText(centreX, static_cast<int>(h * 0.2), kit::MakeColour(100, 120, 250),
                    FontTable::Font(2), 0, 1.0, 1.0, "Quillorb");
    DrawAlignedText(centreX, static_cast<int>(h * 0.8), kit::MakeColour(250, 250, 250),
                    FontTable::Font(1), 0, 1.0, 1.0, "Press 'Z'!!");
    DrawAlignedText(centreX, static_cast<int>(h * 0.9), kit::MakeColour(150, 150, 150),
                    FontTable::Font(0), 0, 1.0, 1.0, TitleLevelText());
    const char* controls[] = {"Z : Shot", "Z+X : Power Shot (Use Mana)", "C : Change Shot Type"};
    for (int i = 0; i < 3; ++i) {
      DrawAlignedText(80, h / 2 + 60 + 20 * i, kit::MakeColour(250, 250, 250), FontTable::Font(0),
                      -1, 1.0, 1.0, controls[i]);
    }
  }

  // The dragon draws its status display into the upper layer on every title
  // frame and only the stage composes the layers; start the stage with clean
  // layers so the piled-up displays never flash in its first frame.
  if (starting) {
    ClearLayer(UpperLayer);
    ClearLayer(LowerLayer);
    kit::SelectBackBuffer();
  }
  return 0;
}
