// The image and font loaders take plain files only: a pipe, a device or a
// directory where an asset should be fails at once, like a file that cannot
// be loaded, and never waits for a writer that will not come.
#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "kit/render/image.h"
#include "kit/platform/regular_file.h"
#include "kit/render/text.h"
#include "support/kit_fixture.h"
#include "support/temp_dir.h"
#include "support/watchdog.h"

namespace {

const std::string kFont = std::string(QUILLORB_SOURCE_DIR) + "/res/font/sorafude-P.ttf";
const std::string kPng = std::string(QUILLORB_SOURCE_DIR) + "/res/gui/gauge.png";

// Makes each kind of special file at the path.
struct SpecialFile {
  const char* kind;
  std::function<void(const std::string&)> make;
};

const SpecialFile kSpecialFiles[] = {
    {"pipe", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); }},
    {"directory", [](const std::string& path) { std::filesystem::create_directory(path); }},
    {"link to dev zero",
     [](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); }},
    {"link to dev null",
     [](const std::string& path) { std::filesystem::create_symlink("/dev/null", path); }},
    {"link to a pipe",
     [](const std::string& path) {
       ASSERT_EQ(mkfifo((path + ".pipe").c_str(), 0644), 0);
       std::filesystem::create_symlink(std::filesystem::path(path).filename().string() + ".pipe",
                                       path);
     }},
};

class SpecialFilesTest : public KitTest {
 protected:
  TempWorkDir scratch;
};

TEST_F(SpecialFilesTest, ImagesAndFontsComeOnlyFromPlainFiles) {
  for (const SpecialFile& special : kSpecialFiles) {
    SCOPED_TRACE(special.kind);
    const std::string png = std::string("image-") + special.kind + ".png";
    const std::string font = std::string("font-") + special.kind + ".ttf";
    special.make(png);
    special.make(font);
    const Watchdog watchdog(10, special.kind);
    EXPECT_EQ(kit::LoadImageFile(png), -1);
    EXPECT_EQ(kit::CreateFontFromFile(font, 16), -1);
  }
  // The same loaders still take the real files, also through a link.
  std::filesystem::create_symlink(kPng, "linked.png");
  EXPECT_GT(kit::LoadImageFile("linked.png"), 0);
  EXPECT_GT(kit::CreateFontFromFile(kFont, 16), 0);
}

TEST_F(SpecialFilesTest, OpeningForReadingRefusesAllButPlainFiles) {
  for (const SpecialFile& special : kSpecialFiles) {
    SCOPED_TRACE(special.kind);
    const std::string path = std::string("open-") + special.kind;
    special.make(path);
    const Watchdog watchdog(10, special.kind);
    EXPECT_EQ(kit::OpenRegularFile(path), -1);
  }
  EXPECT_EQ(kit::OpenRegularFile("missing"), -1);
  const int fd = kit::OpenRegularFile(kPng);
  ASSERT_GE(fd, 0);
  char signature[4] = {};
  EXPECT_EQ(read(fd, signature, 4), 4) << "a plain file reads normally";
  EXPECT_EQ(std::string(signature + 1, 3), "PNG");
  close(fd);
}

}  // namespace
