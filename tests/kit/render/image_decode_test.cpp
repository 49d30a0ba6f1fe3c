// Pictures decoded ahead on their own thread load, and fail, exactly as they
// would have loaded on their own.
#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gfx/picture_support.h"
#include "kit/platform/file_search.h"
#include "kit/render/image.h"
#include "kit/platform/log.h"
#include "kit/kit.h"
#include "kit/test_support.h"
#include "support/kit_fixture.h"

namespace {

// What a caller can learn about one loaded picture, kept so that separate runs can be compared
// whole. The handle takes part in the comparison, so two runs are equal only when the pictures got
// the same numbers in the same order.
struct Look {
  int handle = 0;
  int width = 0, height = 0;
  // Holds what GetImageRows returned, 0 when the rows are known. A picture that failed to load
  // keeps the -1.
  int rowsKnown = -1;
  kit::ImageRows rows;
  std::vector<unsigned> drawn;
  bool operator==(const Look& o) const {
    return handle == o.handle && width == o.width && height == o.height &&
           rowsKnown == o.rowsKnown && rows.firstInk == o.rows.firstInk &&
           rows.endInk == o.rows.endInk && rows.firstOpaque == o.rows.firstOpaque &&
           rows.endOpaque == o.rows.endOpaque && drawn == o.drawn;
  }
};

class ImageDecodeTest : public KitTest {
 protected:
  picture::ScratchDir scratch;

  // The files in the order the game finds them.
  static std::vector<std::string> Files(const std::vector<std::string>& folders) {
    // Folders are taken in the order given and names as Scan found them; its count bounds the
    // calls to Next. LoadAll follows this order, and the handles depend on it.
    std::vector<std::string> paths;
    for (const std::string& folder : folders) {
      kit::FileList list;
      const int count = list.Scan(folder, "*.png");
      for (int i = 0; i < count; ++i) paths.push_back(list.Next());
    }
    return paths;
  }

  // Loads each path in turn and records the outcome. The images are not released in between, so
  // the handles within one run stay distinct.
  static std::vector<Look> LoadAll(const std::vector<std::string>& paths) {
    std::vector<Look> looks;
    for (const std::string& path : paths) {
      Look look;
      look.handle = kit::LoadImageFile(path);
      if (look.handle > 0) {
        kit::GetImageSize(look.handle, look.width, look.height);
        look.rowsKnown = kit::GetImageRows(look.handle, look.rows);
        // Translucent pixels take on what lies beneath them, so each picture is drawn on a cleared
        // back buffer and not over the one before.
        kit::SelectBackBuffer();
        kit::ClearDrawTarget();
        kit::DrawImage(0, 0, look.handle, true);
        look.drawn = kit::ReadPixels(0, 0, 0, look.width, look.height);
      }
      // Failures are recorded too, with the handle LoadImageFile gave, so that looks[i] belongs to
      // paths[i].
      looks.push_back(look);
    }
    return looks;
  }

