// The platform's narrow calls into the operating system, the same on every
// target: run natively with the suite, and under wine as the Windows build's
// own test program (tests/scripts/windows_platform.sh).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>

#include "kit/platform/file_search.h"
#include "kit/platform/files.h"
#include "kit/platform/regular_file.h"
#include "kit/platform/shift_jis.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteAll(const fs::path& path, const std::string& bytes) {
  // Binary mode keeps "\n" as one byte on Windows too, so sizes and contents compare the same on
  // every target. The stream closes on return, which flushes the bytes before the next call looks
  // at the file.
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// Lists one level, folders included, so comparing the whole set also exposes any leftover
// temporary file.
std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// Gives each test its own folder, named from the steady clock's count so that runs do not share
// files.
class SystemCallsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() /
             ("quillorb-platform-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::create_directories(folder);
  }
  void TearDown() override {
    std::error_code error;
    // Write permission comes back first because Windows refuses to delete a read-only file. The
    // error argument keeps a missing level.dat from throwing, as most tests here create none that
    // is read-only.
    fs::permissions(folder / "level.dat", fs::perms::owner_all, error);
    fs::remove_all(folder, error);
  }
  std::string Path(const char* name) const { return (folder / name).string(); }
  fs::path folder;
};

TEST_F(SystemCallsTest, AReplaceWritesTheWholeFileAndLeavesNoTemporary) {
  EXPECT_EQ(kit::ReplaceFileAtomically(Path("level.dat"), "3\n"), "");
  EXPECT_EQ(ReadAll(folder / "level.dat"), "3\n");
  // The first call created the file; this one replaces it with longer content. An empty result
  // means success, any other text a failure.
  EXPECT_EQ(kit::ReplaceFileAtomically(Path("level.dat"), "12\n"), "");
  EXPECT_EQ(ReadAll(folder / "level.dat"), "12\n");
  EXPECT_EQ(Names(folder), std::set<std::string>{"level.dat"});
}

