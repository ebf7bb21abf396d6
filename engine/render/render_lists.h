#pragma once
#include <algorithm>
#include <vector>

#include "engine/scene/object.h"
#include "engine/scene/runtime.h"

namespace engine {

class Light;
class MeshRenderer;
class ParticleSystem;
class TrailRenderer;

// What a frontend draws, kept up to date as components are enabled and disabled, so
// drawing a frame needs no scene search. Entries may read null once destroyed.
class RenderLists : public RuntimeService {
 public:
  std::vector<Handle<MeshRenderer>> meshRenderers;
  std::vector<Handle<ParticleSystem>> particleSystems;
  std::vector<Handle<TrailRenderer>> trails;
  std::vector<Handle<Light>> lights;

  template <class T>
  static void Add(std::vector<Handle<T>>& list, T* item) {
    Remove(list, item);
    list.emplace_back(item);
  }
  template <class T>
  static void Remove(std::vector<Handle<T>>& list, const T* item) {
    std::erase_if(list, [item](const Handle<T>& h) { return !h || h.Get() == item; });
  }
};

}  // namespace engine
