#pragma once
// The recursive file search and the asset name of a path.
#include <cstddef>
#include <string>
#include <vector>

namespace kit {

class FileList {
 public:
  // Collects the files matching the pattern under path; returns how many.
  int Scan(const std::string& path, const std::string& pattern);
  // The next collected path, or an empty string once all have been handed out.
  std::string Next();
  bool AtEnd() const { return atEnd; }

 private:
  std::vector<std::string> entries;
  std::size_t cursor = 0;
  int remaining = 0;
  bool atEnd = true;
};

std::vector<std::string> SplitString(const std::string& text, const std::string& delimiters);
std::string BaseName(const std::string& path);

}  // namespace kit
