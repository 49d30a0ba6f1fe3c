// Windows' side of kit/platform.h and of what the platform lends the kit:
// the frames, the environment, the folder search's view of the file system,
// the window's icon from the program's resources, the system's own error box.
// Nothing here forks, and a program without a console has no standard error
// to swap.
#include <windows.h>
#include <psapi.h>

#include <cstdlib>
#include <cwctype>

#include <SDL.h>

#include "kit/platform/kit_internal.h"
#include "kit/platform/platform.h"
#include "kit/platform/platform_internal.h"
#include "kit/platform/window.h"
#include "kit/platform/windows_text.h"

namespace kit {

void RunFrames(const std::function<bool()>& pass, const std::function<void()>& done) {
  while (pass()) {
  }
  done();
}

void FlushWrittenFiles() {}

const char* Environment(const char* name) { return std::getenv(name); }

void SetEnvironmentDefault(const char* name, const char* value) {
  if (std::getenv(name)) return;
  _putenv_s(name, value);
  SetEnvironmentVariableA(name, value);  // for what reads the system's copy (SDL)
}

double ProcessCpuSeconds() {
  FILETIME created{}, ended{}, kernel{}, user{};
  if (!GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user)) return 0.0;
  auto seconds = [](const FILETIME& t) {
    return static_cast<double>((static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e7;
  };
  return seconds(kernel) + seconds(user);
}

double PeakMemoryMegabytes() {
  PROCESS_MEMORY_COUNTERS counters{};
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0.0;
  return static_cast<double>(counters.PeakWorkingSetSize) / (1024.0 * 1024.0);
}

void PrepareProcess() {
  // The window's icon: resource 101 of the program (dist/windows/quillorb.rc),
  // which SDL gives the window's class as the video starts.
  SDL_SetHint(SDL_HINT_WINDOWS_INTRESOURCE_ICON, "101");
  SDL_SetHint(SDL_HINT_WINDOWS_INTRESOURCE_ICON_SMALL, "101");
}

}  // namespace kit

namespace kit::internal {
namespace {

// The shell's pattern, ignoring case: *, ? and [...] ([!...] for none of them).
bool Matches(const wchar_t* pattern, const wchar_t* name) {
  for (; *pattern; ++pattern, ++name) {
    if (*pattern == L'*') {
      while (pattern[1] == L'*') ++pattern;
      for (const wchar_t* rest = name;; ++rest) {
        if (Matches(pattern + 1, rest)) return true;
        if (!*rest) return false;
      }
    }
    if (!*name) return false;
    if (*pattern == L'[') {
      const wchar_t* p = pattern + 1;
      const bool negate = *p == L'!' || *p == L'^';
      if (negate) ++p;
      bool any = false;
      const wchar_t c = static_cast<wchar_t>(std::towlower(*name));
      for (bool first = true; *p && (first || *p != L']'); first = false, ++p) {
        if (p[1] == L'-' && p[2] && p[2] != L']') {
          if (c >= std::towlower(p[0]) && c <= std::towlower(p[2])) any = true;
          p += 2;
        } else if (c == static_cast<wchar_t>(std::towlower(*p))) {
          any = true;
        }
      }
      if (!*p) return *name == L'[' && Matches(pattern + 1, name + 1);  // no closing bracket: a plain [
      if (any == negate) return false;
      pattern = p;
      continue;
    }
    if (*pattern != L'?' && std::towlower(*pattern) != std::towlower(*name)) return false;
  }
  return !*name;
}

}  // namespace

const char* ShiftJisCharset() { return "CP932"; }

bool WindowIconFromProgram() { return true; }

void CloseBoxChildren() {}

void EndForkedChildrenAtExit() {}
void HoldForksAround(void (*)(), void (*)()) {}

LibraryMessages::LibraryMessages(std::vector<std::string>& lines, const char* prefix) : lines_(lines), prefix_(prefix) {}
LibraryMessages::~LibraryMessages() = default;

QuietSoundCardProbe::QuietSoundCardProbe() = default;
QuietSoundCardProbe::~QuietSoundCardProbe() = default;

bool DisplayInEnvironment() { return true; }  // the desktop is always there

int ShowSystemErrorBox(const std::string& caption, const std::string& text, SDL_Window*) {
  // Owned by no window: the box waits on a thread of its own, and a window of
  // the main thread as its owner would wait on that thread in turn.
  return MessageBoxW(nullptr, Wide(text).c_str(), Wide(caption).c_str(),
                     MB_OK | MB_ICONERROR | MB_SETFOREGROUND | MB_TOPMOST) != 0 ? 0 : -1;
}

std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW(Wide(folder + "/*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") names.push_back(Narrow(name));
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

bool NameMatches(const std::string& pattern, const std::string& name) {
  return Matches(Wide(pattern).c_str(), Wide(name).c_str());
}

std::optional<std::pair<std::uint64_t, std::uint64_t>> FolderIdentity(const std::string& path) {
  const std::wstring wide = Wide(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return std::nullopt;
  const HANDLE handle = CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = GetFileInformationByHandle(handle, &info);
  CloseHandle(handle);
  if (!known) return std::nullopt;
  return std::pair<std::uint64_t, std::uint64_t>{
      info.dwVolumeSerialNumber, (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

bool PathExists(const std::string& path) { return GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace kit::internal
