#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kit/platform/resets.h"

extern char** environ;

namespace {

std::map<std::string, std::string> EnvironmentNow() {
  std::map<std::string, std::string> variables;
  for (char** entry = environ; *entry; ++entry) {
    const char* equals = std::strchr(*entry, '=');
    if (equals) variables[std::string(*entry, static_cast<std::size_t>(equals - *entry))] = equals + 1;
  }
  return variables;
}

// Every test starts from the state a fresh process has: the game's and the
// kit's program-wide state reset, the environment and the working directory
// as the suite found them. So the tests pass in any order and any number of
// times in one process.
class FreshStart : public ::testing::EmptyTestEventListener {
 public:
  FreshStart() : environment_(EnvironmentNow()), directory_(std::filesystem::current_path()) {}

  void OnTestStart(const ::testing::TestInfo&) override { Restore(); }
  void OnTestProgramEnd(const ::testing::UnitTest&) override { Restore(); }

 private:
  void Restore() {
    std::error_code error;
    std::filesystem::current_path(directory_, error);
    for (const auto& [name, value] : EnvironmentNow()) {
      if (!environment_.count(name)) unsetenv(name.c_str());
    }
    for (const auto& [name, value] : environment_) setenv(name.c_str(), value.c_str(), 1);
    kit::ResetProgramState();
  }

  std::map<std::string, std::string> environment_;
  std::filesystem::path directory_;
};

}  // namespace

int main(int argc, char** argv) {
  // Everything runs headless, whatever the machine has.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("SDL_RENDER_DRIVER", "software", 1);
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new FreshStart);
  return RUN_ALL_TESTS();
}
