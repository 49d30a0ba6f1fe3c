// The file system on POSIX systems (the desktop, and the browser's C library).
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "kit/platform/files.h"
#include "kit/platform/regular_file.h"

namespace kit {
namespace {

// Links followed at most, as the system itself allows.
constexpr int kMaxLinkHops = 40;
// A temporary file untouched this long has no writer left: a save writes its
// one line in well under a second.
constexpr auto kAbandonedAfter = std::chrono::seconds(60);

FileIdentity IdentityOf(const struct stat& info) {
  return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
          static_cast<std::int64_t>(info.st_size),
          static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

bool WriteAll(int fd, std::string_view data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// The file a path really names: a link is followed hop by hop, so the link
// itself stays and its target is what gets replaced. Empty for a chain of
// links that does not end.
std::string FollowLinks(std::string path) {
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    std::error_code error;
    std::filesystem::path next = std::filesystem::read_symlink(path, error);
    if (error) return {};
    if (next.is_relative()) next = std::filesystem::path(path).parent_path() / next;
    path = next.string();
  }
  return {};
}

// The temporary files a replace leaves when the game is killed between making
// one and renaming it: the target's name, a dot and six letters or digits.
// Another copy of the game may be writing one right now, so only those
// untouched for a while are removed.
void RemoveAbandonedTemporaries(const std::string& target) {
  const std::filesystem::path path(target);
  const std::string prefix = path.filename().string() + ".";
  std::error_code error;
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  const auto now = std::chrono::system_clock::now();
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
    if (!std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; })) {
      continue;
    }
    struct stat info {};
    if (lstat(it->path().c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    const auto written = std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec)));
    if (now - written >= kAbandonedAfter) unlink(it->path().c_str());
  }
}

mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0644 & ~mask;
}

std::string Failed(const char* what) { return std::string(what) + " (" + std::strerror(errno) + ")"; }

}  // namespace

int OpenRegularFile(const std::string& path) {
  // O_NONBLOCK makes opening a pipe return at once; the check is then made on
  // what was actually opened.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return -1;
  }
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

std::optional<FileIdentity> IdentifyFile(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return std::nullopt;
  return IdentityOf(info);
}

std::optional<FileIdentity> IdentifyOpenFile(int fd) {
  struct stat info {};
  if (fstat(fd, &info) != 0) return std::nullopt;
  return IdentityOf(info);
}

std::vector<std::uint8_t> ReadFileAt(int fd, std::uint64_t from, std::size_t count) {
  std::vector<std::uint8_t> bytes(count);
  std::size_t done = 0;
  while (done < count) {
    const ssize_t got = pread(fd, bytes.data() + done, count - done, static_cast<off_t>(from + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  bytes.resize(done);
  return bytes;
}

void CloseFile(int fd) { close(fd); }

void MakeFolder(const std::string& path) { mkdir(path.c_str(), 0755); }

bool FolderWritable(const std::string& path) { return access(path.c_str(), W_OK) == 0; }

std::string ReplaceFileAtomically(const std::string& path, std::string_view bytes) {
  const std::string target = FollowLinks(path);
  if (target.empty()) return "too many links";
  mode_t mode = NewFileMode();
  struct stat info {};
  if (stat(target.c_str(), &info) == 0) {
    if (!S_ISREG(info.st_mode)) return "not a plain file";
    mode = info.st_mode & 0777;
  } else if (errno != ENOENT) {
    return Failed("cannot be examined");
  }
  RemoveAbandonedTemporaries(target);
  std::string temp = target + ".XXXXXX";
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return Failed("no temporary file beside it");
  std::string problem;
  if (fchmod(fd, mode) != 0) {
    problem = Failed("cannot set its permissions");
  } else if (!WriteAll(fd, bytes)) {
    problem = Failed("cannot write it");
  } else if (fsync(fd) != 0) {
    problem = Failed("cannot flush it to the disk");
  }
  if (close(fd) != 0 && problem.empty()) problem = Failed("cannot write it");
  if (problem.empty() && std::rename(temp.c_str(), target.c_str()) != 0) problem = Failed("cannot rename it into place");
  if (!problem.empty()) unlink(temp.c_str());
  return problem;
}

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home && *home) return home;
  const passwd* entry = getpwuid(getuid());
  return entry && entry->pw_dir ? entry->pw_dir : "";
}

std::string ProgramPath() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : program.string();
}

namespace internal {

std::FILE* DescriptorStream(int fd) { return fdopen(fd, "rb"); }

}  // namespace internal
}  // namespace kit
