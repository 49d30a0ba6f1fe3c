#include "app/save_location.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <pwd.h>
#include <unistd.h>

#include "app/save_file.h"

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
  const char* home = std::getenv("HOME");
  if (!home || !*home) {
    const passwd* entry = getpwuid(getuid());
    home = entry ? entry->pw_dir : nullptr;
  }
  folder = UserSaveFolder(std::getenv("XDG_DATA_HOME"), home);
  std::error_code error;
  if (folder.empty()) {
    error = std::make_error_code(std::errc::no_such_file_or_directory);
  } else if (!std::filesystem::create_directories(folder, error) && !error &&
             access(folder.c_str(), W_OK) != 0) {
    error = std::error_code(errno, std::generic_category());
  }
  if (error) {
    std::fprintf(stderr, "quillorb: cannot keep the save in '%s' (%s); this run's level will not be saved\n",
                 folder.c_str(), error.message().c_str());
    SetSavingEnabled(false);
  }
}

void UseWorkingSaveFolder() { folder = "./save"; }
