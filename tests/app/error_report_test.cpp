/*
 * Checks that ReportError sends one message to both the log and an error box, then returns to its
 * caller.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/error_report.h"
#include "kit/platform/log.h"
#include "kit/platform/message_box.h"
#include "kit/test_support.h"
#include "support/temp_dir.h"

namespace {

TEST(ErrorReportTest, LogsThenShowsTheBoxAndReturns) {
  TempWorkDir dir;  // no alarm sound here: the report is silent and does not block
  kit::CaptureLogForTesting(true);
  std::vector<std::string> boxes;
  kit::SetErrorBoxSinkForTesting([&boxes](const std::string& caption, const std::string& text) {
    boxes.push_back(caption);
    boxes.push_back(text);
  });
  ReportError("音楽の初期化に失敗しました！");
  ASSERT_EQ(kit::CapturedLog().size(), 1u);
  // The log keeps heading and message on one line and ends it; the box breaks the line after the
  // heading and has no closing line break.
  EXPECT_EQ(kit::CapturedLog()[0], "★実行エラー★ 音楽の初期化に失敗しました！\n");
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], "Error!!");
  EXPECT_EQ(boxes[1], "★実行エラー★\n 音楽の初期化に失敗しました！");
}

}  // namespace
