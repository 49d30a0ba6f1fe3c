#pragma once
// Pick-up items: a small translucent square that bursts out of a destroyed
// opponent, homes in on the player and restores a little health or mana.
#include <cstdint>

#include "object/object.h"

class CFaify;

class CItem : public CObject {
 public:
  CItem(ItemType itemType, double x, double y);

  void Update() override;
  void Draw() override;
  void OnCollide(CObject& other) override;

  ItemType itemType = ItemType::Health;
  // The dragon it flies to; once the dragon is gone, where it fell.
  Handle<CFaify> target;
};
