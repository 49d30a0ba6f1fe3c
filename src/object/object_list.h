#pragma once
// The one container that owns every live game object and effect, and runs
// the update, collision and draw passes.
#include <memory>
#include <utility>
#include <vector>

#include "object/object.h"

using ObjectPtr = std::unique_ptr<CObject>;

class ObjectList {
 public:
  // The list takes the object over and is the only one to destroy it. The
  // object is handed back for the caller to go on setting it up.
  template <class T>
  static T* Add(std::unique_ptr<T> object) {
    T* added = object.get();
    AddObject(std::move(object));
    return added;
  }
  template <class T>
  static T* AddEffect(std::unique_ptr<T> effect) {
    T* added = effect.get();
    AddEffectObject(std::move(effect));
    return added;
  }
  static void UpdateAll();
  static void CollideAll();
  static void DrawAll();
  // Destroys every live object and effect. The scenes call it between
  // passes, never an object from inside one.
  static void Clear();
  // Destroys everything, queued objects and effects included, as at start-up.
  static void Reset();

  // Read access for the status readers (simulator digest, tests).
  static const std::vector<ObjectPtr>& Objects();
  static const std::vector<ObjectPtr>& Effects();
  static const std::vector<ObjectPtr>& PendingObjects();
  static const std::vector<ObjectPtr>& PendingEffects();

 private:
  static void AddObject(ObjectPtr object);
  static void AddEffectObject(ObjectPtr effect);
};
