/*
 * Drives scenes and components frame by frame. Frame applies a requested scene load, advances the
 * clocks, and then runs first frames, physics steps, frame hooks, routines, after-frame hooks,
 * drawing and queued destructions in that order. Components register through OnComponentAdded and
 * are created at once or when the outermost build scope closes. Hooks may add or destroy things
 * while the lists are being walked, so the loops go by index, removed components become null, and
 * CompactComponents closes the gaps later.
 */
#include "engine/scene/runtime.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/core/log.h"
#include "engine/store/store.h"

namespace engine {

namespace {
Runtime* currentRuntime = nullptr;

// Built on first use: owners register from their own files' static initialisers.
std::vector<Runtime::StateReset>& StateResets() {
  static std::vector<Runtime::StateReset> resets;
  return resets;
}
}  // namespace

// The returned true lets a namespace-scope variable be initialised with this call, which is how
// registration runs before main.
bool Runtime::ResetWithEachRuntime(StateReset reset) {
  StateResets().push_back(reset);
  return true;
}

void Runtime::ResetProcessState() {
  for (StateReset reset : StateResets()) reset();
}

// Becomes current before the resets and scenes are made, so code they run can already use
// Current(). The runtime that was current is remembered and put back by the destructor, so
// runtimes nest and should be torn down in reverse order.
Runtime::Runtime(std::unique_ptr<Store> store)
    : store_(store ? std::move(store) : std::make_unique<Store>("")) {
  previous_ = currentRuntime;
  currentRuntime = this;
  ResetProcessState();
  persistent_ = std::make_unique<Scene>(*this, "Kept across loads", -1);
  activeScene_ = std::make_unique<Scene>(*this, "Untitled", -1);
}

Runtime::~Runtime() {
  // Hooks run during teardown may call Current() and must reach this runtime, even if another one
  // was current until now.
  currentRuntime = this;
  DestroyDue(true);
  activeScene_.reset();
  persistent_.reset();
  routines_.Clear();
  // Services go last, newest first, since older ones may be used by newer ones.
  for (auto it = serviceOrder_.rbegin(); it != serviceOrder_.rend(); ++it)
    for (auto& s : services_)
      if (s.get() == *it) s.reset();
  ResetProcessState();
  currentRuntime = previous_;
}

Runtime& Runtime::Current() {
  if (!currentRuntime) {
    std::fputs("engine: no runtime is current\n", stderr);
    std::abort();
  }
  return *currentRuntime;
}

bool Runtime::HasCurrent() { return currentRuntime != nullptr; }

// The counter is shared by the whole process, so a service type has the same id in every runtime.
// Each runtime grows its own services_ up to that id and may have null slots for types it has not
// used.
size_t Runtime::NextServiceId() {
  static size_t next = 0;
  return next++;
}

// ---- scenes -----------------------------------------------------------------

void Runtime::AddScene(std::string name, SceneBuilder builder) {
  sceneList_.push_back({std::move(name), std::move(builder)});
}

bool Runtime::LoadScene(std::string_view name) {
  for (size_t i = 0; i < sceneList_.size(); ++i)
    if (sceneList_[i].name == name) return LoadScene(static_cast<int>(i));
  Log::Error("Scene '" + std::string(name) + "' cannot be loaded: it is not in the scene list");
  return false;
}

bool Runtime::LoadScene(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= SceneCount()) {
    Log::Error("Scene #" + std::to_string(buildIndex) + " cannot be loaded: the scene list has " +
               std::to_string(SceneCount()) + " entries");
    return false;
  }
  // Only the index is noted, so hooks still running keep their scene. If several loads are
  // requested in one frame, the last one wins.
  pendingLoad_ = buildIndex;
  return true;
}

Scene& Runtime::ActiveScene() { return *activeScene_; }

Scene& Runtime::LoadedScene(int index) {
  if (index != 0) {
    std::fputs("engine: loaded scene index out of range\n", stderr);
    std::abort();
  }
  return *activeScene_;
}

