/*
 * Checks when SessionBusMayBeFound reports that a D-Bus session bus could be reached. The test
 * builds folders that hold or lack a bus entry and a dbus-launch program, then runs a table of
 * cases over them. Each case sets two environment variables through ScopedVariable and passes the
 * program folders as an argument, in the colon-separated form of PATH.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "kit/kit.h"

namespace {

namespace fs = std::filesystem;

// Sets a variable for the test's length and puts back what was there.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    // Copied into a string because the setenv or unsetenv below may invalidate the pointer getenv
    // returned.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedVariable() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  // Kept as a bare pointer and read again in the destructor, so the name must outlive the object;
  // string literals do.
  const char* name_;
  std::optional<std::string> old_;
};

// libdbus is told there is no session bus only where it could find none: a
// wrong "none" would cost a real desktop its screensaver inhibition.
TEST(SessionBusTest, IsMissingOnlyWithNoAddressNoSocketAndNoDbusLaunch) {
  const fs::path root = fs::temp_directory_path() / ("quillorb_bus_" + std::to_string(getpid()));
  fs::remove_all(root);
  const fs::path runtimeWithBus = root / "run_with_bus", runtimeWithout = root / "run";
  const fs::path tools = root / "tools", notRunnable = root / "not_runnable", empty = root / "empty";
  for (const fs::path& folder : {runtimeWithBus, runtimeWithout, tools, notRunnable, empty}) {
    fs::create_directories(folder);
  }
  // An empty plain file is enough to stand for the socket here: the second case expects it to
  // count as found.
  std::ofstream(runtimeWithBus / "bus") << "";
  std::ofstream(tools / "dbus-launch") << "#!/bin/sh\n";
  fs::permissions(tools / "dbus-launch", fs::perms::owner_all);
  // Present but without execute permission, so the fifth case can tell a program that runs from a
  // mere file of that name.
  std::ofstream(notRunnable / "dbus-launch") << "";
  fs::permissions(notRunnable / "dbus-launch", fs::perms::owner_read);

  struct Case {
    const char* address;
    fs::path runtime;
    std::string folders;
    bool found;
  } cases[] = {
      {"unix:path=/run/user/1000/bus", runtimeWithout, empty.string(), true},
      {nullptr, runtimeWithBus, empty.string(), true},
      {nullptr, runtimeWithout, empty.string() + ":" + tools.string(), true},
      {"", runtimeWithout, "", false},
      {nullptr, runtimeWithout, notRunnable.string() + "::" + empty.string(), false},
      {nullptr, fs::path(), empty.string(), false},
  };
  for (const Case& c : cases) {
    ScopedVariable address("DBUS_SESSION_BUS_ADDRESS", c.address);
    // An empty path in the table means the variable is unset. Both guards end with each pass of
    // the loop, so no case inherits another's variables.
    ScopedVariable runtime("XDG_RUNTIME_DIR", c.runtime.empty() ? nullptr : c.runtime.c_str());
    EXPECT_EQ(kit::SessionBusMayBeFound(c.folders), c.found)
        << "address " << (c.address ? c.address : "(unset)") << ", runtime " << c.runtime
        << ", folders " << c.folders;
  }
  fs::remove_all(root);
}

}  // namespace
