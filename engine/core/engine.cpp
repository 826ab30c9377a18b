#include "engine/core/engine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/core/input.h"
#include "engine/core/schedulers.h"

namespace engine {
namespace {

// Set by the constructor, so the engine made last is the one Get and Current return.
Engine* g_engine = nullptr;

// The name is kept as a bare pointer, so the text passed to Register must outlive the list; a
// string literal does.
struct SingletonEntry {
    const char* name;
    void (*reset)();
};

// Room for every singleton of the game from the start: one first used mid-level registers
// without growing the list.
std::vector<SingletonEntry>& SingletonList() {
    static std::vector<SingletonEntry> list = [] {
        std::vector<SingletonEntry> l;
        l.reserve(128);
        return l;
    }();
    return list;
}

// Absorbs rounding when many steps are summed: sixty steps of 1/60 may add up to slightly less
// than 1, and StepSeconds(1) would then run a 61st frame.
constexpr double kTimeEpsilon = 1e-9;

}  // namespace

// Duplicates are recognised by the reset function, not the name, so registering the same function
// again has no effect.
void Singletons::Register(const char* name, void (*reset)()) {
    auto& list = SingletonList();
    for (auto& e : list)
        if (e.reset == reset) return;
    list.push_back({name, reset});
}

// A reset function must not register a new one: growing the vector would invalidate this loop's
// iterators.
void Singletons::ResetAll() {
    for (auto& e : SingletonList()) e.reset();
}

Engine::Engine(EngineConfig config)
    : config_(config),
      routines_(std::make_unique<RoutineScheduler>()),
      invokes_(std::make_unique<InvokeScheduler>()) {
    if (config_.fixedStep <= 0) config_.fixedStep = 1.0 / 60.0;
    g_engine = this;
    Singletons::ResetAll();
    Input::Reset();
    Random::InitState(config_.seed);
    Log::SetClockSource(this);
    // The lists a frame fills and empties again start with room for a busy frame, so that the
    // first fight or first explosion of a level does not have to grow them.
    constexpr std::size_t kFrameListRoom = 256;
    deadComponents_.reserve(kFrameListRoom);
    startQueue_.reserve(kFrameListRoom);
    startBatch_.reserve(kFrameListRoom);
    pendingDestroy_.reserve(kFrameListRoom);
    pendingComponentDestroy_.reserve(kFrameListRoom);
    spareDestroy_.reserve(kFrameListRoom);
    spareComponentDestroy_.reserve(kFrameListRoom);
    spareSubtree_.reserve(kFrameListRoom);
    delayedDestroys_.reserve(kFrameListRoom);
}

Engine::~Engine() {
    tearingDown_ = true;
    // Objects go first (their components may still talk to systems), newest roots first.
    for (;;) {
        // OnDestroy may create objects, so the roots are collected again until none are left.
        // Within a pass, a root may already have gone, for instance after being moved under
        // another one; its memory stays readable until CompactLists, which makes the IsAlive test
        // valid.
        auto roots = RootObjects();
        if (roots.empty()) break;
        for (auto it = roots.rbegin(); it != roots.rend(); ++it)
            if ((*it)->IsAlive()) DestroyNow(**it);
        CompactLists();
    }
    // Each pointer is emptied in place before the list is cleared, so FindSystem gives null for a
    // system already gone while the remaining ones are being destroyed.
    for (auto it = systems_.rbegin(); it != systems_.rend(); ++it) it->system.reset();
    systems_.clear();
    Singletons::ResetAll();
    Input::Reset();
    Log::SetClockSource(nullptr);
    // The schedulers go after the objects because DestroyNow still calls StopAll on the routines.
    routines_.reset();
    invokes_.reset();
    // A newer engine may have taken over the pointer, in which case it is left alone.
    if (g_engine == this) g_engine = nullptr;
}

Engine& Engine::Get() {
    if (!g_engine) {
        std::fprintf(stderr, "triform: engine used before it was created\n");
        std::abort();
    }
    return *g_engine;
}

Engine* Engine::Current() {
    return g_engine;
}

void Engine::AddSystem(const std::type_info& type, std::unique_ptr<EngineSystem> system) {
    systems_.push_back(SystemEntry{&type, std::move(system)});
    if (systemWalks_ == 0) PlaceJoinedSystems(systems_.size() - 1);
}

EngineSystem* Engine::SystemOf(const std::type_info& type) const {
    // Asked for at every asset a scene names. A class's type record has one address in the
    // program as a rule, so addresses are compared first; the names (which comparing two
    // records may have to read) only when no address matches, as for a record a shared library
    // repeats.
    for (const SystemEntry& s : systems_)
        if (s.type == &type) return s.system.get();
    for (const SystemEntry& s : systems_)
        if (*s.type == type) return s.system.get();
    return nullptr;
}

// Insertion sort from index placed onwards; the entries before it must already be in order. With
// Audio, Physics and a new Ui, the search stops at Physics and the result is Audio, Ui, Physics.
// Systems of equal order keep the order in which they joined.
void Engine::PlaceJoinedSystems(std::size_t placed) {
    // Each newcomer goes after every system of its order or an earlier one.
    for (std::size_t i = placed; i < systems_.size(); ++i) {
        const SystemOrder order = systems_[i].system->Order();
        auto pos = std::find_if(systems_.begin(), systems_.begin() + i,
                                [&](const SystemEntry& e) { return e.system->Order() > order; });
        // Moves entry i to pos and shifts those between one place back, keeping their relative
        // order.
        std::rotate(pos, systems_.begin() + i, systems_.begin() + i + 1);
    }
}

// ---------------------------------------------------------------- frame

void Engine::Step() {
    ++frame_;
    unscaledTime_ += config_.fixedStep;
    deltaTime_ = static_cast<float>(config_.fixedStep * timeScale_);
    time_ += config_.fixedStep * timeScale_;
    // The routines get the new clock before any callback of this frame can run.
    routines_->SetClock(time_, unscaledTime_, frame_);

    Input::BeginFrame();
    ForEachSystem([](EngineSystem& s) { s.PreUpdate(); });

    RunStartStep();

    if (deltaTime_ > 0) ForEachSystem([this](EngineSystem& s) { s.FixedStep(deltaTime_); });

    // Components added during the loop are not started yet; the bound leaves them out.
    const std::size_t n = updaters_.size();
    // Update may add components and reallocate the list, hence the index. A component destroyed
    // meanwhile stays in memory until CompactLists, and updatable_ is read at its turn, so one
    // that an earlier Update disabled is skipped in this same frame.
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = updaters_[i];
        if (c->updatable_) c->Update();
    }

