// The window icon is the desktop icon at 32 pixels: the player's dragon on its
// rounded patch of night sky, with a transparent ground around the patch.
#include "gfx/icon.h"

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "kit/render/image.h"
#include "kit/render/screen.h"
#include "support/kit_fixture.h"

namespace {

class IconTest : public KitTest {};

// An 0xAARRGGBB pixel laid over black, as the back buffer shows it.
unsigned OverBlack(unsigned argb) {
  const unsigned a = argb >> 24;
  const auto channel = [&](int shift) { return (((argb >> shift) & 0xFF) * a + 127) / 255; };
  return channel(16) << 16 | channel(8) << 8 | channel(0);
}

TEST_F(IconTest, TheWindowIconIsTheDesktopIconsDragon) {
  const std::vector<unsigned> icon = DrawIcon();
  ASSERT_EQ(icon.size(), static_cast<std::size_t>(kIconSide * kIconSide));
  EXPECT_EQ(icon[0] >> 24, 0u) << "the corner outside the rounded patch is transparent";
  EXPECT_EQ(icon[16 * kIconSide + 1] >> 24, 255u) << "the patch is opaque";

  const std::string desktop = std::string(QUILLORB_SOURCE_DIR) +
                              "/dist/icons/hicolor/32x32/apps/io.github.quillorb.quillorb.png";
  const int image = kit::LoadImageFile(desktop);
  ASSERT_GT(image, 0) << desktop;
  kit::SelectBackBuffer();
  kit::ClearDrawTarget();
  kit::DrawImage(0, 0, image, true);
  const std::vector<unsigned> shown = kit::ReadPixels(0, 0, 0, kIconSide, kIconSide);
  ASSERT_EQ(shown.size(), icon.size());
  int differing = 0;
  for (std::size_t i = 0; i < icon.size(); ++i) {
    const unsigned want = OverBlack(icon[i]);
    for (int shift : {16, 8, 0}) {
      if (std::abs(static_cast<int>((shown[i] >> shift) & 0xFF) - static_cast<int>((want >> shift) & 0xFF)) > 1) {
        ++differing;
        break;
      }
    }
  }
  EXPECT_EQ(differing, 0) << "pixels unlike the desktop icon's";
}

}  // namespace
