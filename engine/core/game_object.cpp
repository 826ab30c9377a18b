/*
 * Keeps the tree of transforms and each object's component list, and tells the running engine when
 * either changes. A transform holds local values only; world values come from walking up the
 * parents, and a change of parent ends by having the engine look at the object's active state
 * again. Changed transforms gather in one shared list that a reader takes whole. Objects, their
 * handle tokens and their emptied component lists draw on pools, so memory is used again.
 * Creating, finding and destroying objects is passed on to the engine, which must exist for those
 * calls.
 */
#include "engine/core/game_object.h"

#include "engine/core/chunk_pool.h"
#include "engine/core/engine.h"

namespace engine {

// ---------------------------------------------------------------- Transform

Transform::~Transform() {
    // The slot is nulled rather than erased, because erasing would shift the listIndex_ of every
    // later entry.
    if (listed_) changed_[listIndex_] = nullptr;
}

// Call only while listed_ is false: a second entry would overwrite listIndex_, and the destructor
// would then leave the first slot dangling.
void Transform::List() {
    listed_ = true;
    listIndex_ = static_cast<std::uint32_t>(changed_.size());
    changed_.push_back(this);
}

// Swapping hands the old storage of `out` to changed_, so both lists keep their room from round to
// round. `out` can hold nulls for transforms destroyed while listed. Once taken, a transform no
// longer clears its slot, so use the list before destroying anything in it.
void Transform::TakeChanged(std::vector<Transform*>& out) {
    out.swap(changed_);
    changed_.clear();
    for (Transform* t : out)
        if (t) t->listed_ = false;
}

// Each transform's count covers its whole subtree, so a change has to reach every ancestor as
// well.
void Transform::AddWatched(int count) {
    for (Transform* t = this; t; t = t->parent_) t->watchedBelow_ += count;
}

// Scale, then rotation, then position, level by level up to the root. With scale 2, no rotation
// and position 3 on x, local x 1 becomes 1 * 2 + 3 = 5.
Vector3 Transform::TransformPoint(Vector3 local) const {
    Vector3 p = localRotation_ * Vector3::Scale(localScale_, local) + localPosition_;
    return parent_ ? parent_->TransformPoint(p) : p;
}

// Undoes TransformPoint in reverse, outermost parent first: x 5 from its example gives (5 - 3) / 2
// = 1.
Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    Vector3 p = parent_ ? parent_->InverseTransformPoint(world) : world;
    Vector3 r = localRotation_.Inverse() * (p - localPosition_);
    // An axis scaled to almost nothing cannot be undone; it yields 0 instead of an infinity or NaN
    // that would spread.
    auto safe = [](float v, float s) { return std::fabs(s) > 1e-9f ? v / s : 0.0f; };
    return {safe(r.x, localScale_.x), safe(r.y, localScale_.y), safe(r.z, localScale_.z)};
}

// In Self space the delta is turned by the world rotation but not scaled, so its length stays in
// world units.
void Transform::Translate(Vector3 delta, Space relativeTo) {
    SetPosition(position() + (relativeTo == Space::Self ? rotation() * delta : delta));
}

// A Self turn multiplies on the right of the local rotation, a world turn on the left of the world
// rotation. The Self branch writes the field directly, so it must call Touch itself; normalizing
// keeps rounding errors from building up over many turns.
void Transform::Rotate(Vector3 axis, float degrees, Space relativeTo) {
    Quaternion turn = Quaternion::AngleAxis(degrees, axis);
    if (relativeTo == Space::Self)
        localRotation_ = (localRotation_ * turn).Normalized(), Touch();
    else
        SetRotation(turn * rotation());
}

void Transform::Rotate(Vector3 eulerDegrees, Space relativeTo) {
    Quaternion turn = Quaternion::Euler(eulerDegrees);
    if (relativeTo == Space::Self)
        localRotation_ = (localRotation_ * turn).Normalized(), Touch();
    else
        SetRotation(turn * rotation());
}

