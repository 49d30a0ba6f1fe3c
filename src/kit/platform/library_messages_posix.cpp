// On the desktop: standard error swapped for a scratch file while a library
// may write to it, and forks held off while a thread holds a lock.
#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "kit/platform/kit_internal.h"

namespace kit::internal {

LibraryMessages::LibraryMessages(std::vector<std::string>& lines, const char* prefix)
    : lines_(lines), prefix_(prefix) {
  std::fflush(stderr);
  scratch_ = memfd_create("quillorb-library-messages", MFD_CLOEXEC);
  if (scratch_ < 0) return;
  // At 3 or above, so the saved copy never takes the place of a standard stream that happens to be
  // closed.
  saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  if (saved_ < 0 || dup2(scratch_, STDERR_FILENO) < 0) {
    if (saved_ >= 0) close(saved_);
    close(scratch_);
    // Tells the destructor that nothing was swapped.
    scratch_ = -1;
  }
}

LibraryMessages::~LibraryMessages() {
  if (scratch_ < 0) return;
  std::fflush(stderr);
  dup2(saved_, STDERR_FILENO);
  close(saved_);
  std::string said;
  char buffer[1024];
  // The swapped standard error shared this file offset, so it stands at the end of what was
  // written.
  lseek(scratch_, 0, SEEK_SET);
  for (ssize_t n; (n = read(scratch_, buffer, sizeof buffer)) > 0 && said.size() < 65536;) {
    said.append(buffer, static_cast<std::size_t>(n));
  }
  close(scratch_);
  std::string others;
  const std::size_t prefixLength = std::strlen(prefix_);
  for (std::size_t from = 0; from < said.size();) {
    // A last line without a newline ends at the text's size: for "a\nb", from goes 0, 2, 4 and the
    // loop stops.
    const std::size_t end = std::min(said.find('\n', from), said.size());
    const std::string line = said.substr(from, end - from);
    from = end + 1;
    if (line.empty()) continue;
    if (line.compare(0, prefixLength, prefix_) == 0) {
      lines_.push_back(line);
    } else {
      others += line + "\n";
    }
  }
  if (!others.empty()) {
    std::fputs(others.c_str(), stderr);
    std::fflush(stderr);
  }
}

void HoldForksAround(void (*before)(), void (*after)()) {
  static std::once_flag registered;
  // The second after runs in the child, whose copy of the lock is also held. Registering twice
  // would run before twice at each fork.
  std::call_once(registered, [&] { pthread_atfork(before, after, after); });
}

}  // namespace kit::internal
