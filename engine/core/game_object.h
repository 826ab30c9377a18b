#pragma once
// Scene objects and their transforms.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class GameObject;

enum class Space { Self, World };

class Transform {
  public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}
    ~Transform();
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;
    GameObject& gameObject() const { return *owner_; }

    Vector3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vector3 p) { localPosition_ = p, Touch(); }
    Quaternion localRotation() const { return localRotation_; }
    void SetLocalRotation(Quaternion q) { localRotation_ = q.Normalized(), Touch(); }
    Vector3 localScale() const { return localScale_; }
    void SetLocalScale(Vector3 s) { localScale_ = s, Touch(); }
    Vector3 localEulerAngles() const { return localRotation_.EulerAngles(); }
    void SetLocalEulerAngles(Vector3 e) { localRotation_ = Quaternion::Euler(e), Touch(); }

    // Watching, for a system that mirrors transforms and visits only the ones that changed (the
    // physics system, for the objects its colliders sit on). Watch() adds a watcher to this
    // transform, Unwatch() takes it away again. A change to a transform (position, rotation,
    // scale, parent) that is watched or has a watched one below it lists it once in the changed
    // list, until TakeChanged() hands the list over; the watcher walks the subtree of each listed
    // one, since a change moves everything below it too. A listed transform that is destroyed
    // leaves a nullptr in its place. A watcher gives a tag of its own (the physics system: its
    // collider's slot), which the transform keeps while that watcher is its only one, so the
    // watcher can tell what it has there without looking at the object.
    static constexpr std::uint32_t kNoWatchTag = ~std::uint32_t{0};
    // What the list of moved transforms holds before it must grow.
    static constexpr std::size_t kChangedRoom = 1024;
    void Watch(std::uint32_t tag) {
        AddWatched(1);
        watchTag_ = watchers_++ == 0 ? tag : kNoWatchTag;
    }
    void Unwatch() {
        AddWatched(-1);
        if (--watchers_ == 0) watchTag_ = kNoWatchTag;
    }
    int watchers() const { return watchers_; }
    // The tag of the one watcher; kNoWatchTag when there is none, or there are or were several.
    std::uint32_t watchTag() const { return watchTag_; }
    // This transform or one below it is watched.
    bool watchedBelow() const { return watchedBelow_ != 0; }
    // Swaps the changed list into `out` (whose old contents are dropped) and starts a new one.
    static void TakeChanged(std::vector<Transform*>& out);

    Vector3 position() const {
        return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
    }
    void SetPosition(Vector3 p) {
        localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
        Touch();
    }
    Quaternion rotation() const {
        return parent_ ? (parent_->rotation() * localRotation_).Normalized() : localRotation_;
    }
    void SetRotation(Quaternion q) {
        q = q.Normalized();
        localRotation_ = parent_ ? (parent_->rotation().Inverse() * q).Normalized() : q;
        Touch();
    }
    Vector3 eulerAngles() const { return rotation().EulerAngles(); }
    void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
    Vector3 lossyScale() const {
        return parent_ ? Vector3::Scale(parent_->lossyScale(), localScale_) : localScale_;
    }

    Vector3 forward() const { return rotation() * Vector3::Forward(); }
    Vector3 right() const { return rotation() * Vector3::Right(); }
    Vector3 up() const { return rotation() * Vector3::Up(); }

    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;
    Vector3 TransformDirection(Vector3 local) const { return rotation() * local; }
    Vector3 InverseTransformDirection(Vector3 world) const { return rotation().Inverse() * world; }

    void Translate(Vector3 delta, Space relativeTo = Space::Self);
    // Turns about an axis by degrees; Space::Self takes the axis in local coordinates.
    void Rotate(Vector3 axis, float degrees, Space relativeTo = Space::Self);
    void Rotate(Vector3 eulerDegrees, Space relativeTo = Space::Self);
    void LookAt(Vector3 target, Vector3 worldUp = Vector3::Up());
    void LookAt(const Transform& target, Vector3 worldUp = Vector3::Up()) {
        LookAt(target.position(), worldUp);
    }

    Transform* parent() const { return parent_; }
    Transform* root();
    // worldPositionStays keeps the world pose; otherwise the local values are kept.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    // nullptr for an index outside 0..childCount-1.
    Transform* GetChild(int index) const;
    int GetSiblingIndex() const;
    // A child by name, or a path of names "A/B/C" below this transform (inactive ones too).
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform& other) const;

  private:
    friend class GameObject;
    friend class Engine;
    void Touch() {
        if (watchedBelow_ != 0 && !listed_) List();
    }
    void List();
    void AddWatched(int count);

    // What reading and placing a transform touch comes first and fills one cache line: the
    // parent, the watch marks, the place in the changed list and the local pose.
    Transform* parent_ = nullptr;
    int watchedBelow_ = 0;  // watchers on this transform and all below it
    int watchers_ = 0;
    std::uint32_t listIndex_ = 0;
    bool listed_ = false;
    Vector3 localPosition_{};
    Quaternion localRotation_{};
    Vector3 localScale_{1, 1, 1};
    GameObject* owner_;
    std::uint32_t watchTag_ = kNoWatchTag;
    static inline std::vector<Transform*> changed_ = [] {
        std::vector<Transform*> list;
        list.reserve(kChangedRoom);
        return list;
    }();
    std::vector<Transform*> children_;
};