// Only a root can move between scenes on its own, so the object is first detached from its parent.
// Its descendants move with it.
void Runtime::KeepAcrossLoads(SceneObject& object) {
  Transform& t = object.GetTransform();
  if (t.Parent()) t.SetParent(nullptr, true);
  if (&object.GetScene() == persistent_.get()) return;
  Scene& from = object.GetScene();
  std::vector<SceneObject*> hierarchy{&object};
  // The list grows while it is walked: each object appends its children, so the whole hierarchy is
  // gathered, parents first, before ownership changes hands.
  for (size_t i = 0; i < hierarchy.size(); ++i)
    for (Transform* child : hierarchy[i]->GetTransform().Children()) hierarchy.push_back(&child->GetSceneObject());
  for (SceneObject* o : hierarchy)
    if (auto owned = from.Release(*o)) persistent_->Adopt(std::move(owned));
}

void Runtime::ApplyPendingLoad() {
  if (pendingLoad_ < 0) return;
  int index = pendingLoad_;
  // Cleared before the hooks and the builder run, so a load they request is kept for the next
  // frame.
  pendingLoad_ = -1;
  // Everything of the old scene goes, with its routines; survivors live in the persistent scene.
  for (SceneObject* root : activeScene_->RootObjects()) DestroyNow(*root);
  CompactComponents();
  activeScene_ = std::make_unique<Scene>(*this, sceneList_[index].name, index);
  // The new scene is already active, so objects the builder creates without a parent land in it.
  // Their components are created only when this scope closes, after the whole scene has been
  // built.
  BuildScope scope(*this);
  sceneList_[index].builder(*activeScene_);
}

// ---- objects ----------------------------------------------------------------

SceneObject& Runtime::CreateObject(std::string name, Transform* parent) {
  Scene& scene = parent ? parent->GetSceneObject().GetScene() : *activeScene_;
  return scene.CreateObject(std::move(name), parent);
}

SceneObject& Runtime::Instantiate(const Template& t, Transform* parent) {
  BuildScope scope(*this);
  SceneObject& root = CreateObject(t.name, parent);
  if (t.build) t.build(root);
  return root;
}

SceneObject& Runtime::Instantiate(const Template& t, Vec3 position, Quat rotation, Transform* parent) {
  BuildScope scope(*this);
  SceneObject& root = CreateObject(t.name, parent);
  // Placed before the build function runs, so both the builder and the components' OnCreate find
  // the object at its final position.
  root.GetTransform().SetPositionAndRotation(position, rotation);
  if (t.build) t.build(root);
  return root;
}

// A negative destroyAt_ means not queued, and the earliest time wins. At game time 2, a delay of 3
// sets 5; a further call with delay 1 lowers it to 3 without a second queue entry, while one with
// delay 4 changes nothing.
void Runtime::Destroy(SceneObject& object, float delaySeconds) {
  double at = gameTime_ + std::max(0.0f, delaySeconds);
  if (object.destroyAt_ >= 0.0 && object.destroyAt_ <= at) return;
  bool queued = object.destroyAt_ >= 0.0;
  object.destroyAt_ = at;
  if (!queued) destroyQueue_.emplace_back(&object);
}

void Runtime::Destroy(Component& component) { componentDestroyQueue_.emplace_back(&component); }

SceneObject* Runtime::FindActive(std::string_view name) const {
  if (SceneObject* o = activeScene_->FindActive(name)) return o;
  return persistent_->FindActive(name);
}

// ---- component lifecycle ----------------------------------------------------

void Runtime::OnComponentAdded(Component& c) {
  // The slot lets ForgetComponent find the component in components_ without a search;
  // CompactComponents must keep it up to date.
  c.slot_ = components_.size();
  components_.push_back(&c);
  if (c.hooks_ & Component::kFrameHook) frameHooks_.push_back(&c);
  if (c.hooks_ & Component::kPhysicsStepHook) physicsStepHooks_.push_back(&c);
  if (c.hooks_ & Component::kAfterFrameHook) afterFrameHooks_.push_back(&c);
  if (buildDepth_ > 0) pendingCreate_.push_back(&c);
  else CreateComponent(c);
}