void Transform::LookAt(Vector3 target, Vector3 worldUp) {
    Vector3 dir = target - position();
    // Closer than about 1e-6 units there is no usable direction, so the rotation stays as it is.
    if (dir.SqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(dir, worldUp));
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

// Passing nullptr makes this a root. The object joins its new siblings at the end. With
// worldPositionStays the world position and rotation are kept, but localScale_ is untouched, so
// the world size can change under a scaled parent.
void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    // Refuse to make an object its own ancestor.
    for (Transform* t = newParent; t; t = t->parent_)
        if (t == this) return;
    // Read before parent_ changes, since both are worked out through the old parent.
    Vector3 wp = position();
    Quaternion wr = rotation();
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        // The subtree's whole count leaves the old ancestors here and joins the new ones below; a
        // subtree counting 3 lowers each old ancestor by 3.
        if (watchedBelow_ != 0) parent_->AddWatched(-watchedBelow_);
    }
    parent_ = newParent;
    Touch();
    if (parent_) {
        parent_->children_.push_back(this);
        if (watchedBelow_ != 0) parent_->AddWatched(watchedBelow_);
    }
    if (worldPositionStays) {
        SetPosition(wp);
        SetRotation(wr);
    }
    // Comes last, when the links are complete: the new parent may be inactive where the old one
    // was active, or the reverse.
    if (Engine* e = Engine::Current()) e->OnActiveChanged(*owner_);
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= static_cast<int>(children_.size())) return nullptr;
    return children_[static_cast<std::size_t>(index)];
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    auto& s = parent_->children_;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

// Matches direct children one level per path part and takes the first of that name without
// backtracking: for "a/b", if the first "a" has no "b", a second "a" is not tried. An empty path
// gives nullptr.
Transform* Transform::Find(std::string_view path) const {
    const Transform* t = this;
    while (!path.empty()) {
        std::size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : t->children_)
            if (c->owner_->name() == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        t = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return t == this ? nullptr : const_cast<Transform*>(t);
}

// A transform counts as a child of itself.
bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}

// ---------------------------------------------------------------- GameObject

namespace {
SizeClassPool& ObjectMemory() {
    static SizeClassPool pool;
    return pool;
}
using TokenPool = ChunkPool<32, 256>;
}  // namespace

void* Object::operator new(std::size_t size) {
    return ObjectMemory().Take(size);
}
void Object::operator delete(void* p, std::size_t size) {
    ObjectMemory().Give(p, size);
}

void* detail::TakeTokenMemory(std::size_t bytes) {
    return TokenPool::Take(bytes);
}
void detail::GiveTokenMemory(void* p, std::size_t bytes) {
    TokenPool::Give(p, bytes);
}

namespace {
// Component lists of removed objects, emptied, kept for the objects made next: an object made
// in the middle of play then takes no memory for its list.
// Never freed: objects of an engine that ends after the program's statics still reach it.
std::vector<std::vector<std::unique_ptr<Component>>>& SpareComponentLists() {
    static auto* spare = [] {
        auto* lists = new std::vector<std::vector<std::unique_ptr<Component>>>();
        // This room is also the limit: ~GameObject adds a list only while one fits, so the outer
        // vector never grows.
        lists->reserve(256);
        return lists;
    }();
    return *spare;
}
}  // namespace

GameObject::GameObject(std::string name) : name_(std::move(name)) {
    auto& spare = SpareComponentLists();
    if (!spare.empty()) {
        components_ = std::move(spare.back());
        spare.pop_back();
    }
}

void GameObject::SetTag(std::string t) {
    if (t == tag_) return;
    // The engine that made this object keeps its objects by tag.
    if (Engine* engine = Engine::Current()) engine->OnTagChanged(*this, t);
    // Moved only after the engine was told, because the call above views the text of t and tag_
    // must still hold the old tag then.
    tag_ = std::move(t);
}

