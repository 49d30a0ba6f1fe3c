#include "object/pop_damage.h"

#include <algorithm>
#include <cstdlib>

#include "shared/game_state.h"
#include "gfx/draw.h"
#include "kit/render/image.h"
#include "kit/platform/numbers.h"
#include "object/char.h"
#include "kit/platform/resets.h"

std::vector<CPopDamage*>& CPopDamage::registry = *new std::vector<CPopDamage*>();

namespace {
constexpr std::int32_t kMergeAge = 12;
constexpr std::int32_t kLifetime = 40;
constexpr double kDamping = 0.97;
constexpr double kKick = 3.0;
constexpr double kMaxScale = 8.0;
}  // namespace

CPopDamage::CPopDamage(CChar& hit, std::int32_t damage) : value(damage), target(&hit) {
  x = hit.x;
  y = hit.y;
  kind = hit.kind;
  side = hit.side;
  // A defeated character takes no further hits: its number stops taking merges.
  const bool defeated = hit.health <= 0;
  for (auto it = registry.begin(); it != registry.end(); ++it) {
    CPopDamage* e = *it;
    if (e->age <= kMergeAge && e->target == target) {
      // The running number jumps back to the character and starts a fresh life.
      e->x = hit.x;
      e->y = hit.y;
      e->vx = 0.0;
      e->vy = 0.0;
      e->value = kit::ClampToInt32(static_cast<double>(e->value) + damage);  // never wraps
      e->age = 0;
      if (defeated) registry.erase(it);
      Banish();
      return;
    }
  }
  lifetime = kLifetime;
  dampX = kDamping;
  dampY = kDamping;
  if (!defeated) registry.push_back(this);
}

CPopDamage::~CPopDamage() {
  auto found = std::find(registry.begin(), registry.end(), this);
  if (found != registry.end()) registry.erase(found);
}

void CPopDamage::Update() {
  if (age == 1) vy -= kKick;
  vy = vy * dampY;
  vx = vx * dampX + accelX;
  vy = vy + accelY;
  x += vx;
  y += vy;
  if (age > lifetime) Banish();
}

double CPopDamage::Scale() const {
  // Hits grow with the level, so the size grows more slowly there.
  const double scale = 1.0 + value * 7.0 / 1000.0 / HealthLevelFactor(GameState.level);
  return std::min(scale, kMaxScale);
}

double CPopDamage::DrawX() const {
  const double margin = 30.0 * Scale();
  const double right = GameState.screenWidth - margin;
  const double held = std::max(x, margin);
  return held < right ? held : right;
}

double CPopDamage::DrawY() const {
  const double margin = 30.0 * Scale();
  const double bottom = GameState.screenHeight - margin;
  const double held = std::max(y, margin);
  return held < bottom ? held : bottom;
}

int CPopDamage::Colour() const {
  // Red for damage the player takes, yellow for damage it deals.
  return side == Side::Player ? kit::MakeColour(250, 10, 10) : kit::MakeColour(250, 250, 0);
}

void CPopDamage::Draw() {
  const double scale = Scale();
  DrawAlignedTextInWorld(DrawX(), DrawY(), Colour(), FontTable::Font(0), 0, scale, scale,
                         IntToText(std::abs(value)));
}

namespace {
// Back as the process found it with every other program-wide state (kit::ResetProgramState).
const kit::ResetWith popDamageReset{kit::ResetStep::kState, [] {
  CPopDamage::registry.clear();
}};
}  // namespace
