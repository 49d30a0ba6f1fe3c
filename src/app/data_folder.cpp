/*
 * Lists folders in order of preference, takes the first one that passes HoldsGameData and moves
 * the process there. EnterDataFolder drives the rest, and its candidate list also supplies the
 * error text when nothing matches. Where the data turns up decides where the save goes as well.
 */
#include "app/data_folder.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "app/save_location.h"
#include "kit/platform/files.h"
#include "kit/platform/message_box.h"

namespace fs = std::filesystem;

bool HoldsGameData(const fs::path& folder) {
  std::error_code error;
  // Passing `error` keeps is_directory from throwing; a folder that is missing or cannot be read
  // simply counts as absent.
  for (const char* sub : {"gui", "bg", "se", "sound", "bgm", "me", "font"})
    if (!fs::is_directory(folder / "res" / sub, error)) return false;
  return true;
}

std::vector<fs::path> DataFolderCandidates(const fs::path& workingDir, const fs::path& executableDir,
                                           const std::string& installedDataDir) {
  std::vector<fs::path> candidates;
  auto add = [&candidates](const fs::path& folder) {
    if (folder.empty()) return;
    // Normalised as text, without touching the disk: "/opt/bin/../share/quillorb" becomes
    // "/opt/share/quillorb", so two spellings of one path compare equal.
    const fs::path clean = folder.lexically_normal();
    if (std::find(candidates.begin(), candidates.end(), clean) == candidates.end())
      candidates.push_back(clean);
  };
  add(workingDir);
  add(executableDir);
  // Without this test an empty executableDir would give the relative "../share/quillorb", which is
  // not empty and would get past `add`.
  if (!executableDir.empty()) add(executableDir / ".." / "share" / "quillorb");
  add(installedDataDir);
  return candidates;
}

std::optional<fs::path> FindDataFolder(const std::vector<fs::path>& candidates) {
  for (const fs::path& folder : candidates)
    if (HoldsGameData(folder)) return folder;
  return std::nullopt;
}

bool EnterDataFolder(const std::string& installedDataDir) {
  std::error_code error;
  const fs::path workingDir = fs::current_path(error);
  const fs::path executable = kit::ProgramPath();
  const auto candidates =
      DataFolderCandidates(workingDir, executable.empty() ? fs::path() : executable.parent_path(), installedDataDir);
  const std::optional<fs::path> found = FindDataFolder(candidates);
  if (!found) {
    std::string list, lines;
    for (const fs::path& folder : candidates) {
      list += (list.empty() ? "" : ", ") + folder.string();
      lines += "\n  " + (folder / "res").string();
    }
    std::fprintf(stderr, "quillorb: the game's data folder res/ is missing; looked in %s\n",
                 list.c_str());
    kit::ShowErrorBox("Error!!", "Quillorb cannot find its data folder res/.\nLooked in:" + lines);
    return false;
  }
  // The candidates are normalised, so the working directory must be too before comparing. This
  // return leaves the save folder as it was.
  if (*found == workingDir.lexically_normal()) return true;
  fs::current_path(*found, error);
  if (error) {
    std::fprintf(stderr, "quillorb: cannot enter the data folder %s (%s)\n", found->string().c_str(),
                 error.message().c_str());
    kit::ShowErrorBox("Error!!", "Quillorb cannot enter its data folder " + found->string() + ".");
    return false;
  }
  UseUserSaveFolder();
  return true;
}