    // Routines are run even at time scale 0, with a flag saying whether scaled time moves; timed
    // calls are held back entirely.
    if (timeScale_ > 0) invokes_->Run(time_, frame_);
    routines_->Run(time_, unscaledTime_, frame_, timeScale_ > 0);

    const std::size_t m = lateUpdaters_.size();
    for (std::size_t i = 0; i < m; ++i) {
        Component* c = lateUpdaters_[i];
        if (c->updatable_) c->LateUpdate();
    }

    RunDestroys();
    CompactLists();
    ForEachSystem([](EngineSystem& s) { s.EndOfFrame(); });
    // What a scene switch destroyed while it woke its objects (a second copy of a single-instance
    // component destroying itself in Awake) goes now, before any Start of that load.
    RunDestroys();
    CompactLists();
    ForEachSystem([](EngineSystem& s) { s.Present(); });
}

// Quit is checked between frames, so the frame that requests it still runs to its end.
void Engine::StepFrames(int frames) {
    for (int i = 0; i < frames && !quitRequested_; ++i) Step();
}

void Engine::StepSeconds(double seconds) {
    const double end = time_ + seconds;
    // Guard against a time scale of 0, which would never reach the end.
    const double unscaledLimit =
        unscaledTime_ + seconds / std::max(0.001, double(timeScale_)) + 1.0;
    while (time_ + kTimeEpsilon < end && !quitRequested_ && unscaledTime_ < unscaledLimit) Step();
}

