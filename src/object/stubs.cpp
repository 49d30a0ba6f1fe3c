// Placeholder until the object model lands.
#include "object/char.h"
#include "object/helpers.h"
#include "object/object_list.h"
#include "object/player.h"

namespace {
// With UpdateAll empty, nothing moves from the pending lists to the live ones, so additions show
// only in PendingObjects and PendingEffects.
std::vector<ObjectRef> objects, effects, pendingObjects, pendingEffects;
}
void ObjectList::Add(ObjectRef o) { pendingObjects.push_back(std::move(o)); }
void ObjectList::AddEffect(ObjectRef o) { pendingEffects.push_back(std::move(o)); }
void ObjectList::UpdateAll() {}
void ObjectList::CollideAll() {}
void ObjectList::DrawAll() {}
// Leaves the pending lists as they are.
void ObjectList::Clear() { objects.clear(); effects.clear(); }
const std::vector<ObjectRef>& ObjectList::Objects() { return objects; }
const std::vector<ObjectRef>& ObjectList::Effects() { return effects; }
const std::vector<ObjectRef>& ObjectList::PendingObjects() { return pendingObjects; }
const std::vector<ObjectRef>& ObjectList::PendingEffects() { return pendingEffects; }
// CPopDamage::Scale divides by this, so it must not be zero.
double HealthLevelFactor(int) { return 1.0; }
double DamageLevelFactor(int) { return 1.0; }
CChar::CChar() {}
CChar::CChar(double x, double y) : CObject(x, y) {}
std::int32_t CChar::Damage(double, double, double) { return 0; }
void CChar::ResetHealth(std::int32_t) {}
void CChar::ResetMana(std::int32_t) {}
// Zero reads as unpaid to a caller testing for more than 0, as the power shots in player.cpp do.
double CChar::SpendMana(double) { return 0; }
// Fixed at the lower bound, so equal arguments give equal results.
double RandomRange(double lo, double) { return lo; }
Vector2 Normalize(Vector2 v) { return v; }
CPlayer::CPlayer() {}
void CPlayer::ReceiveItem(std::int32_t) {}
CFaify::CFaify() {}
void CFaify::Update() {}
void CFaify::Draw() {}
void CFaify::Steer() {}
void CFaify::Shoot() {}
