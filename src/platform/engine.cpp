/*
 * Runs the game in fixed steps and owns its objects under two roots: one that each scene load
 * replaces and a persistent one that loads leave alone. Frame drives starts, input, timed work,
 * systems, a pending load and the freeing of destroyed objects, in that order. Hooks run through
 * Guard, and flags on each component record which have run, so that nested calls do not repeat
 * them. Destroy ends an object's id and routines at once, while DeleteDestroyed frees its memory
 * later, so that passes still holding pointers can finish.
 */
#include "platform/engine.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cmath>
#include <fstream>
#include <sstream>
#include <unordered_map>

#include "platform/events.h"
#include "platform/registry.h"
#include "platform/scene_file.h"

namespace tb {

namespace {
// One per thread. Each engine saves the value it found and puts it back when destroyed, so nested
// engines must end in reverse order of creation.
thread_local Engine* gCurrent = nullptr;
}

bool IsAlive(ObjectId id) {
  Engine* e = Engine::CurrentOrNull();
  return e && e->IsAlive(id);
}
ObjectId IdOf(const SceneObject& object) { return object.Id(); }
ObjectId IdOf(const Component& component) { return component.Object().Id(); }
ProcessState& CurrentProcess() { return Engine::Current().Process(); }

Engine::Engine(EngineOptions options)
    : options_(std::move(options)),
      previous_(gCurrent),
      log_(*this),
      trace_(*this),
      prefs_(*this),
      screen_(*this),
      net_(*this),
      utc_(*this),
      assets_(options_.assetsDir),
      scheduler_(*this),
      sceneTemplates_(options_.sceneTemplates ? options_.sceneTemplates : std::make_shared<SceneTemplates>()) {
  gCurrent = this;
  // Comes before prefs_ opens, because StartThread asserts that no write is pending yet.
  if (options_.writerThread) writer_.StartThread();
  rng_.Seed(options_.seed);
  screen_.Resize(options_.screenWidth, options_.screenHeight);
  net_.SetReachable(options_.online);
  if (options_.dataDir.empty())
    prefs_.OpenInMemory();
  else
    prefs_.Open(options_.dataDir);
  events_ = std::make_unique<EventSystem>(*this);
  sceneRoot_ = std::make_unique<SceneObject>(*this, "", nullptr, true);
  persistentRoot_ = std::make_unique<SceneObject>(*this, "~", nullptr, true);
}

Engine::~Engine() {
  // Objects go first: their hooks may still reach services.
  for (SceneObject* root : {sceneRoot_.get(), persistentRoot_.get()}) {
    if (root->ActiveInHierarchy()) {
      root->shown_ = false;
      Deactivate(*root);
    }
  }
  sceneRoot_.reset();
  persistentRoot_.reset();
  destroyed_.clear();
  prefs_.Flush();
  writer_.Drain();
  events_.reset();
  // Services in reverse order of creation; each hands its last writes to the disk.
  for (auto it = serviceOrder_.rbegin(); it != serviceOrder_.rend(); ++it) services_.erase(*it);
  // The services went after the first drain, so writes queued as they were destroyed are waited
  // for here.
  writer_.Drain();
  gCurrent = previous_;
}

Engine& Engine::Current() {
  assert(gCurrent && "no engine is running");
  return *gCurrent;
}
Engine* Engine::CurrentOrNull() { return gCurrent; }

// Multiplied rather than summed, so rounding errors do not pile up: game frame 150 at 0.02 seconds
// is 3 seconds. Paused frames do not count.
double Engine::FrameTime() const { return static_cast<double>(gameFrame_) * options_.frameSeconds; }

// While paused, starts, input dispatch and due routines are skipped and systems get a dt of 0.
// Input is still polled, write outcomes are delivered, a pending load is carried out and the frame
// is presented.
void Engine::Frame() {
  inFrame_ = true;
  now_ = FrameTime();
  if (!paused_) RunStarts();
  if (backend_) backend_->PollInput();
  if (!paused_) events_->Dispatch();
  if (!paused_) scheduler_.RunDue();
  now_ = FrameTime();
  writer_.Deliver();
  const double dt = paused_ ? 0.0 : options_.frameSeconds;
  AdvanceSystems(dt);
  if (!pendingScene_.empty()) {
    // The name is taken out before the load, so a LoadScene call from a hook of the new scene
    // stays pending for the next frame instead of being lost.
    std::string name = std::exchange(pendingScene_, {});
    DoLoad(name);
  }
  DeleteDestroyed();
  if (prefs_.Dirty()) prefs_.Flush();
  if (backend_) backend_->Present();
  trace_.EndFrame(backend_ && backend_->RealTime());
  ++wallFrame_;
  if (!paused_) ++gameFrame_;
  now_ = FrameTime();
  inFrame_ = false;
}

void Engine::SetPaused(bool paused) {
  const bool pausing = paused && !paused_;
  paused_ = paused;
  if (pausing && events_) events_->CancelGesture();
}

void Engine::Advance(double seconds) {
  // Rounds to the nearest whole frame: with frames of 0.1 seconds, 0.28 runs 3 frames and 0.04
  // runs none.
  RunFrames(static_cast<int>(std::llround(seconds / options_.frameSeconds)));
}

void Engine::RunFrames(int count) {
  for (int i = 0; i < count; ++i) Frame();
}

// The list holds plain pointers and owns nothing, so a system must be removed before it is
// destroyed.
void Engine::AddSystem(FrameSystem* system) { systems_.push_back(system); }

void Engine::RemoveSystem(FrameSystem* system) {
  // During the pass the list keeps its shape: the entry is blanked and dropped when the pass ends.
  if (advancingSystems_)
    std::replace(systems_.begin(), systems_.end(), system, static_cast<FrameSystem*>(nullptr));
  else
    std::erase(systems_, system);
}

// Systems added during the pass start with the next one; one removed during it is not advanced.
void Engine::AdvanceSystems(double dt) {
  const size_t count = systems_.size();
  advancingSystems_ = true;
  // A destructor ends the pass, so the flag is cleared and blanked entries are dropped even when
  // an Advance throws.
  struct EndPass {
    Engine& e;
    ~EndPass() {
      e.advancingSystems_ = false;
      std::erase(e.systems_, nullptr);
    }
  } endPass{*this};
  for (size_t i = 0; i < count; ++i)
    if (FrameSystem* s = systems_[i]) s->Advance(dt, options_.frameSeconds);
}

// ---- scenes ----

std::shared_ptr<const SceneTemplate> SceneTemplates::Find(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second;
}
void SceneTemplates::Put(const std::string& name, std::shared_ptr<const SceneTemplate> scene) {
  byName_[name] = std::move(scene);
}
void SceneTemplates::Forget(std::string_view name) {
  if (auto it = byName_.find(name); it != byName_.end()) byName_.erase(it);
}

void Engine::AddSceneSource(const std::string& name, std::string json) {
  sceneSources_[name] = std::move(json);
  // Drops the parsed copy, so the next Scene call parses the new text. A template already handed
  // out lives on through its shared pointer.
  sceneTemplates_->Forget(name);
}

std::shared_ptr<const SceneTemplate> Engine::Scene(std::string_view name) {
  if (auto found = sceneTemplates_->Find(name)) return found;
  // Errors name the file a designer edits, or the registered source.
  const std::string file = sceneSources_.contains(name) ? std::string(name) : std::string(name) + ".json";
  auto parsed = ParseScene(file, SceneText(name));
  sceneTemplates_->Put(std::string(name), parsed);
  return parsed;
}

bool IsSceneName(std::string_view name) {
  if (name.empty() || name.size() > 100 || name.front() == ' ' || name.back() == ' ') return false;
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == ' ' || c == '_' || c == '-' || c == '.')) return false;
  // With '/' and '\' already refused by the loop, this also refuses two dots in a row: "Level 1.2"
  // passes, "a..b" does not.
  return name.find("..") == std::string_view::npos;
}

