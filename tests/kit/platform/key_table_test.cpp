// The table from the keyboard's scan codes to the game's key codes, checked
// for every key the game reads. Key injection in the other tests bypasses it,
// so only this test sees a key wired to the wrong control.
#include "kit/platform/input.h"

#include <cctype>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

namespace {

struct KeyCase {
  const char* key;
  int usbUsage;  // the keyboard's scan code: the USB HID usage id, as SDL numbers keys
  int code;      // the game's key code
};

void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.key; }

class KeyTable : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyTable, MapsTheKeyToItsGameCode) {
  EXPECT_EQ(kit::KeyCodeFromScancode(GetParam().usbUsage), GetParam().code) << GetParam().key;
}

INSTANTIATE_TEST_SUITE_P(
    EveryKeyTheGameReads, KeyTable,
    ::testing::Values(KeyCase{"Escape", 41, kit::kKeyEscape}, KeyCase{"Z", 29, kit::kKeyZ},
                      KeyCase{"X", 27, kit::kKeyX}, KeyCase{"C", 6, kit::kKeyC},
                      KeyCase{"Up", 82, kit::kKeyUp}, KeyCase{"Left", 80, kit::kKeyLeft},
                      KeyCase{"Right", 79, kit::kKeyRight}, KeyCase{"Down", 81, kit::kKeyDown},
                      // Any key leaves the title, but these three never do.
                      KeyCase{"CapsLock", 57, kit::kKeyCapsLock},
                      KeyCase{"Katakana", 146, kit::kKeyKana},
                      KeyCase{"Zenkaku/Hankaku", 148, kit::kKeyKanji},
                      // Named in the simulator's input scripts.
                      KeyCase{"Space", 44, 57}, KeyCase{"Return", 40, 28}),
    [](const ::testing::TestParamInfo<KeyCase>& info) {
      std::string name;
      for (const char* c = info.param.key; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
      return name;
    });

TEST(KeyTableTest, TheControlKeysHaveTheirClassicCodes) {
  // The player reads its controls by these codes: Z shoots, X powers, C switches.
  EXPECT_EQ(kit::kKeyEscape, 1);
  EXPECT_EQ(kit::kKeyZ, 44);
  EXPECT_EQ(kit::kKeyX, 45);
  EXPECT_EQ(kit::kKeyC, 46);
  EXPECT_EQ(kit::kKeyUp, 200);
  EXPECT_EQ(kit::kKeyLeft, 203);
  EXPECT_EQ(kit::kKeyRight, 205);
  EXPECT_EQ(kit::kKeyDown, 208);
}

TEST(KeyTableTest, ScanCodesOutsideTheTableAreUnmapped) {
  EXPECT_EQ(kit::KeyCodeFromScancode(-1), 0);
  EXPECT_EQ(kit::KeyCodeFromScancode(0), 0);
  EXPECT_EQ(kit::KeyCodeFromScancode(100000), 0);
}

}  // namespace
