// The file system on Windows. Paths are UTF-8 in the game and UTF-16 here.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "kit/platform/files.h"
#include "kit/platform/regular_file.h"
#include "kit/platform/windows_text.h"

namespace kit {
namespace {

using internal::Narrow;
using internal::Wide;

// A temporary file untouched this long has no writer left; one being written
// is also held open without sharing, so it cannot be removed meanwhile.
constexpr std::int64_t kAbandonedAfter = 60LL * 10000000;  // in the 100 ns of FILETIME

// FILETIME holds its count in two 32-bit halves. The high one is widened before the shift, as
// shifting a DWORD by 32 is undefined.
std::int64_t Ticks(const FILETIME& time) {
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
}

// Works on a handle opened without read access, since just the file's metadata is asked for. The
// caller keeps the handle.
std::optional<FileIdentity> IdentityOfHandle(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info)) return std::nullopt;
  // FILETIME counts 100 ns from 1601; the identity counts nanoseconds from 1970.
  const std::int64_t since1970 = Ticks(info.ftLastWriteTime) - 116444736000000000LL;
  // The two 32-bit halves of the file index and of the size are joined as in Ticks. A write time
  // one tick after the start of 1970 becomes 100 ns.
  return FileIdentity{info.dwVolumeSerialNumber,
                      (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
                      static_cast<std::int64_t>((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow),
                      since1970 * 100};
}

// Call it directly after the call that failed: another system call may replace the error code it
// reads.
std::string Failed(const char* what) {
  return std::string(what) + " (Windows error " + std::to_string(GetLastError()) + ")";
}

// The temporary files a replace leaves when the game is killed between making
// one and renaming it: the target's name, a dot and six letters or digits.
void RemoveAbandonedTemporaries(const std::wstring& target) {
  WIN32_FIND_DATAW found{};
  // A question mark at the end of a pattern also matches nothing, so shorter names turn up too;
  // the length test in the loop sorts them out.
  const HANDLE search = FindFirstFileW((target + L".??????").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  FILETIME nowTime{};
  GetSystemTimeAsFileTime(&nowTime);
  // Without a separator find_last_of gives npos, and npos + 1 wraps to 0: the folder is then empty
  // and names stay relative to the current one.
  const std::wstring folder = target.substr(0, target.find_last_of(L"/\\") + 1);
  // The 7 is the dot and six characters: for C:\game\save.dat the name has 8 characters, so
  // save.dat.a1B2c3 with its 15 fits.
  const std::size_t nameLength = target.size() - folder.size() + 7;
  do {
    const std::wstring name = found.cFileName;
    if (name.size() != nameLength || (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
    // The c < 128 test comes first because isalnum is undefined for values beyond unsigned char.
    if (!std::all_of(name.end() - 6, name.end(), [](wchar_t c) { return c < 128 && std::isalnum(static_cast<int>(c)); }))
      continue;
    // A write time in the future gives a negative age, so such a file stays.
    if (Ticks(nowTime) - Ticks(found.ftLastWriteTime) >= kAbandonedAfter) DeleteFileW((folder + name).c_str());
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

}  // namespace

int OpenRegularFile(const std::string& path) {
  // Binary mode keeps the C runtime from translating line ends or ending the file at a Ctrl+Z
  // byte.
  const int fd = _wopen(Wide(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  if (fd < 0) return -1;
  struct _stat64 info {};
  // The check is made on the opened descriptor, not on the path, so the name cannot come to mean
  // another file in between.
  if (_fstat64(fd, &info) != 0 || (info.st_mode & _S_IFMT) != _S_IFREG) {
    _close(fd);
    return -1;
  }
  return fd;
}

std::optional<FileIdentity> IdentifyFile(const std::string& path) {
  // Access 0 asks for metadata alone, so a file another program holds open unshared can still be
  // identified. Backup semantics are what lets a folder be opened this way.
  const HANDLE handle = CreateFileW(Wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  const std::optional<FileIdentity> identity = IdentityOfHandle(handle);
  CloseHandle(handle);
  return identity;
}

std::optional<FileIdentity> IdentifyOpenFile(int fd) {
  // The handle still belongs to the descriptor and must not be closed here.
  return IdentityOfHandle(reinterpret_cast<HANDLE>(_get_osfhandle(fd)));
}

std::vector<std::uint8_t> ReadFileAt(int fd, std::uint64_t from, std::size_t count) {
  // An offset of its own with each read, as pread has it.
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  std::vector<std::uint8_t> bytes(count);
  std::size_t done = 0;
  while (done < count) {
    OVERLAPPED at{};
    const std::uint64_t offset = from + done;
    // An offset of 5 GiB (0x140000000) is split into a low half of 0x40000000 and a high half of
    // 1.
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    // ReadFile takes a 32-bit count, so larger requests go in steps of at most 1 GiB.
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(count - done, 1 << 30));
    if (!ReadFile(handle, bytes.data() + done, want, &got, &at) || got == 0) break;
    done += got;
  }
  bytes.resize(done);
  return bytes;
}

void CloseFile(int fd) { _close(fd); }

// The call fails where the folder exists, which leaves it as it is; the result is dropped, so
// other failures go unreported too.
void MakeFolder(const std::string& path) { CreateDirectoryW(Wide(path).c_str(), nullptr); }

bool FolderWritable(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The steps must keep this order: examine the target, write and flush the temporary file, close
// it, rename it, then put the attributes back. The first failure is the one returned.
std::string ReplaceFileAtomically(const std::string& path, std::string_view bytes) {
  const std::wstring target = Wide(path);
  // An existing file keeps its attributes (read-only, hidden and the like).
  DWORD attributes = GetFileAttributesW(target.c_str());
  // From here on, INVALID_FILE_ATTRIBUTES means that there was no old file. A missing folder gives
  // a different error than a missing file and is reported.
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) return "not a plain file";
  } else if (GetLastError() != ERROR_FILE_NOT_FOUND) {
    return Failed("cannot be examined");
  }
  RemoveAbandonedTemporaries(target);
  static const wchar_t kLetters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device seed;
  std::mt19937 pick(seed());
  std::wstring temp;
  HANDLE handle = INVALID_HANDLE_VALUE;
  // Only a name already taken is worth another try. Other errors end the loop at once, with the
  // error code still in place for Failed.
  for (int attempt = 0; attempt < 100 && handle == INVALID_HANDLE_VALUE; ++attempt) {
    temp = target + L".";
    for (int i = 0; i < 6; ++i) temp += kLetters[pick() % 62];
    // Shared with nobody while it is written: no other copy's clean-up can remove it.
    handle = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (handle == INVALID_HANDLE_VALUE) return Failed("no temporary file beside it");
  std::string problem;
  DWORD written = 0;
  // The size is cut to 32 bits for the call, but the count written is compared with the full size,
  // so a larger text cannot pass as written.
  if (!WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) || written != bytes.size()) {
    problem = Failed("cannot write it");
  } else if (!FlushFileBuffers(handle)) {
    problem = Failed("cannot flush it to the disk");
  }
  // Closed even after a failure, and before the rename: a file opened without sharing cannot be
  // moved while the handle is open.
  if (!CloseHandle(handle) && problem.empty()) problem = Failed("cannot write it");
  if (problem.empty() && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
    SetFileAttributesW(target.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);  // else it cannot be replaced
  }
  // Both names are in one folder and so on one volume, which makes this a rename and not a copy.
  if (problem.empty() && !MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    problem = Failed("cannot rename it into place");
  }
  if (!problem.empty()) {
    DeleteFileW(temp.c_str());
  } else if (attributes != INVALID_FILE_ATTRIBUTES) {
    // The renamed file brought the temporary file's plain attributes along, so the old ones,
    // read-only included, are set again.
    SetFileAttributesW(target.c_str(), attributes);
  }
  return problem;
}

std::string HomeFolder() {
  const wchar_t* home = _wgetenv(L"USERPROFILE");
  return home ? Narrow(home) : std::string();
}

std::string ProgramPath() {
  // Long enough for the longest extended path. A path cut short returns the buffer's full size,
  // which the test below takes as a failure.
  std::wstring path(32768, L'\0');
  const DWORD size = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  if (size == 0 || size >= path.size()) return {};
  path.resize(size);
  return Narrow(path);
}

namespace internal {

std::FILE* DescriptorStream(int fd) { return _fdopen(fd, "rb"); }

}  // namespace internal
}  // namespace kit
