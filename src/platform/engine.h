#pragma once
// The engine: one app process. It owns the scene tree, the services and everything class-wide,
// and runs the frame loop. Game code reaches the current engine through the free functions at the
// end of this file.
#include <cassert>
#include <cstdint>
#include <type_traits>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets.h"
#include "platform/backend.h"
#include "platform/component.h"
#include "platform/durable_file.h"
#include "platform/durable_writer.h"
#include "platform/id_pool.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/process_state.h"
#include "platform/scene_object.h"
#include "platform/scheduler.h"
#include "platform/services.h"
#include "platform/trace.h"

namespace tb {

class EventSystem;
struct SceneTemplate;

// Scene templates by scene name. Engines of one process may share it (the runner's start-up check
// and the game), so that each scene file is parsed once per process.
class SceneTemplates {
 public:
  std::shared_ptr<const SceneTemplate> Find(std::string_view name) const;
  void Put(const std::string& name, std::shared_ptr<const SceneTemplate> scene);
  void Forget(std::string_view name);

 private:
  std::map<std::string, std::shared_ptr<const SceneTemplate>, std::less<>> byName_;
};

// 1 to 100 letters, digits, spaces, '_', '-' and '.', without "..": a scene name that names a file
// inside the scene folder.
bool IsSceneName(std::string_view name);

// A part of the engine advanced once a frame in step 4 (tweens, animators, audio, SDK stand-ins).
class FrameSystem {
 public:
  virtual ~FrameSystem() = default;
  // `dt` is the game time that passed (0 while the game is paused); `wallDt` the frame's length,
  // which passes while the game is paused too.
  virtual void Advance(double dt, double wallDt) = 0;
  // After step 5 built a new scene and activated it.
  virtual void SceneLoaded() {}
};

struct EngineOptions {
  std::filesystem::path assetsDir = TINYBAND_SOURCE_ASSETS;
  std::filesystem::path dataDir;  // empty: preferences and SDK files live in memory only
  uint64_t seed = 1;
  int screenWidth = 540;
  int screenHeight = 960;
  bool online = true;
  double frameSeconds = 1.0 / 60.0;
  // HTTP requests to other hosts than this machine are answered from the reachability switch
  // (200 online, a network error offline) instead of the network: tests and headless runs.
  bool simulateInternet = true;
  // The device-side deployment settings file (the runner's --ads-settings); empty: none.
  std::filesystem::path deploymentSettingsFile;
  // Parsed scene files; null gives the engine a cache of its own.
  std::shared_ptr<SceneTemplates> sceneTemplates;
  // The data folder's file system; null: the machine's (a test or benchmark puts in a fake).
  FileSystem* fileSystem = nullptr;
  // Durable writes on a thread of their own, so that a slow disk never holds a frame (a window
  // run); false: each is carried out where it is asked for, the same in every run (headless).
  bool writerThread = false;
};

class Engine {
 public:
  explicit Engine(EngineOptions options = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& Current();
  static Engine* CurrentOrNull();

  // ---- the frame loop ----
  // One frame, in this order:
  //  1. Start() of components that need it;
  //  2. input events are dispatched;
  //  3. routines and delayed calls that are due resume, in deadline order;
  //  4. durable writes that finished report back; tweens and animators advance;
  //  5. a requested scene load is carried out;
  //  6. preference changes are flushed; the frame is drawn.
  void Frame();
  // Runs whole frames until `seconds` of frame time have passed.
  void Advance(double seconds);
  void RunFrames(int count);

  // The game clock. Inside a resumed routine it reads that routine's deadline.
  double Now() const { return now_; }
  // Game time of the current (or next) frame.
  double FrameTime() const;
  uint64_t FrameIndex() const { return gameFrame_; }
  double FrameSeconds() const { return options_.frameSeconds; }
  bool InFrame() const { return inFrame_; }
  // Wall time in frames, which runs on while the game is paused by a full-screen ad.
  double WallTime() const { return static_cast<double>(wallFrame_) * options_.frameSeconds; }
  // A paused game keeps drawing, but its clock stands still and it takes no pointer input:
  // pausing ends the gesture in progress as a cancel (a full-screen ad, the app sent away).
  void SetPaused(bool paused);
  bool Paused() const { return paused_; }

  // ---- scenes ----
  // Registers scene text under a name (tests); scene files in assets/scenes are found by name.
  void AddSceneSource(const std::string& name, std::string json);
  // Requests a load; it is carried out in step 5 of the frame.
  void LoadScene(std::string_view name);
  // Loads at once, outside the frame loop (the first scene, tests).
  void LoadSceneNow(std::string_view name);
  const std::string& SceneName() const { return sceneName_; }
  // Loads carried out so far, the first scene's included.
  uint64_t SceneLoads() const { return sceneLoads_; }
  bool LoadPending() const { return !pendingScene_.empty(); }
  SceneObject& SceneRoot() { return *sceneRoot_; }
  SceneObject& PersistentRoot() { return *persistentRoot_; }
  // An object by path; "~/" names persistent objects.
  SceneObject* Find(std::string_view path) const;
  // Scene text by name (registered source or assets/scenes/NAME.json); throws SceneError.
  std::string SceneText(std::string_view name) const;
  // The parsed scene by name, read and parsed on first use; throws SceneError.
  std::shared_ptr<const SceneTemplate> Scene(std::string_view name);
  // Called after every scene load (the runner traces it).
  std::function<void(const std::string&)> onSceneLoaded;

  // ---- objects ----
  // Marks an object to survive every later scene load.
  void DontDestroyOnLoad(SceneObject& object);
  // Deactivates the object at once; it is deleted at the end of the frame.
  void Destroy(SceneObject& object);
  bool IsAlive(ObjectId id) const;
  ObjectId Register(SceneObject& object);
  void Unregister(SceneObject& object);
  size_t LiveObjects() const { return liveObjects_; }

  // ---- services ----
  PreferenceStore& Prefs() { return prefs_; }
  // Where preferences, records and install ids are written, one after another.
  DurableWriter& Writer() { return writer_; }
  FileSystem& Files() { return options_.fileSystem ? *options_.fileSystem : SystemFileSystem(); }
  Logger& Log() { return log_; }
  Tracer& Trace() { return trace_; }
  RandomSource& Rng() { return rng_; }
  ScreenService& Screen() { return screen_; }
  NetworkService& Net() { return net_; }
  UtcClock& Utc() { return utc_; }
  AssetStore& Assets() { return assets_; }
  Scheduler& Routines() { return scheduler_; }
  ProcessState& Process() { return process_; }
  EventSystem& Events() { return *events_; }
  const EngineOptions& Options() const { return options_; }
  const std::filesystem::path& DataDir() const { return options_.dataDir; }

  // The backend whose input and drawing steps 2 and 6 of every frame run (the run loop sets it).
  void SetBackend(Backend* backend) { backend_ = backend; }
  Backend* GetBackend() const { return backend_; }
  // Systems advanced in step 4, in the order added.
  void AddSystem(FrameSystem* system);
  void RemoveSystem(FrameSystem* system);
  // Services that live as long as the process, created on first use (SDK stand-ins, mixers).
  template <class T>
  T& Service(std::function<std::unique_ptr<T>()> make = nullptr) {
    auto it = services_.find(typeid(T).name());
    if (it == services_.end()) {
      std::unique_ptr<T> made;
      if (make) {
        made = make();
      } else if constexpr (std::is_default_constructible_v<T>) {
        made = std::make_unique<T>();
      }
      assert(made && "a service without a default constructor needs a maker");
      T* raw = made.get();
      services_.emplace(typeid(T).name(), std::shared_ptr<void>(made.release(), [](void* p) { delete static_cast<T*>(p); }));
      serviceOrder_.push_back(typeid(T).name());
      return *raw;
    }
    return *static_cast<T*>(it->second.get());
  }
  template <class T>
  T* FindService() {
    auto it = services_.find(typeid(T).name());
    return it == services_.end() ? nullptr : static_cast<T*>(it->second.get());
  }

  // ---- checks for long random runs (the runner's --monkey) ----
  // Empty while the engine is sound between frames: every handle live or empty, no destroyed
  // object reachable, no live object unreachable, no routine owned by a destroyed or inactive
  // object. Otherwise what is broken.
  std::string CheckInvariants() const;

  // ---- lifecycle, used by SceneObject and Component ----
  void OnShownChanged(SceneObject& object, bool wasActive);
  void OnComponentAttached(Component& component);
  void OnEnabledChanged(Component& component, bool enabled);
  // Runs a hook or callback; an exception is logged as an error and contained.
  void Guard(const Component* component, const char* what, const std::function<void()>& fn);
  // Sets the clock while a routine runs (the scheduler).
  void SetNow(double now) { now_ = now; }

 private:
  void Activate(SceneObject& object);
  void Deactivate(SceneObject& object);
  void CollectActivation(SceneObject& object, std::vector<SceneObject*>& out);
  void RunStarts();
  void AdvanceSystems(double dt);
  void DoLoad(const std::string& name);
  void DeleteDestroyed();

  EngineOptions options_;
  Engine* previous_ = nullptr;
  // Declared first: destroyed last, after every object that may refer to them.
  ProcessState process_;
  Logger log_;
  Tracer trace_;
  // Outlives the preferences and the services that queue writes; reports through the log and trace.
  DurableWriter writer_;
  PreferenceStore prefs_;
  RandomSource rng_;
  ScreenService screen_;
  NetworkService net_;
  UtcClock utc_;
  AssetStore assets_;
  Scheduler scheduler_;
  // Looked up by the type's name as it is, so that finding a service allocates nothing.
  std::map<std::string, std::shared_ptr<void>, std::less<>> services_;
  std::vector<std::string> serviceOrder_;
  std::unique_ptr<EventSystem> events_;
  Backend* backend_ = nullptr;
  std::vector<FrameSystem*> systems_;
  bool advancingSystems_ = false;

  IdPool ids_;
  // Indexed by the ids' index; null once the object is gone.
  std::vector<SceneObject*> objects_;
  size_t liveObjects_ = 0;

  std::unique_ptr<SceneObject> sceneRoot_;
  std::unique_ptr<SceneObject> persistentRoot_;
  std::vector<SceneObject*> destroyed_;
  std::vector<Component*> startQueue_;
  std::map<std::string, std::string, std::less<>> sceneSources_;
  std::shared_ptr<SceneTemplates> sceneTemplates_;
  std::string sceneName_;
  std::string pendingScene_;
  uint64_t sceneLoads_ = 0;

  double now_ = 0.0;
  uint64_t gameFrame_ = 0;
  uint64_t wallFrame_ = 0;
  bool inFrame_ = false;
  bool paused_ = false;
};

// ---- what game code reaches through the current engine ----
inline Engine& CurrentEngine() { return Engine::Current(); }
inline PreferenceStore& Prefs() { return Engine::Current().Prefs(); }
inline void LogInfo(std::string_view text) { Engine::Current().Log().Info(text); }
inline void LogWarning(std::string_view text) { Engine::Current().Log().Warning(text); }
inline void LogError(std::string_view text) { Engine::Current().Log().Error(text); }
inline double Now() { return Engine::Current().Now(); }
inline ScreenService& Screen() { return Engine::Current().Screen(); }
inline bool InternetReachable() { return Engine::Current().Net().Reachable(); }
inline int RandomRange(int minInclusive, int maxExclusive) {
  return Engine::Current().Rng().Range(minInclusive, maxExclusive);
}
inline UtcTime UtcNow() { return Engine::Current().Utc().Now(); }
inline void LoadScene(std::string_view name) { Engine::Current().LoadScene(name); }
inline void Destroy(SceneObject& object) { Engine::Current().Destroy(object); }
inline void DontDestroyOnLoad(SceneObject& object) { Engine::Current().DontDestroyOnLoad(object); }
// Hides every object of the list, then shows one drawn uniformly; returns its index (-1 for an
// empty list). Hiding first ends the routines of the one that was showing.
inline int ShowOneAtRandom(const std::vector<ObjectRef>& objects) {
  if (objects.empty()) return -1;
  for (const ObjectRef& o : objects) HideIfSet(o);
  const int k = RandomRange(0, static_cast<int>(objects.size()));
  ShowIfSet(objects[static_cast<size_t>(k)]);
  return k;
}

}  // namespace tb
