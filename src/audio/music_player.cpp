#include "audio/music_player.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <utility>

#include "audio/midi_device.h"
#include "audio/music_list.h"
#include "kit/platform/log.h"
#include "kit/sound/sound.h"
#include "kit/platform/text_file.h"
#include "kit/kit.h"
#include "shared/asset_names.h"
#include "kit/platform/resets.h"

namespace MusicPlayer {
namespace {

constexpr int kIdCount = 256;
constexpr int kNotRegistered = -1;
constexpr int kRegistered = -2;
// No song is current. Kept apart from every id, so a song listed under id 0
// can be started from silence too.
constexpr int kNoSong = -1;

std::map<std::string, int> bgmIdByName;
std::array<int, kIdCount> bgmRegistered = [] {
  std::array<int, kIdCount> table{};
  table.fill(kNotRegistered);
  return table;
}();
std::map<std::string, int> meIdByName;
std::array<int, kIdCount> meSound = bgmRegistered;
int currentBgm = kNoSong;
float musicVolume = 0.9f;
float focusFade = 0.0f;

std::function<void(const std::string&)> errorReport;

bool ValidId(std::int64_t id) { return id >= 0 && id < kIdCount; }

void Report(const std::string& message) {
  if (errorReport) errorReport(message);
}

// Reads a list file line by line and hands every usable entry to register.
// Lines the player cannot use are logged under the tag ("BGM", "ME") and skipped.
template <class Register>
void ReadList(const std::string& path, const std::string& tag, Register registerEntry) {
  const int file = kit::OpenTextFile(path);
  while (!kit::IsEndOfTextFile(file)) {
    const auto entry = ParseMusicListLine(kit::ReadTextLine(file));
    if (!entry) continue;
    if (!entry->nameReadable) {
      kit::AddLogLine("▽OOPS▽ " + tag + ": " + path + " のID " + std::to_string(entry->id) +
                      " の名前が読めない！\n");
      continue;
    }
    if (!ValidId(entry->id)) {
      kit::AddLogLine("▽OOPS▽ " + tag + ": 「" + entry->name + "」 のID " +
                      std::to_string(entry->id) + " は 0～255 の範囲外！\n");
      continue;
    }
    registerEntry(static_cast<int>(entry->id), entry->name);
  }
  kit::CloseTextFile(file);
}

}  // namespace

void SetErrorReport(std::function<void(const std::string&)> report) {
  errorReport = std::move(report);
}

bool LoadBgmList() {
  ReadList(asset::kBgmList, "BGM", [](int id, const std::string& name) {
    bgmIdByName.emplace(name, id);
    const std::string path = asset::kBgmFolder + name + ".mid";
    if (MidiDevice::Instance().AddListFromFile(path, id) != 0) {
      kit::AddLogLine("▽OOPS▽ BGM: " + path + " は結局読み込めなかった！\n");
    } else {
      bgmRegistered[id] = kRegistered;
    }
  });
  return true;
}

bool LoadMeList() {
  kit::SetSoundCreationMode(2);
  ReadList(asset::kMeList, "ME", [](int id, const std::string& name) {
    meIdByName.emplace(name, id);
    const std::string path = asset::kMeFolder + name + ".ogg";
    if (meSound[id] != -1) kit::DeleteSound(meSound[id]);  // a later line under the same id wins
    meSound[id] = kit::LoadSoundFile(path, 3);
    if (meSound[id] == -1) kit::AddLogLine("▽OOPS▽ ME: " + path + " を読み込めない！\n");
  });
  kit::SetSoundCreationMode(0);
  return true;
}

bool PlayById(int id) {
  if (!ValidId(id) || bgmRegistered[id] == kNotRegistered) {
    Report("BGM ID: 「" + std::to_string(id) + "」 はリスト上に存在しない！");
    return false;
  }
  if (id == currentBgm) return true;  // the song goes on, not restarted
  currentBgm = id;
  MidiDevice::Instance().Play(id);
  return true;
}

bool PlayByName(const std::string& name) {
  if (name.empty()) {
    Stop();
    return true;
  }
  auto it = bgmIdByName.find(name);
  if (it != bgmIdByName.end()) return PlayById(it->second);
  Report("BGM Name: 「" + name + "」 はリスト上に存在しない!!");
  return false;
}

void Stop() {
  MidiDevice::Instance().Stop();
  currentBgm = kNoSong;
}

void Update() {
  // The music sinks over a second while the window is in the background.
  constexpr float kStep = 1.0f / 60.0f;
  if (!kit::IsWindowActive()) {
    if (focusFade < 1.0f) {
      focusFade += kStep;
    } else {
      focusFade = 1.0f;
    }
  } else if (focusFade > 0.0f) {
    focusFade -= kStep;
    if (focusFade <= 0.0f) focusFade = 0.0f;
  }
  const float v = musicVolume * -127.0f;
  const double a = (1.0 - 0.7 * focusFade) * v;
  MidiDevice::Instance().SetMasterVolume(-127 - static_cast<int>(std::trunc(a)));
}

int CurrentBgm() { return currentBgm; }

std::optional<int> BgmId(const std::string& name) {
  auto it = bgmIdByName.find(name);
  if (it == bgmIdByName.end()) return std::nullopt;
  return it->second;
}

bool IsBgmRegistered(int id) { return ValidId(id) && bgmRegistered[id] != kNotRegistered; }

int MeSound(int id) { return ValidId(id) ? meSound[id] : -1; }

void Reset() {
  bgmIdByName.clear();
  bgmRegistered.fill(kNotRegistered);
  meIdByName.clear();
  meSound.fill(kNotRegistered);
  currentBgm = kNoSong;
  focusFade = 0.0f;
}

}  // namespace MusicPlayer

namespace {
// Back as the process found it with every other program-wide state (kit::ResetProgramState).
const kit::ResetWith musicPlayerReset{kit::ResetStep::kState, [] {
  MusicPlayer::Reset();
  // Nothing reports until app hands its report over again.
  MusicPlayer::SetErrorReport(nullptr);
}};
}  // namespace
