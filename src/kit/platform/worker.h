#pragma once
// A thread that works ahead of the game and can be asked to stop, where the
// platform has threads. Where it has none (a browser without shared memory),
// making one throws std::system_error as a failed thread start does, and the
// work is then done when it is needed.
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <utility>

#if defined(__EMSCRIPTEN__)
#define QUILLORB_NO_THREADS 1
#else
#include <stop_token>
#include <thread>
#endif

namespace kit::internal {

#if defined(QUILLORB_NO_THREADS)
class WorkerStop {
 public:
  bool stop_requested() const { return false; }
};

class Worker {
 public:
  Worker() = default;
  template <typename Work>
  explicit Worker(Work&&) {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  }
  bool joinable() const { return false; }
  void join() {}
  void request_stop() {}
};

template <typename Ready>
bool WaitUnlessStopped(std::condition_variable_any& gate, std::unique_lock<std::mutex>& hold, WorkerStop,
                       Ready ready) {
  gate.wait(hold, ready);
  return true;
}
#else
using Worker = std::jthread;
using WorkerStop = std::stop_token;

// Waits until ready() or a stop is asked for; true when ready.
template <typename Ready>
bool WaitUnlessStopped(std::condition_variable_any& gate, std::unique_lock<std::mutex>& hold, WorkerStop stop,
                       Ready ready) {
  return gate.wait(hold, std::move(stop), std::move(ready));
}
#endif

}  // namespace kit::internal
