#pragma once
// Ends the test process with a message when a step hangs (a blocking open of a
// pipe, a song that never lets go), so a hang fails its own test at once
// instead of stalling the whole suite until the runner's time-out.
#include <csignal>
#include <cstring>

#include <unistd.h>

class Watchdog {
 public:
  Watchdog(unsigned seconds, const char* what) {
    std::strncpy(Message(), what, kMessageSize - 1);
    struct sigaction action {};
    action.sa_handler = &Watchdog::Bark;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, &previous_);
    alarm(seconds);
  }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;
  ~Watchdog() {
    alarm(0);
    sigaction(SIGALRM, &previous_, nullptr);
  }

 private:
  static constexpr std::size_t kMessageSize = 256;
  static char* Message() {
    static char message[kMessageSize] = {};
    return message;
  }
  static void Bark(int) {
    // Only async-signal-safe calls here.
    constexpr char kPrefix[] = "\nwatchdog: still running, hung in: ";
    ssize_t ignored = write(STDERR_FILENO, kPrefix, sizeof kPrefix - 1);
    ignored = write(STDERR_FILENO, Message(), std::strlen(Message()));
    ignored = write(STDERR_FILENO, "\n", 1);
    (void)ignored;
    _exit(70);
  }
  struct sigaction previous_ {};
};