// ---------------------------------------------------------------- objects

GameObject* Engine::NewObject(std::string name, bool deferred) {
    std::unique_ptr<GameObject> owned(new GameObject(std::move(name)));
    GameObject* o = owned.get();
    o->id_ = nextObjectId_++;
    ++objectsVersion_;
    o->scene_ = activeScene_;
    o->constructing_ = deferred;
    o->activeInHierarchy_ = !deferred;
    objects_.push_back(std::move(owned));
    return o;
}

GameObject* Engine::CreateObject(std::string name) {
    return NewObject(std::move(name), false);
}

GameObject* Engine::CreateObjectDeferred(std::string name) {
    return NewObject(std::move(name), true);
}

void Engine::FinishConstruction(const std::vector<GameObject*>& objects) {
    ++objectsVersion_;
    for (GameObject* o : objects) o->constructing_ = false;
    // Parents come before their children in a loader's list, so each object can see whether
    // its parent is awake already.
    for (GameObject* o : objects) {
        if (!o->IsAlive() || o->activeInHierarchy_) continue;
        Transform* p = o->transform_.parent_;
        bool parentActive = !p || p->owner_->activeInHierarchy_;
        if (o->activeSelf_ && parentActive && !(p && p->owner_->constructing_)) {
            o->activeInHierarchy_ = true;
            for (std::size_t i = 0; i < o->components_.size(); ++i)
                if (o->activeInHierarchy_) WakeComponent(*o->components_[i]);
        }
    }
}

void Engine::OnComponentAdded(Component& c) {
    ++objectsVersion_;
    const TypeInfo& type = c.Type();
    // A subclass without a table of its own may override either; visit it to be safe.
    const bool ownTable = type.cppType && *type.cppType == typeid(c);
    if (ownTable) c.exactType_ = &type;
    if (!ownTable || type.hasUpdate) updaters_.push_back(&c);
    if (!ownTable || type.hasLateUpdate) lateUpdaters_.push_back(&c);
    GameObject& o = c.gameObject();
    if (!o.constructing_ && o.activeInHierarchy_) WakeComponent(c);
}

void Engine::WakeComponent(Component& c) {
    GameObject& o = *c.gameObject_;
    if (!c.awoken_) {
        c.awoken_ = true;
        c.Awake();
    }
    // Checked after Awake because Awake may have disabled the component or switched off its
    // object. OnEnable is then held back until it is enabled and active again, and no Start is
    // queued.
    if (c.enabled_ && !c.enableDelivered_ && o.activeInHierarchy_ && !c.destroying_) {
        c.enableDelivered_ = true;
        c.OnEnable();
        if (!c.started_) QueueStart(c);
    }
    RefreshComponent(c);
}

// Caches the conditions for Update in one flag, so it has to run again after any of them changes.
// destroying_ is not among them: a component marked for destruction keeps updating until the end
// of the frame.
void Engine::RefreshComponent(Component& c) {
    c.updatable_ =
        c.started_ && c.enabled_ && c.enableDelivered_ && c.gameObject_->activeInHierarchy_;
}

// The flags keep a component from being queued twice when it is disabled and enabled again before
// the start step.
void Engine::QueueStart(Component& c) {
    if (c.started_ || c.startQueued_) return;
    c.startQueued_ = true;
    startQueue_.push_back(&c);
}