std::string Engine::SceneText(std::string_view name) const {
  // A scene name becomes a file name: it must not reach outside the scene folder.
  if (!IsSceneName(name))
    throw SceneError("\"" + std::string(name.substr(0, 100)) +
                     "\" is not a scene name (1 to 100 letters, digits, spaces, '_', '-' or '.')");
  // A registered source wins over a file of the same name.
  if (auto it = sceneSources_.find(name); it != sceneSources_.end()) return it->second;
  auto file = options_.assetsDir / "scenes" / (std::string(name) + ".json");
  std::ifstream in(file, std::ios::binary);
  if (!in) throw SceneError("no scene named \"" + std::string(name) + "\" (" + file.string() + ")");
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Only notes the name; Frame loads it after the systems have advanced. With several calls in one
// frame the last one wins.
void Engine::LoadScene(std::string_view name) { pendingScene_ = std::string(name); }

// Drops any pending request and loads before returning. Destroyed objects are freed here too, so
// the caller must not go on using one from the old scene.
void Engine::LoadSceneNow(std::string_view name) {
  pendingScene_.clear();
  DoLoad(std::string(name));
  DeleteDestroyed();
}

void Engine::DoLoad(const std::string& name) {
  const std::shared_ptr<const SceneTemplate> scene = Scene(name);
  // Build the new scene detached and hidden, so that no hook runs and a bad file changes nothing.
  auto next = std::make_unique<SceneObject>(*this, "", nullptr, false);
  BuildScene(*this, *scene, *next);

  // A gesture does not outlive its scene: it ends as a cancel while the dragged object still lives.
  events_->CancelGesture();
  // The old scene: deactivated, then destroyed; its routines and delayed calls end with it.
  if (sceneRoot_->ActiveInHierarchy()) {
    sceneRoot_->shown_ = false;
    Deactivate(*sceneRoot_);
  }
  // Objects moved by DontDestroyOnLoad hang under the other root and are not reached here.
  for (auto& child : sceneRoot_->children_) Destroy(*child);
  DeleteDestroyed();
  sceneRoot_ = std::move(next);
  sceneName_ = name;
  ++sceneLoads_;
  if (trace_.Active()) trace_.Write({{"scene", name}});
  // Shown only after it has become sceneRoot_, so that an Awake or OnEnable calling Find searches
  // the new scene and not the old one.
  sceneRoot_->shown_ = true;
  Activate(*sceneRoot_);
  for (FrameSystem* s : std::vector<FrameSystem*>(systems_)) s->SceneLoaded();
  if (onSceneLoaded) onSceneLoaded(name);
}

SceneObject* Engine::Find(std::string_view path) const {
  // "~/Menu" looks for "Menu" under the persistent root; a path without the prefix is searched in
  // the current scene only.
  if (path.starts_with("~/")) return persistentRoot_->Find(path.substr(2));
  return sceneRoot_->Find(path);
}

// ---- objects ----

ObjectId Engine::Register(SceneObject& object) {
  const IdPool::Id id = ids_.Acquire();
  // Keeps a slot for every index the pool can hand out, so that indexing by id.index stays in
  // range.
  if (objects_.size() < ids_.Capacity()) objects_.resize(ids_.Capacity(), nullptr);
  objects_[id.index] = &object;
  ++liveObjects_;
  return {id.index, id.generation};
}

void Engine::Unregister(SceneObject& object) {
  ObjectId id = object.id_;
  // A second call for the same object does nothing, as its id is no longer live; the slot must
  // also still point to this object.
  if (!ids_.IsLive({id.index, id.generation}) || objects_[id.index] != &object) return;
  objects_[id.index] = nullptr;
  ids_.Release(id.index);
  --liveObjects_;
}

bool Engine::IsAlive(ObjectId id) const {
  return ids_.IsLive({id.index, id.generation});
}

void Engine::DontDestroyOnLoad(SceneObject& object) {
  if (object.persistent_ || object.destroyed_) return;
  SceneObject* parent = object.parent_;
  assert(parent);
  // The new parent may differ from the old one in being active, so the state is compared before
  // and after the move, and hooks run only if it changed.
  const bool wasActive = object.ActiveInHierarchy();
  auto it = std::find_if(parent->children_.begin(), parent->children_.end(),
                         [&](const auto& c) { return c.get() == &object; });
  assert(it != parent->children_.end());
  std::unique_ptr<SceneObject> owned = std::move(*it);
  parent->children_.erase(it);
  owned->parent_ = persistentRoot_.get();
  persistentRoot_->children_.push_back(std::move(owned));
  std::vector<SceneObject*> stack{&object};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    // The whole subtree is marked, not just the object that moved.
    o->persistent_ = true;
    for (auto& c : o->children_) stack.push_back(c.get());
  }
  const bool nowActive = object.ActiveInHierarchy();
  if (!wasActive && nowActive) Activate(object);
  if (wasActive && !nowActive) Deactivate(object);
}