TEST_F(SystemCallsTest, AReadOnlySaveStaysReadOnly) {
  WriteAll(folder / "level.dat", "1\n");
  fs::permissions(folder / "level.dat", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // The old file's lack of write permission does not stop the replacement, and the new file takes
  // it over.
  EXPECT_EQ(kit::ReplaceFileAtomically(Path("level.dat"), "4\n"), "");
  EXPECT_EQ(ReadAll(folder / "level.dat"), "4\n");
  EXPECT_EQ(fs::status(folder / "level.dat").permissions() & fs::perms::owner_write, fs::perms::none);
}

TEST_F(SystemCallsTest, AFolderInTheSavesPlaceIsNeverReplaced) {
  fs::create_directory(folder / "level.dat");
  EXPECT_NE(kit::ReplaceFileAtomically(Path("level.dat"), "4\n"), "");
  EXPECT_TRUE(fs::is_directory(folder / "level.dat"));
  // The failed attempt must also clear up after itself: a temporary left beside the folder would
  // appear in this set.
  EXPECT_EQ(Names(folder), std::set<std::string>{"level.dat"});
}

TEST_F(SystemCallsTest, OnlyAbandonedTemporariesAreCleanedUp) {
  WriteAll(folder / "level.dat.Old123", "5\n");
  // The two leftovers have names of the same form and the same bytes; age sets them apart. This
  // one is dated five minutes back and goes, while New456 carries the current time and stays. The
  // cleanup happens inside ReplaceFileAtomically.
  fs::last_write_time(folder / "level.dat.Old123", fs::file_time_type::clock::now() - std::chrono::minutes(5));
  WriteAll(folder / "level.dat.New456", "5\n");  // another copy's, being written
  EXPECT_EQ(kit::ReplaceFileAtomically(Path("level.dat"), "2\n"), "");
  EXPECT_EQ(Names(folder), (std::set<std::string>{"level.dat", "level.dat.New456"}));
}

TEST_F(SystemCallsTest, AFilesIdentityChangesWithTheFileNotWithItsName) {
  WriteAll(folder / "a.wav", "RIFF");
  WriteAll(folder / "b.wav", "RIFF");
  const auto a = kit::IdentifyFile(Path("a.wav"));
  ASSERT_TRUE(a.has_value());
  EXPECT_EQ(kit::IdentifyFile(Path("a.wav")), a);
  // Both files hold the same four bytes, so equal content alone does not make equal identities.
  EXPECT_NE(kit::IdentifyFile(Path("b.wav")), a);
  EXPECT_EQ(a->size, 4);
  const int fd = kit::OpenRegularFile(Path("a.wav"));
  ASSERT_GE(fd, 0);
  // Asking through an open descriptor must agree with asking by path, so the two results can be
  // compared with each other.
  EXPECT_EQ(kit::IdentifyOpenFile(fd), a);
  kit::CloseFile(fd);
  // Same name, but the size grows from 4 to 8 bytes, and the identity taken earlier no longer
  // matches.
  WriteAll(folder / "a.wav", "RIFFWAVE");
  EXPECT_NE(kit::IdentifyFile(Path("a.wav")), a);
  EXPECT_FALSE(kit::IdentifyFile(Path("missing.wav")).has_value());
}

TEST_F(SystemCallsTest, ReadsAtAnOffsetAndOnlyPlainFilesOpen) {
  WriteAll(folder / "data", "0123456789");
  const int fd = kit::OpenRegularFile(Path("data"));
  ASSERT_GE(fd, 0);
  // The arguments are the offset, then the count: 4 bytes from offset 3 are "3456". Below, offset
  // 8 of 10 leaves 2 bytes, so a request for 10 returns 2.
  const std::vector<std::uint8_t> middle = kit::ReadFileAt(fd, 3, 4);
  EXPECT_EQ(std::string(middle.begin(), middle.end()), "3456");
  const std::vector<std::uint8_t> tail = kit::ReadFileAt(fd, 8, 10);  // fewer where it ends
  EXPECT_EQ(std::string(tail.begin(), tail.end()), "89");
  kit::CloseFile(fd);
  // The two limits act differently: this call cuts the content at 4 bytes, while ReadRegularFile
  // gives nothing at all when 10 bytes exceed its limit of 9.
  EXPECT_EQ(kit::ReadRegularFileStart(Path("data"), 4), std::optional<std::string>("0123"));
  EXPECT_FALSE(kit::ReadRegularFile(Path("data"), 9).has_value());  // over the limit
  fs::create_directory(folder / "folder");
  EXPECT_EQ(kit::OpenRegularFile(Path("folder")), -1);
  EXPECT_EQ(kit::OpenRegularFile(Path("missing")), -1);
}

TEST_F(SystemCallsTest, TheFolderSearchIgnoresCaseAndGoesInNameOrder) {
  // A folder is entered where its own name fits the pattern.
  fs::create_directories(folder / "res" / "More.PNG");
  fs::create_directories(folder / "res" / "other");
  for (const char* name : {"b.png", "A.PNG", "c.wav", "More.PNG/d.Png", "More.PNG/e.txt", "other/f.png"}) {
    WriteAll(folder / "res" / name, "x");
  }
  kit::FileList list;
  // A.PNG, b.png and More.PNG/d.Png count. The folder other does not fit the pattern, so its f.png
  // is not reached.
  ASSERT_EQ(list.Scan((folder / "res").string(), "*.png"), 3);
  const std::string root = (folder / "res").string();
  EXPECT_EQ(list.Next(), root + "/A.PNG");
  // Shows that case is ignored in sorting: by bytes, the capital M of More.PNG would come before
  // b.
  EXPECT_EQ(list.Next(), root + "/b.png");
  EXPECT_EQ(list.Next(), root + "/More.PNG/d.Png");
  // Matches c.wav: one character, a dot, w or x, then "av".
  EXPECT_EQ(list.Scan((folder / "res").string(), "?.[wx]av"), 1);
  EXPECT_EQ(list.Scan((folder / "missing").string(), "*"), 0);
}

TEST(ShiftJisTest, TheSystemsConversionOfCodePage932) {
  struct Case {
    std::string shiftJis;
    std::optional<std::string> utf8;
  };
  // Written as byte escapes so the expected values do not depend on the source file's encoding.
  // Lengths can change: each half-width kana is one byte in code page 932 and three in UTF-8. An
  // incomplete character gives no value rather than a partial string.
  const Case cases[] = {
      {"boss01", std::string("boss01")},
      {"\x83\x56\x83\x87\x83\x62\x83\x67", std::string("\xE3\x82\xB7\xE3\x83\xA7\xE3\x83\x83\xE3\x83\x88")},  // ショット
      {"\x89\xB9\x8A\x79", std::string("\xE9\x9F\xB3\xE6\xA5\xBD")},  // 音楽
      {"\xB1\xB2", std::string("\xEF\xBD\xB1\xEF\xBD\xB2")},  // half-width ｱｲ
      {"ab\x83", std::nullopt},  // a lead byte with nothing after it
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kit::ShiftJisToUtf8(c.shiftJis), c.utf8) << c.shiftJis;
  }
}

}  // namespace
