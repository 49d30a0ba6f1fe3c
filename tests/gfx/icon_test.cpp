#include "gfx/icon.h"

#include <gtest/gtest.h>

namespace {

TEST(IconTest, AGlowingOrbCrossedByAQuillOnATransparentGround) {
  const std::vector<unsigned> icon = DrawIcon();
  ASSERT_EQ(icon.size(), static_cast<std::size_t>(kIconSide * kIconSide));
  const auto at = [&icon](int x, int y) { return icon[y * kIconSide + x]; };
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{31, 0}, std::pair{0, 31}}) {
    EXPECT_EQ(at(x, y) >> 24, 0u) << x << ", " << y << " lies outside the orb";
  }
  EXPECT_EQ(at(16, 3), 0xFF141E6Eu) << "the orb's dark rim";
  EXPECT_EQ(at(10, 20) & 0xFF0000FFu, 0xFF0000E6u) << "the orb glows blue inside";
  EXPECT_EQ(at(20, 20), 0xFFFAFAF0u) << "the quill's white stroke";
  EXPECT_EQ(at(12, 12), 0xFFFFDC78u) << "the quill's golden end";
}

}  // namespace