void Engine::RunStartStep() {
    while (!startQueue_.empty()) {
        startBatch_.clear();
        // Components woken by a Start collect in the emptied startQueue_ and form the next batch
        // of this same step. They are sorted among themselves only, so a low execution order does
        // not put them ahead of the batch already running.
        std::swap(startBatch_, startQueue_);
        bool ordered = true;
        for (std::size_t i = 1; i < startBatch_.size() && ordered; ++i)
            if (startBatch_[i] && startBatch_[i - 1] &&
                startBatch_[i]->Type().executionOrder < startBatch_[i - 1]->Type().executionOrder)
                ordered = false;
        // Orders 0, -10, 0 become -10, 0, 0, with the two zeros still in the order they were
        // queued; a plain sort could swap them. A batch already in order skips the sort.
        if (!ordered)
            std::stable_sort(startBatch_.begin(), startBatch_.end(),
                             [](Component* a, Component* b) {
                                 int oa = a ? a->Type().executionOrder : 0,
                                     ob = b ? b->Type().executionOrder : 0;
                                 return oa < ob;
                             });
        for (std::size_t i = 0; i < startBatch_.size(); ++i) {
            Component* c = startBatch_[i];
            if (!c) continue;
            // Cleared before the tests below, so a component passed over because it is disabled
            // can be queued again by its next OnEnable.
            c->startQueued_ = false;
            if (c->started_ || !c->IsAlive() || !c->enabled_ || !c->enableDelivered_ ||
                !c->gameObject_->activeInHierarchy_)
                continue;
            // Set before the call, so that a Start which disables and re-enables its own component
            // does not queue it again.
            c->started_ = true;
            c->Start();
            RefreshComponent(*c);
        }
        startBatch_.clear();
    }
}

// Expects activeSelf_ and the parent link to hold their new values already; it compares the state
// they imply with the current one and does nothing if they agree.
void Engine::OnActiveChanged(GameObject& object) {
    if (object.constructing_) return;
    Transform* p = object.transform_.parent_;
    bool parentActive = !p || (p->owner_->activeInHierarchy_ && !p->owner_->constructing_);
    bool should = object.activeSelf_ && parentActive;
    if (should && !object.activeInHierarchy_)
        Activate(object);
    else if (!should && object.activeInHierarchy_)
        Deactivate(object);
}

void Engine::Activate(GameObject& object) {
    ++objectsVersion_;
    object.activeInHierarchy_ = true;
    for (std::size_t i = 0; i < object.components_.size(); ++i) {
        if (!object.activeInHierarchy_) return;  // a component switched its object off again
        WakeComponent(*object.components_[i]);
    }
    for (std::size_t i = 0; i < object.transform_.children_.size(); ++i) {
        GameObject& child = *object.transform_.children_[i]->owner_;
        if (child.activeSelf_ && !child.activeInHierarchy_ && !child.constructing_ &&
            object.activeInHierarchy_)
            Activate(child);
    }
}

void Engine::Deactivate(GameObject& object) {
    ++objectsVersion_;
    object.activeInHierarchy_ = false;
    for (std::size_t i = 0; i < object.components_.size(); ++i) {
        Component& c = *object.components_[i];
        routines_->StopAll(c);
        if (c.enableDelivered_) {
            c.enableDelivered_ = false;
            c.updatable_ = false;
            c.OnDisable();
        }
        c.updatable_ = false;
    }
    for (std::size_t i = 0; i < object.transform_.children_.size(); ++i) {
        GameObject& child = *object.transform_.children_[i]->owner_;
        if (child.activeInHierarchy_) Deactivate(child);
    }
}

void Engine::OnComponentEnabledChanged(Component& c) {
    GameObject& o = *c.gameObject_;
    // Nothing is delivered now, but the new enabled_ value is not lost: WakeComponent reads it
    // when the object becomes active. A component that has not had Awake must not get OnEnable
    // first.
    if (o.constructing_ || !o.activeInHierarchy_ || !c.awoken_) return;
    if (c.enabled_ && !c.enableDelivered_) {
        c.enableDelivered_ = true;
        c.OnEnable();
        if (!c.started_) QueueStart(c);
    } else if (!c.enabled_ && c.enableDelivered_) {
        c.enableDelivered_ = false;
        c.updatable_ = false;
        c.OnDisable();
    }
    RefreshComponent(c);
}