  // Brings the kit up again after a Shutdown. A failed ASSERT here leaves this function but not
  // the test that called it.
  static void Restart() {
    kit::WindowSettings settings;
    settings.caption = "Quillorb Ver0.21";
    ASSERT_EQ(kit::Start(settings), 0);
    kit::ForceWindowActive(1);
  }
};

TEST_F(ImageDecodeTest, PicturesDecodedAheadLoadAndFailAsOnTheirOwn) {
  // Clear, opaque and half-opaque pixels. In a.png row 0 is clear, row 1 mixed and rows 2 and 3
  // solid, so its ink starts at row 1 and its opaque rows at row 2.
  const unsigned c = 0x00000000u, o = 0xFF2040C0u, t = 0x80FF8000u;
  picture::WritePng("gui/a.png", 3, 4, {c, c, c, t, o, t, o, o, o, o, o, o});
  picture::WriteBytes("gui/b.png", "this is not a picture at all, only words");
  picture::WritePng("bg/c.png", 5, 2, {o, o, o, o, o, t, t, c, t, t});
  picture::WriteBytes("bg/d.png", "");
  const std::vector<std::string> folders = {"gui", "bg"};
  const std::vector<std::string> paths = Files(folders);
  ASSERT_EQ(paths.size(), 4u);

  kit::CaptureLogForTesting(true);
  // The yardstick: nothing has been decoded ahead yet. The two files that are no pictures, b.png
  // and d.png, account for the two log lines.
  const std::vector<Look> alone = LoadAll(paths);
  const std::vector<std::string> aloneLog = kit::CapturedLog();
  EXPECT_EQ(aloneLog.size(), 2u);

  // As the game does it: begun before the kit starts.
  kit::Shutdown();
  kit::BeginDecodingImages(folders);
  Restart();
  kit::CaptureLogForTesting(true);
  const std::vector<Look> ahead = LoadAll(paths);
  EXPECT_EQ(kit::CapturedLog(), aloneLog);
  EXPECT_TRUE(ahead == alone);

  // Stopped with the kit before anything was taken; loading afterwards reads
  // the files itself.
  kit::Shutdown();
  kit::BeginDecodingImages(folders);
  kit::Shutdown();
  Restart();
  kit::CaptureLogForTesting(true);
  EXPECT_TRUE(LoadAll(paths) == alone);
  EXPECT_EQ(kit::CapturedLog(), aloneLog);
  kit::CaptureLogForTesting(false);
}

// The limit is inclusive and holds for each side by itself: the other side is 1 in each case, so
// neither check can stand in for the other.
TEST_F(ImageDecodeTest, PicturesOverFourThousandNinetySixASideAreRefusedUnread) {
  picture::WriteSolidPng("wide.png", 4096, 1);
  picture::WriteSolidPng("tall.png", 1, 4096);
  picture::WriteSolidPng("wider.png", 4097, 1);
  picture::WriteSolidPng("taller.png", 1, 4097);
  kit::CaptureLogForTesting(true);
  EXPECT_GT(kit::LoadImageFile("wide.png"), 0);
  EXPECT_GT(kit::LoadImageFile("tall.png"), 0);
  EXPECT_EQ(kit::LoadImageFile("wider.png"), -1);
  EXPECT_EQ(kit::LoadImageFile("taller.png"), -1);
  // The whole log is compared, so the two pictures of exactly 4096 must load without a message.
  EXPECT_EQ(kit::CapturedLog(),
            (std::vector<std::string>{
                "kit: loading wider.png: unreadable, not a PNG, or over 4096 pixels a side\n",
                "kit: loading taller.png: unreadable, not a PNG, or over 4096 pixels a side\n"}));
  kit::CaptureLogForTesting(false);
}

TEST_F(ImageDecodeTest, WhatLibpngSaysGoesToTheLogNotToStandardError) {
  picture::WriteSolidPng("good.png", 8, 8);
  std::ifstream in("good.png", std::ios::binary);
  std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // In a PNG a chunk is a four-byte length, a four-byte type, the data and a four-byte checksum,
  // so the length ends just before the name found here.
  const std::size_t idat = png.find("IDAT");
  ASSERT_NE(idat, std::string::npos);
  // The low two bytes of the big-endian length are enough for data under 65536 bytes, far more
  // than 8 x 8 pixels need. The casts keep bytes over 127 from turning negative.
  const std::size_t length = (static_cast<unsigned char>(png[idat - 2]) << 8) | static_cast<unsigned char>(png[idat - 1]);
  // Four bytes of type and then the data are skipped, which lands on the first checksum byte. The
  // picture data itself stays whole.
  png[idat + 4 + length] ^= 0x5A;  // the chunk's checksum no longer matches
  picture::WriteBytes("crc.png", png);
  kit::SetLogFileEnabled(false);  // as the game runs: the log is kept nowhere
  kit::CaptureLogForTesting(true);
  testing::internal::CaptureStderr();
  EXPECT_EQ(kit::LoadImageFile("crc.png"), -1);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(said.find("libpng"), std::string::npos) << said;
  const auto& log = kit::CapturedLog();
  // Looks for the line anywhere in the log, since the refusal itself may be logged as well.
  EXPECT_NE(std::find(log.begin(), log.end(), "kit: crc.png: libpng error: IDAT: CRC error\n"), log.end())
      << (log.empty() ? std::string("(nothing logged)") : log.front());
  kit::CaptureLogForTesting(false);
}

}  // namespace
