// The process on POSIX systems (the desktop, and the browser's C library):
// the environment, the folder search's view of the file system, the session
// bus and the children SDL forks for its boxes.
#include <dirent.h>
#include <fnmatch.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "kit/platform/platform.h"
#include "kit/platform/platform_internal.h"
#include "kit/platform/window.h"

namespace kit {

const char* Environment(const char* name) { return std::getenv(name); }

void SetEnvironmentDefault(const char* name, const char* value) { setenv(name, value, 0); }

double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double PeakMemoryMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

bool SessionBusMayBeFound(const std::string& folders) {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address && *address) return true;
  std::error_code error;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime &&
      std::filesystem::exists(std::filesystem::path(runtime) / "bus", error)) {
    return true;
  }
  std::size_t from = 0;
  while (from <= folders.size()) {
    const std::size_t to = std::min(folders.find(':', from), folders.size());
    const std::string folder = folders.substr(from, to - from);
    if (!folder.empty() && access((folder + "/dbus-launch").c_str(), X_OK) == 0) return true;
    from = to + 1;
  }
  return false;
}

void PrepareProcess() {
  setenv("XCOMPOSEFILE", "/dev/null", 1);
  const char* path = std::getenv("PATH");
  if (!SessionBusMayBeFound(std::string("/usr/bin:/bin:") + (path ? path : ""))) {
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
  }
}

}  // namespace kit

namespace kit::internal {
namespace {

std::string FirstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

}  // namespace

std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return names;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  return names;
}

bool NameMatches(const std::string& pattern, const std::string& name) {
  return fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0;
}

std::optional<std::pair<std::uint64_t, std::uint64_t>> FolderIdentity(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return std::nullopt;
  return std::pair<std::uint64_t, std::uint64_t>{info.st_dev, info.st_ino};
}

bool PathExists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

bool DisplayInEnvironment() {
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (display && *display) || (wayland && *wayland);
}

int ShowSystemErrorBox(const std::string& caption, const std::string& text, SDL_Window* parent) {
  return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption.c_str(), text.c_str(), parent);
}

// SDL shows an X box from a child it forks (a copy of this process that
// has not run anything else). Such children of ours are closed, which makes
// SDL's wait for the box end at once.
void CloseBoxChildren() {
  const pid_t self = getpid();
  const std::string ownName = FirstLine("/proc/self/comm");
  DIR* proc = opendir("/proc");
  if (!proc) return;
  while (const dirent* entry = readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    if (pid <= 0 || *end != '\0') continue;
    const std::string dir = std::string("/proc/") + entry->d_name;
    // The parent follows the name in parentheses, which may itself hold spaces.
    const std::string stat = FirstLine(dir + "/stat");
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(stat.substr(close + 1));
    char state = 0;
    long parent = 0;
    rest >> state >> parent;
    if (parent == self && FirstLine(dir + "/comm") == ownName) kill(static_cast<pid_t>(pid), SIGKILL);
  }
  closedir(proc);
}

}  // namespace kit::internal