void Engine::Destroy(GameObject* object, float delay) {
    if (!object || !object->IsAlive()) return;
    // A zero or negative delay means the next RunDestroys. A delayed entry holds a Ref, so if the
    // object is destroyed sooner the entry finds nothing when it falls due.
    if (delay > 0) {
        // Due with the same float slack as Wait and Invoke of the same delay, so that all three
        // fall due in the same frame.
        delayedDestroys_.push_back(
            {time_ + delay - DueSlack(delay), delayedSeq_++, Ref<GameObject>(object)});
        return;
    }
    MarkForDestroy(*object);
}

void Engine::MarkForDestroy(GameObject& object) {
    if (object.destroying_) return;
    object.destroying_ = true;
    ++objectsVersion_;
    pendingDestroy_.push_back(&object);
}

void Engine::Destroy(Component* component) {
    if (!component || !component->IsAlive() || component->destroying_) return;
    component->destroying_ = true;
    pendingComponentDestroy_.push_back(component);
}

void Engine::RunDestroys() {
    if (!delayedDestroys_.empty()) {
        // Due ones in the order they fall due, ties in the order they were asked for. Every
        // request has a sequence number of its own, so the order is total: a sort in place
        // gives what a stable one would, and a list already in order is left as it is.
        auto earlier = [](const DelayedDestroy& a, const DelayedDestroy& b) {
            return a.time != b.time ? a.time < b.time : a.seq < b.seq;
        };
        if (!std::is_sorted(delayedDestroys_.begin(), delayedDestroys_.end(), earlier))
            std::sort(delayedDestroys_.begin(), delayedDestroys_.end(), earlier);
        std::size_t due = 0;
        while (due < delayedDestroys_.size() && delayedDestroys_[due].time <= time_) ++due;
        for (std::size_t i = 0; i < due; ++i)
            if (GameObject* o = delayedDestroys_[i].object.Get()) MarkForDestroy(*o);
        delayedDestroys_.erase(delayedDestroys_.begin(), delayedDestroys_.begin() + long(due));
    }
    // OnDestroy may destroy more; keep going until nothing is pending. Each round takes the
    // pending lists and leaves empty ones of the spare capacity in their place, so a frame
    // that destroys allocates nothing once the lists have grown.
    while (!pendingComponentDestroy_.empty() || !pendingDestroy_.empty()) {
        std::vector<Component*> comps = std::move(spareComponentDestroy_);
        comps.clear();
        comps.swap(pendingComponentDestroy_);
        for (Component* c : comps)
            if (c->IsAlive()) DestroyComponentNow(*c);
        comps.clear();
        spareComponentDestroy_ = std::move(comps);
        std::vector<GameObject*> objs = std::move(spareDestroy_);
        objs.clear();
        objs.swap(pendingDestroy_);
        for (GameObject* o : objs)
            if (o->IsAlive()) DestroyNow(*o);
        objs.clear();
        spareDestroy_ = std::move(objs);
    }
}

void Engine::DestroyComponentNow(Component& c) {
    ++objectsVersion_;
    routines_->StopAll(c);
    if (c.enableDelivered_) {
        c.enableDelivered_ = false;
        c.updatable_ = false;
        c.OnDisable();
    }
    if (c.awoken_) c.OnDestroy();
    routines_->StopAll(c);
    c.updatable_ = false;
    c.Kill();
    auto& list = c.gameObject_->components_;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& u) { return u.get() == &c; });
    if (it != list.end()) {
        // Freed once the frame lists have let go of it (CompactLists).
        deadComponents_.push_back(std::move(*it));
        list.erase(it);
    }
    listsDirty_ = true;
}

