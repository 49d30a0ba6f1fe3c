/*
 * Logs the message before the alarm and the message box, so the record waits for neither.
 */
#include "app/error_report.h"

#include "kit/platform/log.h"
#include "kit/platform/message_box.h"
#include "kit/sound/sound.h"
#include "shared/asset_names.h"

void ReportError(const std::string& message) {
  kit::AddLogLine("★実行エラー★ " + message + "\n");
  kit::PlaySoundFileToEnd(asset::kErrorSound);
  kit::ShowErrorBox("Error!!", "★実行エラー★\n " + message);
}
