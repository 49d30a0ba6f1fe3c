#pragma once
// The one container that owns every live game object and effect, and runs
// the update, collision and draw passes.
#include <memory>
#include <vector>

#include "object/object.h"

using ObjectRef = std::shared_ptr<CObject>;

class ObjectList {
 public:
  static void Add(ObjectRef object);
  static void AddEffect(ObjectRef effect);
  static void UpdateAll();
  static void CollideAll();
  static void DrawAll();
  static void Clear();
  // Destroys everything, queued objects and effects included, as at start-up.
  static void Reset();

  // Read access for the status readers (simulator digest, tests).
  static const std::vector<ObjectRef>& Objects();
  static const std::vector<ObjectRef>& Effects();
  static const std::vector<ObjectRef>& PendingObjects();
  static const std::vector<ObjectRef>& PendingEffects();
};