void Engine::DestroyNow(GameObject& object) {
    // The whole subtree, parents before children, in the room the last one left (a destroy
    // within this one's handlers starts a list of its own).
    std::vector<GameObject*> subtree = std::move(spareSubtree_);
    subtree.clear();
    subtree.push_back(&object);
    for (std::size_t i = 0; i < subtree.size(); ++i)
        for (Transform* c : subtree[i]->transform_.children_) subtree.push_back(c->owner_);

    for (GameObject* o : subtree) o->destroying_ = true;
    ++objectsVersion_;
    if (object.activeInHierarchy_) Deactivate(object);
    for (GameObject* o : subtree) {
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            c.destroying_ = true;
            routines_->StopAll(c);
            if (c.awoken_) c.OnDestroy();
            // Timed calls hold a weak handle and are dropped when they fall due.
            routines_->StopAll(c);
        }
    }
    for (GameObject* o : subtree) ForEachSystem([o](EngineSystem& s) { s.OnObjectDestroyed(*o); });

    if (Transform* p = object.transform_.parent_) {
        auto& siblings = p->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), &object.transform_),
                       siblings.end());
        object.transform_.parent_ = nullptr;
    }
    // Handles go empty now; the memory goes in CompactLists, once no list points at it.
    for (GameObject* o : subtree) {
        for (auto& c : o->components_) {
            c->updatable_ = false;
            c->Kill();
        }
        o->Kill();
    }
    listsDirty_ = true;
    subtree.clear();
    spareSubtree_ = std::move(subtree);
}

void Engine::CompactLists() {
    if (!listsDirty_) return;
    listsDirty_ = false;
    auto dead = [](const Component* c) { return !c || !c->IsAlive(); };
    updaters_.erase(std::remove_if(updaters_.begin(), updaters_.end(), dead), updaters_.end());
    lateUpdaters_.erase(std::remove_if(lateUpdaters_.begin(), lateUpdaters_.end(), dead),
                        lateUpdaters_.end());
    startQueue_.erase(std::remove_if(startQueue_.begin(), startQueue_.end(), dead),
                      startQueue_.end());
    deadComponents_.clear();
    auto deadObject = [](const GameObject* o) { return !o->IsAlive(); };
    for (TagList& t : tagged_)
        t.objects.erase(std::remove_if(t.objects.begin(), t.objects.end(), deadObject),
                        t.objects.end());
    // Objects last: their components are freed with them.
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(),
                                  [](const auto& o) { return !o || !o->IsAlive(); }),
                   objects_.end());
}

// Returns a snapshot, so callers may create or destroy objects while going through it.
std::vector<GameObject*> Engine::RootObjects() const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (o && o->IsAlive() && !o->transform_.parent_) out.push_back(o.get());
    return out;
}

namespace {
bool Visible(const GameObject& o) {
    return o.IsAlive() && o.activeInHierarchy();
}
}  // namespace

GameObject* Engine::Find(std::string_view nameOrPath) const {
    if (nameOrPath.empty()) return nullptr;
    // A name without a slash matches an object at any depth; the first one created wins.
    if (nameOrPath.find('/') == std::string_view::npos) {
        for (auto& o : objects_)
            if (o && Visible(*o) && o->name_ == nameOrPath) return o.get();
        return nullptr;
    }
    std::string_view path = nameOrPath;
    // With a slash the search begins at a root: "/A" matches a root named A and not a child, and
    // "A/B/C" looks for "B/C" under root A. If that root has no visible match, other roots of the
    // same name are tried.
    if (path.front() == '/') path.remove_prefix(1);
    std::size_t slash = path.find('/');
    std::string_view rootName = path.substr(0, slash);
    std::string_view rest =
        slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    for (auto& o : objects_) {
        if (!o || o->transform_.parent_ || o->name_ != rootName || !o->IsAlive()) continue;
        GameObject* found = rest.empty() ? o.get() : nullptr;
        if (!found)
            if (Transform* t = o->transform_.Find(rest)) found = &t->gameObject();
        if (found && Visible(*found)) return found;
    }
    return nullptr;
}

