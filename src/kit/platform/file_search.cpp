#include "kit/platform/file_search.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <utility>

#include "kit/platform/platform_internal.h"

namespace kit {
namespace {

// Longest search string (directory, "/" and pattern) the search accepts.
constexpr std::size_t kMaxSearchLength = 258;
// Folders below the one searched that are still entered; no asset folder of
// ours nests a tenth as deep.
constexpr int kMaxDepth = 32;

// The folders a search has entered, by device and inode: a link back to a
// folder already searched (to itself, or to one above it) is not followed
// again, so two such links cannot make the search double at every level.
using Visited = std::set<std::pair<std::uint64_t, std::uint64_t>>;

std::string Folded(const std::string& text) {
  std::string folded = text;
  for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return folded;
}

// The pattern is applied to every entry, directories included, ignoring case
// as the game's original file system did. Entries come in name order, so which
// of two equal asset names wins is the same on every machine.
void SearchDirectory(const std::string& directory, const std::string& pattern,
                     std::vector<std::string>& found, Visited& visited, int depth) {
  if (directory.size() > kMaxSearchLength - std::min(pattern.size(), kMaxSearchLength)) return;
  if (depth > kMaxDepth) return;
  std::vector<std::string> names;
  for (std::string& name : internal::FolderNames(directory)) {
    if (internal::NameMatches(pattern, name)) names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    const std::string fa = Folded(a), fb = Folded(b);
    return fa != fb ? fa < fb : a < b;
  });
  for (const std::string& name : names) {
    const std::string path = directory + "/" + name;
    // A link that leads nowhere is listed like a file; loading it then fails quietly.
    if (const auto folder = internal::FolderIdentity(path)) {
      if (visited.insert(*folder).second) {
        SearchDirectory(path, pattern, found, visited, depth + 1);
      }
    } else {
      found.push_back(path);
    }
  }
}

}  // namespace

int FileList::Scan(const std::string& path, const std::string& pattern) {
  entries.clear();
  if (const auto folder = internal::FolderIdentity(path)) {
    Visited visited{*folder};
    SearchDirectory(path, pattern, entries, visited, 0);
  } else if (internal::PathExists(path)) {
    entries.push_back(path);
  }
  cursor = 0;
  remaining = static_cast<int>(entries.size());
  atEnd = remaining == 0;
  return remaining;
}

std::string FileList::Next() {
  if (remaining == static_cast<int>(entries.size())) {
    cursor = 0;
    atEnd = false;
  }
  if (remaining > 0 && cursor < entries.size()) {
    --remaining;
    return entries[cursor++];
  }
  atEnd = true;
  return {};
}

std::vector<std::string> SplitString(const std::string& text, const std::string& delimiters) {
  std::string rest = text;
  if (rest.find_first_of(delimiters) == std::string::npos) return {rest};
  std::vector<std::string> pieces;
  while (true) {
    const std::size_t at = rest.find_first_of(delimiters);
    if (rest.find_first_not_of(delimiters) == std::string::npos) break;
    pieces.push_back(rest.substr(0, at));
    rest.erase(0, std::min(at + delimiters.size(), rest.size()));
    if (rest.find_first_of(delimiters) != std::string::npos) continue;
    if (!rest.empty()) pieces.push_back(rest);
    break;
  }
  return pieces;
}

std::string BaseName(const std::string& path) {
  const std::vector<std::string> parts = SplitString(path, "/");
  if (parts.empty()) return {};
  const std::vector<std::string> pieces = SplitString(parts.back(), ".");
  return pieces.empty() ? std::string() : pieces.front();
}

}  // namespace kit
