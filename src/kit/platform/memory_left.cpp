#include "kit/platform/memory_left.h"

#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace kit {

bool HasRoomFor(std::size_t bytes) {
  // Through a volatile pointer: a compiler may otherwise drop an allocation
  // that is freed unused, and with it the whole question.
  void* volatile room = std::malloc(bytes);
  if (!room) return false;
  std::free(room);
  return true;
}

namespace {
#if defined(__GLIBC__)
// glibc gives each thread that allocates a heap of its own, and each heap
// reserves 64 MB of address space: whether the room asked for above is still
// there a moment later would hang on which thread allocated first. The
// picture decoder and the font loader allocate little and mostly at the
// start, so every thread shares the one heap. Set before main, so before
// any thread.
const int oneHeap = mallopt(M_ARENA_MAX, 1);
#endif
}  // namespace

}  // namespace kit
