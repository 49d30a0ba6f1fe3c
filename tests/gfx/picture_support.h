#pragma once
// Helpers for tests that make pictures and read them back: a scratch working
// directory (the loaders read ./res/...), fixture files, and pixel access.
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "kit/render/image.h"
#include "kit/kit.h"
#include "kit/test_support.h"
#include "support/temp_dir.h"

namespace picture {

// Works in a fresh temporary directory for the life of the object.
using ScratchDir = TempWorkDir;

inline void MakeParent(const std::string& path) {
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent);
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  MakeParent(path);
  std::ofstream(path, std::ios::binary) << bytes;
}

inline void WriteSolidPng(const std::string& path, int width, int height,
                          unsigned argb = 0xFFFFFFFFu) {
  MakeParent(path);
  kit::SaveSolidPngForTesting(path, width, height, argb);
}

inline void WritePng(const std::string& path, int width, int height,
                     const std::vector<unsigned>& argb) {
  MakeParent(path);
  kit::SavePixelsPng(path, width, height, argb);
}

struct Rgb {
  int r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

inline Rgb Pixel(int x, int y) {
  const unsigned p = kit::ReadBackBufferPixel(x, y);
  return Rgb{static_cast<int>((p >> 16) & 255), static_cast<int>((p >> 8) & 255),
             static_cast<int>(p & 255)};
}

inline Rgb ToRgb(unsigned p) {
  return Rgb{static_cast<int>((p >> 16) & 255), static_cast<int>((p >> 8) & 255),
             static_cast<int>(p & 255)};
}

// A rectangle of the back buffer, row by row.
inline std::vector<Rgb> Region(int x, int y, int width, int height) {
  std::vector<Rgb> out;
  for (unsigned p : kit::ReadPixels(0, x, y, width, height)) out.push_back(ToRgb(p));
  return out;
}

inline bool Near(const Rgb& a, const Rgb& b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}

inline bool IsBlack(const Rgb& c) { return c.r == 0 && c.g == 0 && c.b == 0; }

// Leftmost and rightmost columns with anything but black inside a band of
// rows; -1 when the band is empty.
inline std::pair<int, int> InkColumns(int top, int bottom) {
  top = std::max(0, top);
  bottom = std::min(bottom, kit::ScreenHeight());
  const int width = kit::ScreenWidth();
  const std::vector<Rgb> band = Region(0, top, width, bottom - top);
  int left = -1, right = -1;
  for (int x = 0; x < width; ++x) {
    for (int row = 0; row < bottom - top; ++row) {
      if (!IsBlack(band[static_cast<std::size_t>(row * width + x)])) {
        if (left < 0) left = x;
        right = x;
        break;
      }
    }
  }
  return {left, right};
}

inline std::ostream& operator<<(std::ostream& out, const Rgb& c) {
  return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

}  // namespace picture