GameObject::~GameObject() {
    // The components go first, in order, as they would with the list itself.
    components_.clear();
    auto& spare = SpareComponentLists();
    // clear() left the capacity in place, which is what makes the list worth keeping. Lists that
    // never had room, or that find the store full, are simply freed.
    if (components_.capacity() != 0 && spare.size() < spare.capacity())
        spare.push_back(std::move(components_));
}

void GameObject::SetActive(bool value) {
    if (activeSelf_ == value) return;
    activeSelf_ = value;
    // While the object is being built only the flag is recorded; the engine hears nothing from
    // here.
    if (constructing_) return;
    if (Engine* e = Engine::Current()) e->OnActiveChanged(*this);
}

// Takes ownership and returns a plain pointer. The owner link and the list entry are set before
// the engine is told, so the component can already be reached through its object during that call.
Component* GameObject::AddComponent(std::unique_ptr<Component> component) {
    if (!component) return nullptr;
    Component* raw = component.get();
    raw->gameObject_ = this;
    // Room for a usual object's components at once, rather than growing one at a time.
    if (components_.capacity() == 0) components_.reserve(4);
    components_.push_back(std::move(component));
    if (Engine* e = Engine::Current()) e->OnComponentAdded(*raw);
    return raw;
}

Component* GameObject::AddComponent(std::string_view typeName) {
    const TypeInfo* type = TypeRegistry::Find(typeName);
    if (!type || !type->createComponent) {
        Log::Error("Unknown component type '" + std::string(typeName) + "' on '" + name_ + "'");
        return nullptr;
    }
    return AddComponent(type->createComponent());
}

// Returns the first match in list order, and a component of a derived type matches too. An unknown
// type name gives nullptr without the error AddComponent logs.
Component* GameObject::GetComponent(std::string_view typeName) const {
    const TypeInfo* type = TypeRegistry::Find(typeName);
    if (!type) return nullptr;
    for (auto& c : components_)
        if (c->Type().IsA(*type)) return c.get();
    return nullptr;
}

// Only the root's scene_ counts, so moving an object under another parent moves its subtree to
// that parent's scene without writing any field.
int GameObject::scene() const {
    const GameObject* o = this;
    while (o->transform_.parent_) o = o->transform_.parent_->owner_;
    return o->scene_;
}

GameObject* GameObject::Create(std::string name) {
    return Engine::Get().CreateObject(std::move(name));
}
GameObject* GameObject::Find(std::string_view nameOrPath) {
    return Engine::Get().Find(nameOrPath);
}
GameObject* GameObject::FindWithTag(std::string_view tag) {
    return Engine::Get().FindWithTag(tag);
}
std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    return Engine::Get().FindGameObjectsWithTag(tag);
}
void GameObject::Destroy(GameObject* object, float delay) {
    Engine::Get().Destroy(object, delay);
}
void GameObject::Destroy(Component* component) {
    Engine::Get().Destroy(component);
}
void GameObject::DontDestroyOnLoad(GameObject* object) {
    Engine::Get().DontDestroyOnLoad(object);
}

std::string ObjectPath(const GameObject& object) {
    std::string path;
    ObjectPath(object, path);
    return path;
}

// For "Bc" under root "A" the size is 2 + 1 + 1 = 4: "Bc" fills places 2 and 3, the slash place 1,
// and "A" place 0, giving "A/Bc". Earlier content of `out` is overwritten.
void ObjectPath(const GameObject& object, std::string& out) {
    // Sized first, then filled from the leaf back: one allocation at most, none when `out`
    // already has the room.
    std::size_t size = object.name().size();
    for (const Transform* t = object.transform().parent(); t; t = t->parent())
        size += t->gameObject().name().size() + 1;
    out.resize(size);
    std::size_t end = size;
    const GameObject* o = &object;
    for (;;) {
        const std::string& name = o->name();
        end -= name.size();
        name.copy(out.data() + end, name.size());
        const Transform* parent = o->transform().parent();
        if (!parent) break;
        out[--end] = '/';
        o = &parent->gameObject();
    }
}

}  // namespace engine
