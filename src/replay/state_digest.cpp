/*
 * Condenses the game's state into one line of text. GameDigest walks the object list once, feeding
 * each object to the hash and counting it by type, then hashes the effects and adds the scene,
 * level, timer and dragon from GameState. The hash depends on the order of objects and of fields,
 * so two runs match only if their lists are in the same order too.
 */
#include "replay/state_digest.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "shared/game_state.h"
#include "object/boss.h"
#include "object/enemy.h"
#include "object/item.h"
#include "object/object_list.h"
#include "object/player.h"
#include "object/pop_damage.h"
#include "object/projectile.h"

namespace {

struct Hash {
  std::uint64_t value = 1469598103934665603ull;  // FNV-1a
  void Bytes(const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
      value ^= p[i];
      value *= 1099511628211ull;
    }
  }
  template <typename T>
  void Add(T v) {
    // Takes the value's raw bytes, so doubles are compared bit for bit: a difference too small for
    // the printed %.3f still changes the hash.
    Bytes(&v, sizeof v);
  }
};

void HashObject(Hash& h, const CObject& o) {
  h.Add(o.x);
  h.Add(o.y);
  h.Add(o.vx);
  h.Add(o.vy);
  h.Add(o.kind);
  h.Add(o.side);
  h.Add(o.age);
  h.Add(o.width);
  h.Add(o.height);
  h.Add(o.banish);
  // Only characters have health and mana; other objects add nothing here.
  if (const auto* c = dynamic_cast<const CChar*>(&o)) {
    h.Add(c->health);
    h.Add(c->maxHealth);
    h.Add(c->mana);
    h.Add(c->maxMana);
    h.Add(c->manaCredit);
  }
}

}  // namespace

std::string GameDigest(int framesRun) {
  int players = 0, enemies = 0, bosses = 0, items = 0, projectiles = 0;
  int bossHealth = 0;
  Hash hash;
  for (const auto& o : ObjectList::Objects()) {
    HashObject(hash, *o);
    // An object is counted under the first type that fits, so the order of these tests matters
    // wherever one class derives from another.
    if (dynamic_cast<const CFaify*>(o.get())) ++players;
    else if (const auto* boss = dynamic_cast<const CBoss*>(o.get())) {
      ++bosses;
      // A boss on its way out still counts as a boss, but its health is left out of the sum.
      if (o->banish == 0) bossHealth += boss->health;
    }
    else if (dynamic_cast<const CEnemy*>(o.get())) ++enemies;
    else if (dynamic_cast<const CItem*>(o.get())) ++items;
    else if (dynamic_cast<const CProjectile*>(o.get())) ++projectiles;
  }
  for (const auto& e : ObjectList::Effects()) HashObject(hash, *e);
  const GameStateData& g = GameState;
  // The dragon as it is, or as it was when it was destroyed.
  LastState p;
  if (const CFaify* dragon = g.player.Get()) {
    p = {dragon->x, dragon->y, dragon->health, dragon->mana};
  } else if (const LastState* fell = g.player.Last()) {
    p = *fell;
  }
  char line[512];
  std::snprintf(line, sizeof line,
                "frame=%d scene=%s level=%d stageTimer=%d health=%d mana=%d x=%.3f y=%.3f "
                "player=%d enemies=%d boss=%d bossHealth=%d items=%d projectiles=%d effects=%zu "
                "hash=%016" PRIx64,
                framesRun, g.scene == Scene::Stage ? "stage" : "title", g.level, g.stageTimer,
                p.health, p.mana, p.x, p.y, players,
                enemies, bosses, bossHealth, items, projectiles, ObjectList::Effects().size(), hash.value);
  return line;
}