class GameObject : public Object {
  public:
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string t);
    bool CompareTag(std::string_view t) const { return tag_ == t; }
    int layer = 0;

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool value);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    // Adds a component; Awake and OnEnable run at once if the object is active.
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        AddComponent(std::move(c));
        return raw;
    }
    Component* AddComponent(std::unique_ptr<Component> component);
    // By registered class name; nullptr (and an error) when unknown.
    Component* AddComponent(std::string_view typeName);

    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = As<T>(c.get())) return t;
        return nullptr;
    }
    // `c` as a T, or nullptr: what dynamic_cast says, remembered for each class of component
    // so that searches of many objects do not ask it again and again. The memory is a fixed
    // table, so that a class met for the first time mid-game allocates nothing; a class
    // numbered beyond it is asked every time.
    static constexpr std::size_t kCastCacheSlots = 512;
    template <class T>
    static T* As(Component* c) {
        if constexpr (std::is_base_of_v<Component, T> && !std::is_same_v<T, Component>) {
            const TypeInfo* exact = c->exactType();
            if (exact && exact->castIndex >= 0 &&
                static_cast<std::size_t>(exact->castIndex) < kCastCacheSlots) {
                // By class: 0 not asked yet, 1 a T, 2 not.
                static std::array<signed char, kCastCacheSlots> known{};
                signed char& k = known[static_cast<std::size_t>(exact->castIndex)];
                if (k != 0) return k == 1 ? static_cast<T*>(c) : nullptr;
                T* t = dynamic_cast<T*>(c);
                k = t ? 1 : 2;
                return t;
            }
        }
        return dynamic_cast<T*>(c);
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        CollectComponents(out);
        return out;
    }
    // Adds them to the end of `out`: a list the caller keeps allocates nothing once grown (it
    // is given room for kKeptListRoom from the start).
    template <class T>
    void AppendComponents(std::vector<T*>& out) const {
        KeepRoom(out);
        CollectComponents(out);
    }
    // Calls `visit(T&)` for each of them in order, with no list in between (the visit must not
    // add or remove components of this object).
    template <class T, class Visit>
    void ForEachComponent(Visit&& visit) const {
        for (auto& c : components_)
            if (auto* t = As<T>(c.get())) visit(*t);
    }
    static constexpr std::size_t kKeptListRoom = 64;
    template <class T>
    static void KeepRoom(std::vector<T>& list) {
        if (list.capacity() < kKeptListRoom) list.reserve(kKeptListRoom);
    }
    Component* GetComponent(std::string_view typeName) const;
    // Depth first from this object; includeInactive also searches switched-off children.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (Transform* child : transform_.children_)
            if (auto* t = child->gameObject().template GetComponentInChildren<T>(includeInactive))
                return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    // The same added to the end of a list the caller keeps.
    template <class T>
    void AppendComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        KeepRoom(out);
        CollectInChildren<T>(out, includeInactive);
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const Transform* t = &transform_; t; t = t->parent())
            if (auto* c = t->gameObject().template GetComponent<T>()) return c;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // The scene the object belongs to (its root's); -1 for objects kept across loads.
    int scene() const;
    bool IsDestroying() const { return destroying_; }
    // Built by a loader that has not finished: searches of the scene do not see it yet.
    bool IsConstructing() const { return constructing_; }

    // Creates an empty, active object at the origin in the active scene.
    static GameObject* Create(std::string name);
    // Active objects only: by name, or by a path "Root/Child/Leaf" from a root object.
    static GameObject* Find(std::string_view nameOrPath);
    static GameObject* FindWithTag(std::string_view tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);
    // Destroys at the end of this frame, or after `delay` seconds of game time.
    static void Destroy(GameObject* object, float delay = 0.0f);
    static void Destroy(Component* component);
    static void DontDestroyOnLoad(GameObject* object);

  private:
    friend class Engine;
    friend class Component;
    friend class Transform;
    explicit GameObject(std::string name);
    template <class T>
    void CollectComponents(std::vector<T*>& out) const {
        for (auto& c : components_)
            if (auto* t = As<T>(c.get())) out.push_back(t);
    }
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_) return;
        CollectComponents(out);
        for (Transform* child : transform_.children_)
            child->gameObject().template CollectInChildren<T>(out, includeInactive);
    }

    std::string name_;
    std::string tag_ = "Untagged";
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroying_ = false;
    bool constructing_ = false;  // built by a loader: no Awake until it finishes
    int scene_ = 0;
    std::uint64_t id_ = 0;
    Transform transform_{*this};
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}

// "Root/Child/Leaf" for an object, from its root: the path Find and scene files use.
std::string ObjectPath(const GameObject& object);
// The same into `out` (replacing what it held), for callers that keep one string and reuse it.
void ObjectPath(const GameObject& object, std::string& out);

}  // namespace engine