void Engine::Destroy(SceneObject& object) {
  if (object.destroyed_ || object.IsRoot()) return;
  if (object.ActiveInHierarchy()) {
    // Set before the hooks run, so that an OnDisable that destroys the same object again returns
    // at the top.
    object.destroyed_ = true;  // seen as inactive from here on
    Deactivate(object);
  }
  std::vector<SceneObject*> stack{&object};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    o->destroyed_ = true;
    for (auto& c : o->components_) scheduler_.StopAll(*c);
    // From here IsAlive is false for the id, though the object stays in memory until
    // DeleteDestroyed.
    Unregister(*o);
    for (auto& c : o->children_) stack.push_back(c.get());
  }
  // Only the top object is listed, since it owns everything below it.
  destroyed_.push_back(&object);
}

void Engine::DeleteDestroyed() {
  // Loops because freeing a batch may run code that destroys further objects.
  while (!destroyed_.empty()) {
    // Components of destroyed objects leave the start queue in one pass, before they are freed.
    std::erase_if(startQueue_, [](Component* c) { return c->Object().IsDestroyed(); });
    std::vector<SceneObject*> batch;
    batch.swap(destroyed_);
    // Every entry leaves its parent's list before any is freed, so every parent is still there to
    // visit, and each parent's list is swept once however many of its children go.
    std::unordered_map<const SceneObject*, size_t> place;
    std::vector<SceneObject*> parents;
    for (size_t i = 0; i < batch.size(); ++i) {
      SceneObject* parent = batch[i]->parent_;
      if (!parent) continue;
      place.emplace(batch[i], i);
      parents.push_back(parent);
    }
    std::sort(parents.begin(), parents.end());
    parents.erase(std::unique(parents.begin(), parents.end()), parents.end());
    std::vector<std::unique_ptr<SceneObject>> freed(batch.size());
    for (SceneObject* parent : parents) {
      auto& children = parent->children_;
      // Closes the gaps in place and keeps the order: of A, B, C, D with B and C destroyed, A
      // stays, D moves to index 1 and the list shrinks to 2.
      size_t kept = 0;
      for (size_t i = 0; i < children.size(); ++i) {
        auto found = place.find(children[i].get());
        if (found != place.end())
          freed[found->second] = std::move(children[i]);
        else if (kept != i)
          children[kept++] = std::move(children[i]);
        else
          ++kept;
      }
      children.resize(kept);
    }
    // Freed in the order they were destroyed, once every list of children is whole again.
    for (auto& object : freed) object.reset();
  }
}

