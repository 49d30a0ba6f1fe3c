/*
 * Moves the whole process into a new directory while the object lives, so relative paths resolve
 * there; nested instances must end in reverse order.
 */
#pragma once
// A fresh temporary directory that the test works in; removed afterwards.
#include <filesystem>
#include <random>
#include <string>

#include <unistd.h>

class TempWorkDir {
 public:
  TempWorkDir() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() /
            ("quillorb-test-" + std::to_string(getpid()) + "-" + std::to_string(rd()));
    std::filesystem::create_directories(path_);
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
  TempWorkDir(const TempWorkDir&) = delete;
  TempWorkDir& operator=(const TempWorkDir&) = delete;
  ~TempWorkDir() {
    // The error_code overloads keep failures here from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::current_path(previous_, ec);
    // Restores access a test may have taken from the directory itself, not from its contents, so
    // removal can proceed.
    std::filesystem::permissions(path_, std::filesystem::perms::all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};
