#pragma once
// The engine: owns every scene object, the clock, the routine and timed-call schedulers, and
// the pluggable systems (physics, navigation, scenes, UI...). One Engine exists per run; tests
// make a fresh one per case. Game code reaches it through the static helpers (Time, Random,
// GameObject::Find, ...), which use Engine::Get().
//
// One frame, in this order (game code depends on it):
//  1. clock: frame count + 1; unscaled time += step; scaled time += step x time scale
//  2. input step: queued keys, axes and clicks take effect (systems' PreUpdate run here too)
//  3. start step: Start of every component that became ready (by execution order)
//  4. physics step: systems' FixedStep with the scaled frame time, then trigger events; skipped
//     while the time scale is 0
//  5. Update of every started, enabled component on an active object, in creation order
//  6. timed calls that are due (scaled time; none while the time scale is 0)
//  7. routines that are due (see routine.h)
//  8. LateUpdate
//  9. end of frame: delayed destroys that are due, pending destroys (OnDisable, OnDestroy,
//     handles go empty), then systems' EndOfFrame (a pending scene load happens there), then
//     the destroys asked for during it (an object destroyed in Awake or OnEnable while a scene
//     loads is gone before any Start of that load)
// 10. systems' Present (a front end draws; headless runs record)
//
// Objects created or components added during a frame get their Start in the next frame's start
// step and their first Update after it.
//
// Systems take part in steps 2, 4, 9 and 10 and when an object is destroyed, always in the
// order of SystemOrder below. The runner makes the systems when a run starts; a lookup may
// still make one later (the nav system's first user does, and tests do). A system made while the
// systems are being walked joins them when that walk ends, so it first takes part in the next step.

#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"

namespace engine {

class RoutineScheduler;
class InvokeScheduler;

// Where each system stands in every step it takes part in, first to last.
enum class SystemOrder {
    ScriptInput,  // an input script's clicks reach the UI before anything else looks at it
    AdSdk,        // what the ad service answered arrives with the input
    Animation,
    Audio,
    Effects,
    Ui,
    Assets,
    Scenes,      // a scene load asked for this frame happens in its EndOfFrame
    Navigation,  // moves the agents, so the physics step sees where they went
    Physics,
    Autoplay,  // after Scenes, so the bot looks at a scene loaded this frame
};

// A subsystem that takes part in the frame.
class EngineSystem {
  public:
    virtual ~EngineSystem() = default;
    virtual SystemOrder Order() const = 0;
    virtual void PreUpdate() {}
    virtual void FixedStep(float /*dt*/) {}
    virtual void EndOfFrame() {}
    virtual void Present() {}
    // An object (and its subtree) is about to be destroyed; drop any reference to it.
    virtual void OnObjectDestroyed(GameObject& /*object*/) {}
};

struct EngineConfig {
    double fixedStep = 1.0 / 60.0;
    std::uint64_t seed = 20261223;
};

class Engine final : public Log::ClockSource {
  public:
    explicit Engine(EngineConfig config = {});
    ~Engine() override;
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Get();      // the running engine; aborts with a message if there is none
    static Engine* Current();  // or nullptr

    // --- frame ---
    void Step();
    void StepFrames(int frames);
    // Steps until the scaled time reaches at least `seconds` more than now (or quit).
    void StepSeconds(double seconds);
    void RequestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    // --- clock ---
    std::uint64_t frameCount() const { return frame_; }
    double time() const { return time_; }
    double unscaledTime() const { return unscaledTime_; }
    float deltaTime() const { return deltaTime_; }
    float unscaledDeltaTime() const { return static_cast<float>(config_.fixedStep); }
    float timeScale() const { return timeScale_; }
    void SetTimeScale(float scale) { timeScale_ = scale < 0 ? 0.0f : scale; }
    double fixedStep() const { return config_.fixedStep; }
    void SetFixedStep(double step) { config_.fixedStep = step > 0 ? step : config_.fixedStep; }