void Runtime::EndBuild() {
  // Scopes nest, and only the closing of the outermost one creates components, so an OnCreate can
  // find everything its builders added.
  if (--buildDepth_ > 0) return;
  std::vector<Component*> pending;
  // Swapped out first, because an OnCreate may open a build scope of its own that fills and
  // empties pendingCreate_. The created_ check skips components that an earlier hook in this loop
  // has already brought to life by activating their object.
  pending.swap(pendingCreate_);
  for (Component* c : pending)
    if (c && !c->destroyed_ && !c->created_) CreateComponent(*c);
}

void Runtime::CreateComponent(Component& c) {
  // Components of inactive objects are created when the object first becomes active.
  if (!c.sceneObject_->ActiveInHierarchy()) return;
  // Set before OnCreate, so a hook that switches its own object off and on does not create the
  // component twice.
  c.created_ = true;
  awaitingFirstFrame_.push_back(&c);
  firstFramesDue_ = true;
  c.OnCreate();
  // Checked again because OnCreate may have disabled the component or deactivated its object.
  if (!c.destroyed_ && c.enabled_ && c.sceneObject_->ActiveInHierarchy()) SendEnable(c);
}

void Runtime::SendEnable(Component& c) {
  // The flag keeps OnEnable and OnDisable strictly alternating, so callers can send either without
  // knowing what was sent before.
  if (c.enableSent_) return;
  c.enableSent_ = true;
  c.OnEnable();
}

void Runtime::SendDisable(Component& c) {
  if (!c.enableSent_) return;
  c.enableSent_ = false;
  c.OnDisable();
}

void Runtime::OnComponentEnabledChanged(Component& c) {
  firstFramesDue_ = true;
  if (!c.created_ || c.destroyed_) return;
  // Enabling a component on an inactive object sends nothing yet; OnActiveChanged does it once the
  // object is active. Disabling does not stop the component's routines, whereas deactivating its
  // object does.
  if (c.enabled_ && c.sceneObject_->ActiveInHierarchy()) SendEnable(c);
  else if (!c.enabled_) SendDisable(c);
}

void Runtime::OnActiveChanged(SceneObject& object) {
  firstFramesDue_ = true;
  auto& list = object.components_;
  if (object.ActiveInHierarchy()) {
    // The list size is read on every turn, as a hook may add components to this object.
    for (size_t i = 0; i < list.size(); ++i) {
      Component& c = *list[i];
      if (c.destroyed_) continue;
      if (!c.created_) {
        if (buildDepth_ == 0) CreateComponent(c);
      } else if (c.enabled_) {
        SendEnable(c);
      }
    }
  } else {
    for (size_t i = 0; i < list.size(); ++i) {
      Component& c = *list[i];
      SendDisable(c);
      routines_.StopAll(c);
    }
  }
}

bool Runtime::Eligible(const Component& c) {
  // Until OnFirstFrame has been called a component gets no per-frame or physics hooks, so one
  // added in the middle of a frame waits for the next first-frame pass.
  return c.hadFirstFrame_ && c.enabled_ && !c.destroyed_ && c.sceneObject_->activeInHierarchy_;
}

// Entries are set to null instead of erased, because a loop over the same list may be in progress
// and erasing would make it skip the next component.
void Runtime::ForgetComponent(Component& c) {
  if (c.slot_ < components_.size() && components_[c.slot_] == &c) components_[c.slot_] = nullptr;
  auto forget = [&c](std::vector<Component*>& list) {
    auto it = std::find(list.begin(), list.end(), &c);
    if (it != list.end()) *it = nullptr;
  };
  if (c.hooks_ & Component::kFrameHook) forget(frameHooks_);
  if (c.hooks_ & Component::kPhysicsStepHook) forget(physicsStepHooks_);
  if (c.hooks_ & Component::kAfterFrameHook) forget(afterFrameHooks_);
  componentsDirty_ = true;
  std::replace(awaitingFirstFrame_.begin(), awaitingFirstFrame_.end(), &c, static_cast<Component*>(nullptr));
  std::replace(pendingCreate_.begin(), pendingCreate_.end(), &c, static_cast<Component*>(nullptr));
}

