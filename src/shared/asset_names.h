#pragma once
// Where and by which names the game finds its own assets under ./res: one list
// for the code that uses them, the table of sheet cells and the asset test.
namespace asset {

// Folders and files, from the working directory. Images and sounds are named
// by their file name up to its first dot.
inline constexpr const char* kImageFolder = "./res/gui";       // every *.png
inline constexpr const char* kBackgroundFolder = "./res/bg";   // every *.png
inline constexpr const char* kSoundFolder = "./res/se";        // every *.wav
inline constexpr const char* kBgmList = "./res/bgm/list.ini";  // songs, NAME.mid
inline constexpr const char* kBgmFolder = "./res/bgm/";
inline constexpr const char* kMeList = "./res/me/list.ini";    // music effects, NAME.ogg
inline constexpr const char* kMeFolder = "./res/me/";
inline constexpr const char* kErrorSound = "./res/sound/error.wav";
inline constexpr const char* kFontFile = "./res/font/sorafude-P.ttf";

// Images: the three sprite sheets and the boss.
inline constexpr const char* kGaugeSheet = "gauge";
inline constexpr const char* kDragonSheet = "dragon01";
inline constexpr const char* kBulletSheet = "bullet01";
inline constexpr const char* kBossImage = "hituzi01";

// Cells cut from the sheets.
inline constexpr const char* kGaugeOutEnd = "gauge_out_end";
inline constexpr const char* kGaugeOutMid = "gauge_out_mid";
inline constexpr const char* kGaugeOutRot = "gauge_out_rot";
inline constexpr const char* kGaugeValEnd = "gauge_val_end";
inline constexpr const char* kGaugeValMid = "gauge_val_mid";
inline constexpr const char* kDragonFly1 = "dragon01_fly1";
inline constexpr const char* kDragonFly2 = "dragon01_fly2";
inline constexpr const char* kDragonFly3 = "dragon01_fly3";
inline constexpr const char* kBeamBullet = "bullet_lazer01";
inline constexpr const char* kShotBullet = "bullet_normal01";
inline constexpr const char* kBreathBullet = "bullet_normal02";

// Background layers.
inline constexpr const char* kCloudLayer = "cloud01";
inline constexpr const char* kGroundLayer = "surface01";

// Sound effects.
inline constexpr const char* kPlayerHitSound = "damage_mid";
inline constexpr const char* kHitSound = "ballhit";
inline constexpr const char* kBanishSound = "charbanish";

// Songs of the BGM list.
inline constexpr const char* kStageSong = "green01";
inline constexpr const char* kBossSong = "boss01";

// Everything the game looks up by name, for the asset test.
inline constexpr const char* kImages[] = {
    kGaugeOutEnd, kGaugeOutMid, kGaugeOutRot, kGaugeValEnd, kGaugeValMid,  kDragonFly1,
    kDragonFly2,  kDragonFly3,  kBeamBullet,  kShotBullet,  kBreathBullet, kBossImage};
inline constexpr const char* kBackgrounds[] = {kCloudLayer, kGroundLayer};
inline constexpr const char* kSounds[] = {kPlayerHitSound, kHitSound, kBanishSound};
inline constexpr const char* kSongs[] = {kStageSong, kBossSong};

}  // namespace asset