    // --- objects ---
    GameObject* CreateObject(std::string name);
    // For loaders: the object stays inert (no Awake/OnEnable for its components) until
    // FinishConstruction, which wakes a batch in the given order.
    GameObject* CreateObjectDeferred(std::string name);
    void FinishConstruction(const std::vector<GameObject*>& objects);
    void Destroy(GameObject* object, float delay = 0.0f);
    void Destroy(Component* component);
    // Roots in creation order (all scenes).
    std::vector<GameObject*> RootObjects() const;
    const std::vector<std::unique_ptr<GameObject>>& AllObjects() const { return objects_; }
    GameObject* Find(std::string_view nameOrPath) const;
    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
    // The same into a list the caller keeps (cleared first).
    void FindGameObjectsWithTag(std::string_view tag, std::vector<GameObject*>& out) const;
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectObjectsOfType(out, includeInactive);
        return out;
    }
    // The same into a list the caller keeps (cleared first): asked every frame, it allocates
    // nothing once the list has grown (it is given room for GameObject::kKeptListRoom at once).
    template <class T>
    void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const {
        out.clear();
        GameObject::KeepRoom(out);
        CollectObjectsOfType(out, includeInactive);
    }
    // A number that changes whenever what the searches below would walk changes: an object or
    // component made or destroyed (or about to be), an object switched on or off or done being
    // built. A caller that kept a search's answer may keep it while the number stays the same.
    std::uint64_t objectsVersion() const { return objectsVersion_; }
    // Calls f(object, component) for every component a search for objects of a type would look
    // at, in the order it would: objects in creation order, each one's components in order. One
    // walk can so gather what several searches would (a component may be tested with
    // GameObject::As); f must not add or destroy objects or components.
    template <class F>
    void ForEachComponent(F&& f, bool includeInactive = false) const {
        for (auto& o : objects_)
            if (!o->destroying_ && !o->constructing_ && (includeInactive || o->activeInHierarchy_))
                for (auto& c : o->components_) f(*o, c.get());
    }
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (auto& o : objects_)
            if (!o->destroying_ && !o->constructing_ && (includeInactive || o->activeInHierarchy_))
                if (auto* c = o->GetComponent<T>()) return c;
        return nullptr;
    }

    // --- scenes (the scene manager drives these) ---
    int activeScene() const { return activeScene_; }
    void SetActiveScene(int sceneId) { activeScene_ = sceneId; }
    void DontDestroyOnLoad(GameObject* object);
    // Destroys every object of a scene now, ending their routines and timed calls; objects that
    // OnDisable or OnDestroy create meanwhile belong to the scene and go with it.
    void UnloadSceneObjects(int sceneId);

    // --- systems ---
    // The engine's system of that kind, made now if it has none yet (the runner makes them all
    // at start-up; tests make the ones they need this way).
    template <class S>
    S& System() {
        if (EngineSystem* s = SystemOf(typeid(S))) return static_cast<S&>(*s);
        auto owned = std::make_unique<S>();
        S& ref = *owned;
        AddSystem(typeid(S), std::move(owned));
        return ref;
    }
    template <class S>
    S* FindSystem() const {
        return static_cast<S*>(SystemOf(typeid(S)));
    }

    // The running engine's system of that kind, if there is an engine and it has one.
    template <class S>
    static S* CurrentSystem() {
        Engine* e = Current();
        return e ? e->FindSystem<S>() : nullptr;
    }

    RoutineScheduler& routines() { return *routines_; }
    InvokeScheduler& invokes() { return *invokes_; }
    RandomGenerator& random() { return Random::Generator(); }

    // Log::ClockSource
    std::uint64_t LogFrame() const override { return frame_; }
    double LogTime() const override { return time_; }
    double LogUnscaled() const override { return unscaledTime_; }

    // Internal bookkeeping used by GameObject and Component.
    void OnComponentAdded(Component& c);
    void OnActiveChanged(GameObject& object);
    void OnComponentEnabledChanged(Component& c);
    // Before an object's tag becomes `tag`.
    void OnTagChanged(GameObject& object, std::string_view tag);

  private:
    template <class T>
    void CollectObjectsOfType(std::vector<T*>& out, bool includeInactive) const {
        for (auto& o : objects_)
            if (!o->destroying_ && !o->constructing_ && (includeInactive || o->activeInHierarchy_))
                o->CollectComponents(out);
    }
    struct SystemEntry {
        const std::type_info* type;
        std::unique_ptr<EngineSystem> system;
    };
    void AddSystem(const std::type_info& type, std::unique_ptr<EngineSystem> system);
    // The system of exactly that class, or nullptr.
    EngineSystem* SystemOf(const std::type_info& type) const;
    void CollectWithTag(std::string_view tag, std::vector<GameObject*>& out) const;
    GameObject* NewObject(std::string name, bool deferred);
    void Activate(GameObject& object);
    void Deactivate(GameObject& object);
    void WakeComponent(Component& c);
    void RefreshComponent(Component& c);
    void QueueStart(Component& c);
    void RunStartStep();
    void RunDestroys();
    void MarkForDestroy(GameObject& object);
    void DestroyNow(GameObject& object);
    void DestroyComponentNow(Component& c);
    void CompactLists();

    EngineConfig config_;
    std::uint64_t frame_ = 0;
    double time_ = 0.0;
    double unscaledTime_ = 0.0;
    float deltaTime_ = 0.0f;
    float timeScale_ = 1.0f;
    bool quitRequested_ = false;
    bool tearingDown_ = false;
    int activeScene_ = 0;
    std::uint64_t nextObjectId_ = 1;
    std::uint64_t objectsVersion_ = 0;

    std::vector<std::unique_ptr<GameObject>> objects_;
    // The objects of each tag but the default one, in creation order (alive or not: CompactLists
    // drops the dead with objects_), so that a tag search looks only at those.
    struct TagList {
        std::string tag;
        std::vector<GameObject*> objects;
    };
    std::vector<TagList> tagged_;
    // The list of a tag, nullptr when the tag is the default one, which every new object has
    // and no list holds; with `make`, a tag not seen before gets an empty list.
    std::vector<GameObject*>* TagListOf(std::string_view tag, bool make);
    const std::vector<GameObject*>* TagListOf(std::string_view tag) const;
    std::vector<Component*> updaters_;      // those whose class has an Update, creation order
    std::vector<Component*> lateUpdaters_;  // likewise for LateUpdate
    // Destroyed components wait here until the lists no longer point at them.
    std::vector<std::unique_ptr<Component>> deadComponents_;
    std::vector<Component*> startQueue_;
    std::vector<Component*> startBatch_;
    std::vector<GameObject*> pendingDestroy_;
    std::vector<Component*> pendingComponentDestroy_;
    // Room the two lists above had before RunDestroys took them, given back for the next round.
    std::vector<GameObject*> spareDestroy_;
    std::vector<Component*> spareComponentDestroy_;
    std::vector<GameObject*> spareSubtree_;  // DestroyNow's list of an object and its children
    struct DelayedDestroy {
        double time;
        std::uint64_t seq;
        Ref<GameObject> object;
    };
    std::vector<DelayedDestroy> delayedDestroys_;
    std::uint64_t delayedSeq_ = 0;
    bool listsDirty_ = false;

    // Calls f on each system in order. Systems made meanwhile wait at the end of the list, out
    // of this walk, and take their places when the outermost walk is over.
    template <class F>
    void ForEachSystem(F&& f) {
        const std::size_t n = systems_.size();
        ++systemWalks_;
        for (std::size_t i = 0; i < n; ++i) f(*systems_[i].system);
        if (--systemWalks_ == 0 && systems_.size() > n) PlaceJoinedSystems(n);
    }
    void PlaceJoinedSystems(std::size_t placed);

    std::vector<SystemEntry> systems_;
    int systemWalks_ = 0;
    std::unique_ptr<RoutineScheduler> routines_;
    std::unique_ptr<InvokeScheduler> invokes_;
};

// The clock, as game code reads it.
class Time {
  public:
    static float deltaTime() { return Engine::Get().deltaTime(); }
    static float unscaledDeltaTime() { return Engine::Get().unscaledDeltaTime(); }
    static float time() { return static_cast<float>(Engine::Get().time()); }
    static float unscaledTime() { return static_cast<float>(Engine::Get().unscaledTime()); }
    static float timeScale() { return Engine::Get().timeScale(); }
    static void SetTimeScale(float s) { Engine::Get().SetTimeScale(s); }
    static std::uint64_t frameCount() { return Engine::Get().frameCount(); }
};

// Class-wide singletons of the game (GameManager.instance, SaveData.Instance, the panels'
// instance fields...) register how to clear themselves once; every Engine clears them all when
// it starts and when it ends, so tests and runs always begin from nothing.
class Singletons {
  public:
    static void Register(const char* name, void (*reset)());
    static void ResetAll();
};

}  // namespace engine
