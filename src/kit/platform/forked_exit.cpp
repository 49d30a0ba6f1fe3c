#include <cstdlib>
#include <mutex>

#include <unistd.h>

#include "kit/platform/kit_internal.h"

namespace kit::internal {
namespace {

pid_t ownPid = 0;

// Registered after every static of ours is made, so it runs before any of
// them is destroyed.
void EndChild(int status, void*) {
  if (getpid() != ownPid) _exit(status);
}

}  // namespace

void EndForkedChildrenAtExit() {
  static std::once_flag registered;
  std::call_once(registered, [] {
    ownPid = getpid();
    on_exit(EndChild, nullptr);
  });
}

}  // namespace kit::internal
