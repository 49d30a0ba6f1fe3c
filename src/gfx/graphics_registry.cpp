/*
 * Keeps two tables from names to image handles, one for pictures and one for backgrounds, and
 * fills them from the PNGs that a folder scan returns. CutSheets then adds handles for cells
 * inside the loaded sheets, so it has to run after LoadImages. Image and Background hand out
 * references into the tables, which Reset empties.
 */
#include "gfx/graphics_registry.h"

#include <map>

#include "kit/platform/file_search.h"
#include "kit/render/image.h"
#include "shared/asset_names.h"
#include "kit/platform/resets.h"

namespace {

// A function-local static is built on first use, so the table is ready even if another file's
// start-up code asks first.
std::map<std::string, int>& ImageTable() {
  static std::map<std::string, int> table;
  return table;
}

std::map<std::string, int>& BackgroundTable() {
  static std::map<std::string, int> table;
  return table;
}

void LoadInto(const std::string& directory, std::map<std::string, int>& table) {
  kit::FileList list;
  const int count = list.Scan(directory, "*.png");
  for (int i = 0; i < count; ++i) {
    const std::string path = list.Next();
    const std::string name = kit::BaseName(path);
    const int handle = kit::LoadImageFile(path);
    // A file that fails to load adds no entry, so its name later reads as 0, which is never a
    // valid handle.
    if (handle != -1) table[name] = handle;
  }
}

struct SheetCell {
  const char* sheet;
  const char* cell;
  int x, y, width, height;
};

constexpr SheetCell kCells[] = {
    {asset::kGaugeSheet, asset::kGaugeOutEnd, 0, 0, 32, 32},
    {asset::kGaugeSheet, asset::kGaugeOutMid, 32, 0, 32, 32},
    {asset::kGaugeSheet, asset::kGaugeOutRot, 64, 0, 32, 32},
    {asset::kGaugeSheet, asset::kGaugeValEnd, 0, 32, 32, 32},
    {asset::kGaugeSheet, asset::kGaugeValMid, 32, 32, 32, 32},
    {asset::kDragonSheet, asset::kDragonFly1, 0, 0, 64, 32},
    {asset::kDragonSheet, asset::kDragonFly2, 64, 0, 64, 32},
    {asset::kDragonSheet, asset::kDragonFly3, 128, 0, 64, 32},
    {asset::kBulletSheet, asset::kBeamBullet, 0, 0, 32, 32},
    {asset::kBulletSheet, asset::kShotBullet, 48, 0, 16, 16},
    {asset::kBulletSheet, asset::kBreathBullet, 32, 0, 16, 16},
};

}  // namespace

namespace GraphicsRegistry {

bool LoadImages() {
  LoadInto(asset::kImageFolder, ImageTable());
  return true;
}

bool LoadBackgrounds() {
  LoadInto(asset::kBackgroundFolder, BackgroundTable());
  return true;
}

void CutSheets() {
  for (const SheetCell& cell : kCells) {
    // A sheet that did not load reads as 0 here; DeriveImage then returns -1, and drawing with
    // that cell does nothing.
    const int sheet = Image(cell.sheet);
    Image(cell.cell) = kit::DeriveImage(cell.x, cell.y, cell.width, cell.height, sheet);
  }
}

// Looking up an unknown name inserts it with 0. References survive later insertions, since
// std::map never moves its nodes, but not Reset.
int& Image(const std::string& name) { return ImageTable()[name]; }

int& Background(const std::string& name) { return BackgroundTable()[name]; }

void Reset() {
  ImageTable().clear();
  BackgroundTable().clear();
}

}  // namespace GraphicsRegistry

namespace {
// Back as the process found it with every other program-wide state (kit::ResetProgramState).
const kit::ResetWith graphicsReset{kit::ResetStep::kState, [] {
  GraphicsRegistry::Reset();
}};
}  // namespace
