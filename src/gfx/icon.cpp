#include "gfx/icon.h"

#include <array>
#include <cmath>

std::vector<unsigned> DrawIcon() {
  std::vector<unsigned> pixels(kIconSide * kIconSide, 0u);
  for (int y = 0; y < kIconSide; ++y) {
    for (int x = 0; x < kIconSide; ++x) {
      const double dx = x - 15.5, dy = y - 15.5;
      const double r = std::sqrt(dx * dx + dy * dy);
      std::array<int, 4> c{0, 0, 0, 0};  // red, green, blue, alpha
      if (r < 13.5) {
        const double glow = 1.0 - r / 13.5;
        c = {static_cast<int>(40 + 120 * glow), static_cast<int>(70 + 150 * glow), 230, 255};
        if (r > 12.0) c = {20, 30, 110, 255};
      }
      // The quill: a slanted white stroke from the lower left to the upper right.
      const double along = (x - y) / std::sqrt(2.0);
      const double across = (x + y - 31) / std::sqrt(2.0);
      if (std::abs(along) < 1.6 && std::abs(across) < 13.0) c = {250, 250, 240, 255};
      if (std::abs(along) < 3.2 && across > -12.0 && across < -3.0) c = {255, 220, 120, 255};
      pixels[y * kIconSide + x] = static_cast<unsigned>(c[3]) << 24 |
                                  static_cast<unsigned>(c[0]) << 16 |
                                  static_cast<unsigned>(c[1]) << 8 | static_cast<unsigned>(c[2]);
    }
  }
  return pixels;
}
