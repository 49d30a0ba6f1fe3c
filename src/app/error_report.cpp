#include "app/error_report.h"

#include "kit/log.h"
#include "kit/message_box.h"
#include "kit/sound.h"
#include "shared/asset_names.h"

void ReportError(const std::string& message) {
  kit::AddLogLine("★実行エラー★ " + message + "\n");
  kit::PlaySoundFileToEnd(asset::kErrorSound);
  kit::ShowErrorBox("Error!!", "★実行エラー★\n " + message);
}