// ---- lifecycle ----

void Engine::Guard(const Component* component, const char* what, const std::function<void()>& fn) {
  // A throwing hook is logged and its caller carries on, with the flags set beforehand left as
  // they are: a component whose OnEnable threw is still queued for Start.
  try {
    fn();
  } catch (const std::exception& e) {
    std::string where = component ? component->TypeName() + "." + what + " on \"" + component->Object().Path() + "\""
                                  : std::string(what);
    log_.Error("exception in " + where + ": " + e.what());
  } catch (...) {
    std::string where = component ? component->TypeName() + "." + what : std::string(what);
    log_.Error("exception in " + where);
  }
}

// Parents come before their children; a hidden or destroyed object leaves out its whole subtree.
void Engine::CollectActivation(SceneObject& object, std::vector<SceneObject*>& out) {
  if (!object.shown_ || object.destroyed_) return;
  out.push_back(&object);
  for (auto& c : object.children_) CollectActivation(*c, out);
}

void Engine::Activate(SceneObject& object) {
  std::vector<SceneObject*> order;
  CollectActivation(object, order);
  std::vector<ObjectId> ids;
  ids.reserve(order.size());
  // Ids are noted before any hook runs, because a hook may destroy objects further down the list;
  // those are then skipped.
  for (SceneObject* o : order) ids.push_back(o->id_);
  for (size_t i = 0; i < order.size(); ++i) {
    if (!IsAlive(ids[i]) && !order[i]->IsRoot()) continue;
    SceneObject* o = order[i];
    // Goes by index and reads the size anew each time, since a hook may attach components and the
    // vector may move.
    for (size_t k = 0; k < o->components_.size(); ++k) {
      if (!o->ActiveInHierarchy()) break;
      Component* c = o->components_[k].get();
      if (!c->awoken_) {
        // The flag is set before the call, so that an activation started from inside Awake does
        // not run it again. Awake runs for a disabled component too; OnEnable does not.
        c->awoken_ = true;
        Guard(c, "Awake", [c] { c->Awake(); });
        if (!IsAlive(ids[i]) || !o->ActiveInHierarchy()) break;
      }
      if (c->enabled_ && !c->enableCalled_) {
        c->enableCalled_ = true;
        Guard(c, "OnEnable", [c] { c->OnEnable(); });
        if (!c->started_ && !c->startQueued_) {
          c->startQueued_ = true;
          startQueue_.push_back(c);
        }
      }
    }
  }
}

