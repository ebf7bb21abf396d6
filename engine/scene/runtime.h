#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/gizmos.h"
#include "engine/scene/resources.h"
#include "engine/scene/routine.h"
#include "engine/scene/scene.h"
#include "engine/store/store.h"

namespace engine {

// Engine-wide state that lives as long as the runtime (input, physics world,
// quality settings, ...). Created on first use through Runtime::Service<T>().
class RuntimeService {
 public:
  virtual ~RuntimeService() = default;
  // Frame stage 4, once per physics step, after the components' physics-step hooks.
  virtual void OnPhysicsStep(float /*fixedDelta*/) {}
  // After the per-frame hooks of the frame, before the frontend renders.
  virtual void OnEndFrame() {}
};

// The scene runtime: scenes, the frame loop, routines, resources and services.
// One is current at a time (game code reaches it through Runtime::Current()).
class Runtime {
 public:
  // No store given: a memory-only store.
  explicit Runtime(std::unique_ptr<Store> store = nullptr);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  static Runtime& Current();
  static bool HasCurrent();

  // Process-wide state that belongs to one runtime (a game's static single
  // instances, say) registers how to clear itself: every runtime clears it when
  // made and again when torn down, so no runtime sees what an earlier one left.
  // Call from a namespace-scope initialiser of the file that defines the state, named
  // for that state: a unity build compiles several files as one.
  using StateReset = void (*)();
  static bool ResetWithEachRuntime(StateReset reset);

  // One frame, in the order of docs/ARCHITECTURE.md.
  void Frame(float realDeltaSeconds);

  Time& GetTime() { return time_; }
  // Game time of the running hook at full precision (the physics clock inside physics steps).
  double GameTimeExact() const { return time_.inPhysicsStep ? fixedTime_ : gameTime_; }
  const Time& GetTime() const { return time_; }
  Store& GetStore() { return *store_; }
  // Puts another store in place (before anything has read the old one).
  void SetStore(std::unique_ptr<Store> store) { store_ = store ? std::move(store) : std::make_unique<Store>(""); }
  Resources& GetResources() { return resources_; }
  Gizmos& GetGizmos() { return gizmos_; }
  RoutineScheduler& Routines() { return routines_; }
  // The shared random generator of the game code (main thread only). Every runtime
  // starts it from the same seed.
  Random& GetRandom() { return random_; }

  template <class T>
  T& Service() {
    static const size_t id = NextServiceId();
    if (id >= services_.size()) services_.resize(id + 1);
    if (!services_[id]) {
      services_[id] = std::make_unique<T>();
      serviceOrder_.push_back(services_[id].get());
    }
    return static_cast<T&>(*services_[id]);
  }

  // Scene list. Loads take effect at the start of the next frame.
  using SceneBuilder = std::function<void(Scene&)>;
  void AddScene(std::string name, SceneBuilder builder);
  int SceneCount() const { return static_cast<int>(sceneList_.size()); }
  const std::string& SceneNameAt(int index) const { return sceneList_.at(index).name; }
  // False (with an error line) when the list holds no such scene; the current scene stays.
  bool LoadScene(std::string_view name);
  bool LoadScene(int buildIndex);
  Scene& ActiveScene();
  bool HasActiveScene() const { return activeScene_ != nullptr; }
  // Loaded scenes: the active scene is index 0.
  int LoadedSceneCount() const { return activeScene_ ? 1 : 0; }
  Scene& LoadedScene(int index);
  // Objects marked to survive loads live here.
  Scene& PersistentScene() { return *persistent_; }
  void KeepAcrossLoads(SceneObject& object);

  // Objects. New objects go to the active scene (or the parent's scene).
  SceneObject& CreateObject(std::string name, Transform* parent = nullptr);
  SceneObject& Instantiate(const Template& t, Transform* parent = nullptr);
  SceneObject& Instantiate(const Template& t, Vec3 position, Quat rotation, Transform* parent = nullptr);
  // Deferred to the end of the frame, or `delaySeconds` of game time later.
  void Destroy(SceneObject& object, float delaySeconds = 0.0f);
  void Destroy(Component& component);

  // Look-ups over the active scene and the persistent objects.
  SceneObject* FindActive(std::string_view name) const;
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    if (activeScene_)
      if (T* t = activeScene_->FindObjectOfType<T>(includeInactive)) return t;
    return persistent_->FindObjectOfType<T>(includeInactive);
  }

  // While a build scope is open, added components wait to be created until it closes.
  class BuildScope {
   public:
    explicit BuildScope(Runtime& runtime) : runtime_(runtime) { ++runtime_.buildDepth_; }
    ~BuildScope() { runtime_.EndBuild(); }
    BuildScope(const BuildScope&) = delete;
    BuildScope& operator=(const BuildScope&) = delete;

   private:
    Runtime& runtime_;
  };

  // The frontend's drawing, called at frame stage 8.
  std::function<void()> onRender;
  // Editor drawing of every component at stage 8 (off in the game itself).
  bool drawGizmos = false;
  // The object picked in an editor view; it also gets editor drawing when selected.
  Handle<SceneObject> selection;

  // Component bookkeeping used by SceneObject and Component.
  void OnComponentAdded(Component& c);
  void OnActiveChanged(SceneObject& object);
  void OnComponentEnabledChanged(Component& c);

 private:
  static size_t NextServiceId();
  static void ResetProcessState();
  void EndBuild();
  void CreateComponent(Component& c);
  void SendEnable(Component& c);
  void SendDisable(Component& c);
  void ApplyPendingLoad();
  void RunFirstFrames();
  void RunPhysicsSteps();
  void DestroyDue(bool everything);
  void DestroyNow(SceneObject& object);
  void DestroyComponentNow(Component& c);
  void ForgetComponent(Component& c);
  void CompactComponents();
  static bool Eligible(const Component& c);

  struct SceneEntry {
    std::string name;
    SceneBuilder builder;
  };

  Time time_;
  double gameTime_ = 0.0;
  double fixedTime_ = 0.0;
  double accumulator_ = 0.0;
  double realTime_ = 0.0;
  std::unique_ptr<Store> store_;
  Resources resources_;
  Gizmos gizmos_;
  RoutineScheduler routines_;
  Random random_;
  std::vector<std::unique_ptr<RuntimeService>> services_;
  std::vector<RuntimeService*> serviceOrder_;

  std::vector<SceneEntry> sceneList_;
  int pendingLoad_ = -1;
  std::unique_ptr<Scene> activeScene_;
  std::unique_ptr<Scene> persistent_;

  // Every live component in creation order; destroyed ones become null until compacted.
  std::vector<Component*> components_;
  // The same, for each per-frame hook only the components that have it.
  std::vector<Component*> frameHooks_;
  std::vector<Component*> physicsStepHooks_;
  std::vector<Component*> afterFrameHooks_;
  std::vector<Component*> awaitingFirstFrame_;
  bool firstFramesDue_ = false;  // something may have become ready for its first frame
  std::vector<Component*> pendingCreate_;
  std::vector<Handle<SceneObject>> destroyQueue_;
  std::vector<Handle<Component>> componentDestroyQueue_;
  int buildDepth_ = 0;
  bool componentsDirty_ = false;
  Runtime* previous_ = nullptr;
};

}  // namespace engine
