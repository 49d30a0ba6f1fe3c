/*
 * Holds the one folder string that SaveFolder() hands out. It starts as ./save, UseUserSaveFolder
 * works out another from the environment and creates it, and UseWorkingSaveFolder puts it back.
 * SaveFolder() returns a reference to that shared string, so a reference kept by a caller shows a
 * later switch.
 */
#include "app/save_location.h"

#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "app/save_file.h"
#include "kit/platform/files.h"
#include "kit/platform/platform.h"

namespace {
std::string folder = "./save";
}  // namespace

const std::string& SaveFolder() { return folder; }

std::string UserSaveFolder(const char* xdgDataHome, const char* home) {
  if (xdgDataHome && xdgDataHome[0] == '/') return std::string(xdgDataHome) + "/quillorb/save";
  if (home && home[0] != '\0') return std::string(home) + "/.local/share/quillorb/save";
  return {};
}

void UseUserSaveFolder() {
  const std::string home = kit::HomeFolder();
  folder = UserSaveFolder(kit::Environment("XDG_DATA_HOME"), home.c_str());
  std::error_code error;
  if (folder.empty()) {
    error = std::make_error_code(std::errc::no_such_file_or_directory);
  } else if (!std::filesystem::create_directories(folder, error) && !error &&
             !kit::FolderWritable(folder)) {
    // create_directories also returns false, without an error, when the folder already exists, and
    // only then is writing tested. errno is read straight after that test, before another call can
    // change it.
    error = std::error_code(errno, std::generic_category());
  }
  if (error) {
    std::fprintf(stderr, "quillorb: cannot keep the save in '%s' (%s); this run's level will not be saved\n",
                 folder.c_str(), error.message().c_str());
    SetSavingEnabled(false);
  }
}

void UseWorkingSaveFolder() { folder = "./save"; }