GameObject* Engine::FindWithTag(std::string_view tag) const {
    if (const std::vector<GameObject*>* list = TagListOf(tag)) {
        for (GameObject* o : *list)
            if (Visible(*o)) return o;
        return nullptr;
    }
    for (auto& o : objects_)
        if (o && Visible(*o) && o->tag_ == tag) return o.get();
    return nullptr;
}

std::vector<GameObject*> Engine::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    CollectWithTag(tag, out);
    return out;
}

void Engine::FindGameObjectsWithTag(std::string_view tag, std::vector<GameObject*>& out) const {
    out.clear();
    GameObject::KeepRoom(out);
    CollectWithTag(tag, out);
}

void Engine::CollectWithTag(std::string_view tag, std::vector<GameObject*>& out) const {
    if (const std::vector<GameObject*>* list = TagListOf(tag)) {
        for (GameObject* o : *list)
            if (Visible(*o)) out.push_back(o);
        return;
    }
    for (auto& o : objects_)
        if (o && Visible(*o) && o->tag_ == tag) out.push_back(o.get());
}

namespace {
constexpr std::string_view kDefaultTag = "Untagged";
}  // namespace

std::vector<GameObject*>* Engine::TagListOf(std::string_view tag, bool make) {
    if (tag == kDefaultTag) return nullptr;
    for (TagList& t : tagged_)
        if (t.tag == tag) return &t.objects;
    if (!make) return nullptr;
    tagged_.push_back({std::string(tag), {}});
    return &tagged_.back().objects;
}

const std::vector<GameObject*>* Engine::TagListOf(std::string_view tag) const {
    static const std::vector<GameObject*> none;
    if (tag == kDefaultTag) return nullptr;
    for (const TagList& t : tagged_)
        if (t.tag == tag) return &t.objects;
    return &none;
}

void Engine::OnTagChanged(GameObject& object, std::string_view tag) {
    auto byId = [](const GameObject* a, std::uint64_t id) { return a->id_ < id; };
    if (std::vector<GameObject*>* from = TagListOf(object.tag_, false)) {
        auto it = std::lower_bound(from->begin(), from->end(), object.id_, byId);
        if (it != from->end() && *it == &object) from->erase(it);
    }
    if (std::vector<GameObject*>* to = TagListOf(tag, true))
        to->insert(std::lower_bound(to->begin(), to->end(), object.id_, byId), &object);
}

void Engine::DontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    GameObject* root = &object->transform_.root()->gameObject();
    // Only a root's scene is compared when a scene is unloaded, so this keeps the whole tree. An
    // object later moved under another root follows that root's scene instead.
    root->scene_ = -1;
}

void Engine::UnloadSceneObjects(int sceneId) {
    // OnDisable and OnDestroy may create objects; they belong to the scene that is going and go
    // with it, so the roots are looked at again until none of the scene is left. A scene whose
    // objects keep making new ones as they go is cut off after a bounded number of rounds.
    constexpr int kMaxRounds = 64;
    for (int round = 0;; ++round) {
        bool any = false;
        for (GameObject* root : RootObjects()) {
            if (root->scene_ != sceneId || !root->IsAlive()) continue;
            // Rounds 0 to 63 destroy; round 64 does nothing but report the first root still found
            // and stop.
            if (round == kMaxRounds) {
                Log::Error("Scene unload: objects keep creating objects as they are destroyed; '" +
                           root->name() + "' and the others made last are left");
                CompactLists();
                return;
            }
            any = true;
            DestroyNow(*root);
        }
        // Destroy() calls made by the callbacks are due now too.
        RunDestroys();
        if (!any) break;
    }
    CompactLists();
}

}  // namespace engine
