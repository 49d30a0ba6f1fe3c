#include "app/application.h"

#include <cstdio>
#include <memory>

#include "app/error_report.h"
#include "app/frame_pacing.h"
#include "shared/game_state.h"
#include "app/input_state.h"
#include "app/pause.h"
#include "app/program_keys.h"
#include "app/replay_recording.h"
#include "replay/feed.h"
#include "app/save_file.h"
#include "audio/midi_device.h"
#include "audio/music_player.h"
#include "audio/sound_effects.h"
#include "gfx/draw.h"
#include "gfx/graphics_registry.h"
#include "gfx/icon.h"
#include "kit/render/image.h"
#include "kit/platform/input.h"
#include "kit/platform/log.h"
#include "kit/platform/message_box.h"
#include "kit/sound/midi.h"
#include "kit/platform/quit_requests.h"
#include "kit/sound/sound.h"
#include "kit/kit.h"
#include "object/object_list.h"
#include "object/player.h"
#include "shared/asset_names.h"
#include "scene/stage.h"
#include "scene/title.h"
#include "kit/platform/resets.h"

namespace {

// After a start-up failure's message box, the cause in plain words, so that a
// player at a terminal learns more than that it failed.
void TellWhyStartFailed() {
  const std::string cause = kit::LastFailure();
  std::fprintf(stderr, "Quillorb could not start: %s\n", cause.empty() ? "no reason given" : cause.c_str());
  std::fflush(stderr);
}

}  // namespace

int StartKitAndDevices() {
  // Before any thread starts, so that every thread leaves these signals to the handler.
  kit::CatchQuitSignals();
  kit::WindowSettings settings;
  settings.width = GameState.screenWidth;
  settings.height = GameState.screenHeight;
  settings.colourDepth = 32;
  settings.caption = "Quillorb Ver0.21";
  settings.resizable = true;
  settings.runWhileInactive = true;
  settings.waitForVsync = false;
  settings.iconSide = kIconSide;
  settings.icon = DrawIcon();
  // Off, as the game has always had it; QUILLORB_LOG=1 shows it on standard error.
  kit::SetLogFileEnabled(kit::LogRequestedByEnvironment());
  kit::PrepareProcess();  // before the threads below start
  // The pictures first: the first frame needs them, the music only a little later.
  kit::BeginDecodingImages({asset::kImageFolder, asset::kBackgroundFolder});
  kit::BeginLoadingSoundFont();  // most of start-up; it reads while the window is made
  if (kit::Start(settings) == -1) {
    kit::Shutdown();  // the threads begun above end before anything is said
    kit::ShowErrorBox("Error!!", "DXライブラリ の初期化に失敗しました！");
    TellWhyStartFailed();
    return -1;
  }
  kit::CatchDisplayLoss();
  kit::IgnoreKeysInAnyInput(ProgramKeys());
  kit::OpenAudioDevice();  // without a device the game runs silent
  if (MidiDevice::Instance().OpenDevice() != 0) {
    kit::ShowErrorBox("Error!!", "GuruguruSMF の初期化に失敗しました！");
    TellWhyStartFailed();
    kit::Shutdown();
    return -1;
  }
  return 0;
}

void ConnectLayers() {
  SetControlReader(ControlHeldFrames);
  MusicPlayer::SetErrorReport(ReportError);
  SetSaveRequest(SaveLevel);
}

void InitGame() {
  ConnectLayers();
  LoadLevel();
  replay::ApplyStartLevel();  // a replay starts at its own level
  const bool bgm = MusicPlayer::LoadBgmList();
  const bool me = MusicPlayer::LoadMeList();
  if (!bgm || !me) ReportError("音楽の初期化に失敗しました！");
  if (!SoundEffects::Load()) ReportError("効果音の初期化に失敗しました！");
  LoadFonts();
  UpperLayer = kit::MakeDrawTarget(GameState.screenWidth, GameState.screenHeight);
  LowerLayer = kit::MakeDrawTarget(GameState.screenWidth, GameState.screenHeight);
  GraphicsRegistry::LoadImages();
  GraphicsRegistry::LoadBackgrounds();
  GraphicsRegistry::CutSheets();
  GameState.player = Handle<CFaify>(ObjectList::Add(std::make_unique<CFaify>()));
}

bool MainLoopPass(const LoopOptions& options) {
  if (!options.pace) GameState.frameSkip = options.draw ? 0 : 1;
  UpdateInput();
  UpdateFullscreenKeys();
  const bool paused = UpdatePause(options.draw);
  kit::SelectBackBuffer();
  if (paused) {
    if (GameState.frameSkip < 1) DrawPausedPicture();
    MusicPlayer::Update();
  } else {
    if (GameState.scene == Scene::Stage) {
      UpdateStage();
    } else {
      UpdateTitle();
    }
    MusicPlayer::Update();
    SoundEffects::Update();
    EnterPauseIfAsked();
  }
  if (GameState.frameSkip <= 0) {
    if (options.beforePresent) options.beforePresent();
    kit::PresentBackBuffer();
    kit::SelectBackBuffer();
    kit::ClearDrawTarget();
  }
  kit::SelectBackBuffer();
  if (InputState.keyCount[kit::kKeyEscape] == 1) return false;
  if (options.pace) WaitForNextFrame();
  if (kit::PumpEvents() == -1) return false;
  // A signal from the terminal or the session, or a lost display, ends the
  // game as closing the window does.
  if (kit::QuitRequested()) return false;
  // The scrolling background follows the frame count; a paused picture stays still.
  if (!paused) ++GameState.frameCount;
  return true;
}

void ShutdownGame() {
  SaveLevel();
  ObjectList::Clear();
  MidiDevice::Instance().CloseDevice();
  MidiDevice::Release();
  kit::Shutdown();
}

int RunGame() {
  if (StartKitAndDevices() != 0) return -1;
  GameState.frameCount = 0;
  // Recording the run (app/replay_recording.h): around the loop only.
  StartRecording();
  InitGame();
  RecordStartLevel();
  for (bool goOn = true; goOn;) {
    RecordPassInput();
    goOn = MainLoopPass();
    RecordPassDone();
  }
  FinishRecording();
  ShutdownGame();
  return LastSaveFailed() ? 1 : 0;  // the level was not kept (said as the save failed)
}

// The notice board is header-only in shared/, which reads nothing of the kit:
// app, which runs the game on it, registers its reset. It goes first, as
// its handles refer into the objects.
namespace {
// Back as the process found it with every other program-wide state (kit::ResetProgramState).
const kit::ResetWith gameStateReset{kit::ResetStep::kReferences, [] {
  ResetGameState();
}};
}  // namespace
