/*
 * Acts on hold counts of exactly 1, so holding F11 or Enter does not keep toggling, while Alt may
 * have been down for any time.
 */
#include "app/program_keys.h"

#include "app/input_state.h"
#include "kit/platform/input.h"
#include "kit/kit.h"

const std::vector<int>& ProgramKeys() {
  static const std::vector<int> keys{kit::kKeyP, kit::kKeyPause, kit::kKeyF11};
  return keys;
}

void UpdateFullscreenKeys() {
  const auto& count = InputState.keyCount;
  const bool alt = count[kit::kKeyLeftAlt] > 0 || count[kit::kKeyRightAlt] > 0;
  const bool enter = count[kit::kKeyReturn] == 1 || count[kit::kKeyPadEnter] == 1;
  if (count[kit::kKeyF11] == 1 || (alt && enter)) kit::ToggleFullscreen();
}