void Runtime::CompactComponents() {
  if (!componentsDirty_) return;
  componentsDirty_ = false;
  size_t out = 0;
  // Moves live entries down in order: [A, null, B] becomes [A, B] and B's slot goes from 2 to 1.
  // Creation order, and so hook order, is kept.
  for (Component* c : components_)
    if (c) {
      c->slot_ = out;
      components_[out++] = c;
    }
  components_.resize(out);
  for (auto* list : {&frameHooks_, &physicsStepHooks_, &afterFrameHooks_})
    list->erase(std::remove(list->begin(), list->end(), nullptr), list->end());
}

// ---- destruction ------------------------------------------------------------

void Runtime::DestroyComponentNow(Component& c) {
  if (c.destroyed_) return;
  SendDisable(c);
  // A component whose object was never active had no OnCreate, so it gets no OnDestroy either.
  // Routines are stopped after the hook, which also ends those started from within it.
  if (c.created_) c.OnDestroy();
  c.destroyed_ = true;
  routines_.StopAll(c);
  ForgetComponent(c);
}

void Runtime::DestroyNow(SceneObject& object) {
  // Children first, so a parent's on-destroy still finds nothing dangling below it.
  std::vector<Transform*> children = object.GetTransform().Children();
  for (Transform* child : children) DestroyNow(child->GetSceneObject());
  for (size_t i = 0; i < object.components_.size(); ++i) DestroyComponentNow(*object.components_[i]);
  object.GetTransform().DetachFromParent();
  object.scene_->Release(object);  // frees the object and its components
}

void Runtime::DestroyDue(bool everything) {
  for (auto& h : componentDestroyQueue_) {
    // The handle gives null if the component was already destroyed, for example by a second
    // request for it.
    Component* c = h.Get();
    if (!c) continue;
    SceneObject& o = c->GetSceneObject();
    DestroyComponentNow(*c);
    auto& list = o.components_;
    list.erase(std::remove_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; }), list.end());
  }
  componentDestroyQueue_.clear();

  if (everything) {
    destroyQueue_.clear();
    for (Scene* s : {activeScene_.get(), persistent_.get()})
      if (s)
        for (SceneObject* root : s->RootObjects()) DestroyNow(*root);
    CompactComponents();
    return;
  }
  // Index loop: an on-destroy hook may queue more.
  size_t kept = 0;
  for (size_t i = 0; i < destroyQueue_.size(); ++i) {
    // Copied, because a hook run by DestroyNow may queue another object and reallocate the queue.
    Handle<SceneObject> h = destroyQueue_[i];
    SceneObject* o = h.Get();
    if (!o) continue;
    // Objects not yet due move to the front: at time 5, with A due at 3 and B at 9, A is
    // destroyed, B takes slot 0 and the queue shrinks to one.
    if (o->destroyAt_ <= gameTime_) DestroyNow(*o);
    else destroyQueue_[kept++] = h;
  }
  destroyQueue_.resize(kept);
  CompactComponents();
}

// ---- the frame --------------------------------------------------------------

void Runtime::RunFirstFrames() {
  // The waiting ones are mostly switched off for good: look again only once
  // something was made, switched on or (de)activated.
  if (!firstFramesDue_) return;
  // Cleared before the loop, so a change made by a hook in this pass sets it again and leads to
  // another look next frame.
  firstFramesDue_ = false;
  // Components created during this pass get theirs in the same pass.
  size_t kept = 0;
  for (size_t i = 0; i < awaitingFirstFrame_.size(); ++i) {
    Component* c = awaitingFirstFrame_[i];
    if (!c || c->destroyed_) continue;
    if (c->enabled_ && c->sceneObject_->activeInHierarchy_) {
      c->hadFirstFrame_ = true;
      c->OnFirstFrame();
    } else {
      awaitingFirstFrame_[kept++] = c;
    }
  }
  awaitingFirstFrame_.resize(kept);
}