void Engine::Deactivate(SceneObject& object) {
  std::vector<SceneObject*> order;
  // Everything that was active below the object (its own flag may already be cleared).
  std::vector<SceneObject*> stack{&object};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    order.push_back(o);
    for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it)
      if ((*it)->shown_) stack.push_back(it->get());
  }
  // The reverse of activation: for A with children B and C the order is C, B, A, and within an
  // object the last component goes first.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    SceneObject* o = *it;
    for (size_t k = o->components_.size(); k-- > 0;) {
      Component* c = o->components_[k].get();
      // Routines end even for a component whose OnEnable never ran.
      scheduler_.StopAll(*c);
      if (c->enableCalled_) {
        c->enableCalled_ = false;
        Guard(c, "OnDisable", [c] { c->OnDisable(); });
      }
    }
  }
}

void Engine::OnShownChanged(SceneObject& object, bool wasActive) {
  const bool nowActive = object.ActiveInHierarchy();
  if (!wasActive && nowActive) Activate(object);
  if (wasActive && !nowActive) Deactivate(object);
}

void Engine::OnComponentAttached(Component& c) {
  // On an inactive object nothing runs now; Activate makes these calls once the object becomes
  // active.
  if (c.object_->ActiveInHierarchy()) {
    c.awoken_ = true;
    Guard(&c, "Awake", [&c] { c.Awake(); });
    if (c.enabled_ && c.object_->ActiveInHierarchy() && !c.enableCalled_) {
      c.enableCalled_ = true;
      Guard(&c, "OnEnable", [&c] { c.OnEnable(); });
      if (!c.started_ && !c.startQueued_) {
        c.startQueued_ = true;
        startQueue_.push_back(&c);
      }
    }
  }
}

void Engine::OnEnabledChanged(Component& c, bool enabled) {
  // The new flag is enough while the object is inactive: Activate reads enabled_ later.
  if (!c.object_->ActiveInHierarchy()) return;
  if (enabled && !c.enableCalled_) {
    // Happens when a hook switches on a component that the running Activate has not reached yet;
    // the flags set here keep Activate from repeating the calls.
    if (!c.awoken_) {
      c.awoken_ = true;
      Guard(&c, "Awake", [&c] { c.Awake(); });
    }
    c.enableCalled_ = true;
    Guard(&c, "OnEnable", [&c] { c.OnEnable(); });
    if (!c.started_ && !c.startQueued_) {
      c.startQueued_ = true;
      startQueue_.push_back(&c);
    }
  } else if (!enabled && c.enableCalled_) {
    c.enableCalled_ = false;
    Guard(&c, "OnDisable", [&c] { c.OnDisable(); });
  }
}

void Engine::RunStarts() {
  std::vector<Component*> batch;
  // Swapped out, so that components queued by a Start of this batch wait for the next frame.
  batch.swap(startQueue_);
  for (Component* c : batch) {
    // Objects destroyed by an earlier Start of this batch are still in memory until the frame ends.
    if (c->Object().IsDestroyed()) continue;
    c->startQueued_ = false;
    // A component that is inactive now leaves the queue with started_ still false, so its next
    // OnEnable queues it again.
    if (c->started_ || !c->IsActiveAndEnabled()) continue;
    c->started_ = true;
    Guard(c, "Start", [c] { c->Start(); });
  }
}

}  // namespace tb