void Runtime::RunPhysicsSteps() {
  const double fixed = time_.fixedDeltaTime;
  if (time_.timeScale <= 0.0f || fixed <= 0.0) return;
  // deltaTime is already capped and scaled here. With a step of 0.02 and a frame of 0.05, two
  // steps run and about 0.01 stays for the next frame. The small tolerance keeps rounding from
  // delaying a step that is due.
  accumulator_ += time_.deltaTime;
  while (accumulator_ >= fixed - 1e-9) {
    accumulator_ -= fixed;
    fixedTime_ += fixed;
    time_.inPhysicsStep = true;
    // For the length of a step the shared time shows the physics clock, so hooks can read
    // deltaTime and time as usual. Frame puts its own values back afterwards.
    time_.deltaTime = static_cast<float>(fixed);
    time_.time = static_cast<float>(fixedTime_);
    time_.fixedTime = time_.time;
    for (size_t i = 0; i < physicsStepHooks_.size(); ++i) {
      Component* c = physicsStepHooks_[i];
      if (c && Eligible(*c)) c->OnPhysicsStep();
    }
    for (size_t i = 0; i < serviceOrder_.size(); ++i) serviceOrder_[i]->OnPhysicsStep(time_.deltaTime);
    time_.inPhysicsStep = false;
  }
}

void Runtime::Frame(float realDeltaSeconds) {
  currentRuntime = this;
  ApplyPendingLoad();  // 1

  // 2: time
  realTime_ += realDeltaSeconds;
  time_.realtimeSinceStartup = static_cast<float>(realTime_);
  time_.unscaledDeltaTime = realDeltaSeconds;
  // Keeps the scale this frame was computed with, since hooks may change timeScale before the
  // frame ends.
  time_.frameTimeScale = time_.timeScale;
  // The cap comes before the scale: 0.5 real seconds with a maximum of 0.1 and a scale of 0.5
  // advance game time by 0.05. Real time still advances by the full 0.5.
  double dt = static_cast<double>(std::min(realDeltaSeconds, time_.maximumDeltaTime)) * time_.timeScale;
  gameTime_ += dt;
  ++time_.frameCount;
  time_.deltaTime = static_cast<float>(dt);
  time_.time = static_cast<float>(gameTime_);

  RunFirstFrames();  // 3

  RunPhysicsSteps();  // 4
  time_.deltaTime = static_cast<float>(dt);
  time_.time = static_cast<float>(gameTime_);

  for (size_t i = 0; i < frameHooks_.size(); ++i) {  // 5
    Component* c = frameHooks_[i];
    if (c && Eligible(*c)) c->OnFrame();
  }

  // Runs after the frame hooks with this frame's number, so a frame wait begun in one of them is
  // not resumed before the next frame.
  routines_.ResumeDue(gameTime_, time_.frameCount);  // 6

  for (size_t i = 0; i < afterFrameHooks_.size(); ++i) {  // 7
    Component* c = afterFrameHooks_[i];
    if (c && Eligible(*c)) c->OnAfterFrame();
  }

  if (drawGizmos) {  // 8
    gizmos_.Clear();
    for (size_t i = 0; i < components_.size(); ++i) {
      Component* c = components_[i];
      if (!c || !Eligible(*c)) continue;
      c->OnEditorDraw(gizmos_);
      // The selected object and everything below it also draw their selected-only extras.
      if (SceneObject* s = selection.Get(); s && c->GetTransform().IsChildOf(s->GetTransform()))
        c->OnEditorDrawSelected(gizmos_);
    }
  }
  if (onRender) onRender();

  // Comes after drawing, so an object destroyed during the frame is still there for onRender.
  // Services get OnEndFrame last, when the due objects are gone.
  DestroyDue(false);  // 9
  for (size_t i = 0; i < serviceOrder_.size(); ++i) serviceOrder_[i]->OnEndFrame();
}

}  // namespace engine
