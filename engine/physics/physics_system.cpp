#include "engine/physics/physics_system.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

namespace engine {

PhysicsSystem::PhysicsSystem() {
    events_.reserve(world_.Events().capacity());
    // The lists a step refills start with room for a busy level.
    bodies_.reserve(64);
    moved_.reserve(Transform::kChangedRoom);
}

PhysicsSystem::~PhysicsSystem() {
    for (Slot& s : slots_)
        if (s.collider) {
            if (s.collider->live_) s.collider->transform().Unwatch();
            s.collider->DropBody(world_);
            s.collider->system_ = nullptr;
            s.collider->live_ = false;
            s.collider->owner_ = nullptr;
        }
    for (Rigidbody* rb : bodies_) {
        rb->system_ = nullptr;
        rb->collider_ = nullptr;
    }
    // What was listed for this system's colliders is of no use to the next.
    Transform::TakeChanged(moved_);
}

PhysicsSystem& PhysicsSystem::Get() {
    return Engine::Get().System<PhysicsSystem>();
}

PhysicsSystem* PhysicsSystem::Find() {
    return Engine::CurrentSystem<PhysicsSystem>();
}

// ------------------------------------------------------------------ registration

void PhysicsSystem::Enable(Collider& c) {
    if (c.system_ == this) {
        if (c.live_) return;
        c.live_ = true;
        world_.SetEnabled(c.body_, true);
        SyncPose(c);
        slots_[c.slot_].live = true;
        c.transform().Watch(c.slot_);
        Mark(c.slot_);  // its fields and scale may have changed while it was off
        CountWalkable(slots_[c.slot_]);
    } else {
        std::uint32_t slot;
        if (!freeSlots_.empty()) {
            slot = freeSlots_.back();
            freeSlots_.pop_back();
        } else {
            slot = static_cast<std::uint32_t>(slots_.size());
            slots_.push_back({});
            if (changed_.size() * 64 < slots_.size()) changed_.push_back(0);
        }
        slots_[slot] = {&c, true, false, 0, &c.transform(), {}};
        c.system_ = this;
        c.slot_ = slot;
        c.live_ = true;

        const Transform& t = c.transform();
        BodyDesc d;
        d.shape = c.WorldShape();
        d.isTrigger = c.isTrigger && !c.isMover_;
        d.type = c.isMover_ ? BodyType::Kinematic : BodyType::Static;
        d.position = t.position();
        d.rotation = t.rotation();
        d.userData = slot;
        c.body_ = c.MakeBody(world_, d);
        slots_[slot].body = c.body_;
        c.applied_ = d.shape;
        c.appliedScale_ = t.lossyScale();
        c.fieldsChanged_ = false;
        c.followsOthers_ = c.ShapeFollowsOthers();
        c.appliedTrigger_ = d.isTrigger;
        c.appliedType_ = d.type;
        c.syncedPosition_ = d.position;
        c.syncedRotation_ = d.rotation;
        ShapeCheck check = CheckShape(d.shape);
        if (c.isMover_ && check == ShapeCheck::Empty) check = ShapeCheck::Invalid;
        c.shapeBad_ = false;
        if (check == ShapeCheck::Invalid) {
            Log::Warning(ObjectPath(c.gameObject()) + ": " + c.Type().name + " " +
                         c.BrokenReason(d.shape) +
                         "; it collides with nothing until that is fixed");
            c.shapeBad_ = true;
        }
        // What a walkable collider adds to the walkable signature: its body's serial, mixed.
        slots_[slot].mix = MixBits(world_.Serial(c.body_));
        if (c.followsOthers_) polled_.push_back(slot);
        c.transform().Watch(slot);
        Mark(slot);
        CountWalkable(slots_[slot]);
    }
    ChooseShapeColliders(c.gameObject());
}

void PhysicsSystem::Disable(Collider& c) {
    if (c.system_ != this || !c.live_) return;
    c.live_ = false;
    slots_[c.slot_].live = false;
    c.transform().Unwatch();
    CountWalkable(slots_[c.slot_]);
    world_.SetEnabled(c.body_, false);
    ChooseShapeColliders(c.gameObject());
}

void PhysicsSystem::Remove(Collider& c, bool objectGoing) {
    if (c.system_ != this) return;
    const bool hadOwner = c.owner_ != nullptr;
    if (c.live_) c.transform().Unwatch();
    Slot& s = slots_[c.slot_];
    s.live = false;
    CountWalkable(s);
    c.DropBody(world_);
    s = {};
    changed_[c.slot_ >> 6] &= ~(std::uint64_t{1} << (c.slot_ & 63));
    if (c.followsOthers_)
        polled_.erase(std::remove(polled_.begin(), polled_.end(), c.slot_), polled_.end());
    freeSlots_.push_back(c.slot_);
    c.system_ = nullptr;
    c.live_ = false;
    c.owner_ = nullptr;
    if (hadOwner) {
        for (Rigidbody* rb : bodies_)
            if (rb->collider_ == &c) rb->collider_ = nullptr;
        if (!objectGoing) ChooseShapeColliders(c.gameObject());
    }
}

void PhysicsSystem::Enable(Rigidbody& rb) {
    if (rb.system_ == this) return;
    rb.system_ = this;
    rb.syncedPosition_ = rb.transform().position();
    rb.syncedRotation_ = rb.transform().rotation();
    bodies_.push_back(&rb);
    ChooseShapeColliders(rb.gameObject());
}

void PhysicsSystem::Disable(Rigidbody& rb, bool objectGoing) {
    if (rb.system_ != this) return;
    if (rb.collider_) {
        rb.collider_->owner_ = nullptr;
        if (rb.collider_->system_ == this) Mark(rb.collider_->slot_);  // no longer carried
    }
    rb.system_ = nullptr;
    rb.collider_ = nullptr;
    bodies_.erase(std::remove(bodies_.begin(), bodies_.end(), &rb), bodies_.end());
    if (!objectGoing) ChooseShapeColliders(rb.gameObject());
}

// The body of an object's Rigidbody is its first enabled solid collider, else its first
// enabled trigger; every other collider of the object is plain geometry.
void PhysicsSystem::ChooseShapeColliders(GameObject& object) {
    Rigidbody* rb = nullptr;
    for (Rigidbody* b : bodies_)
        if (&b->gameObject() == &object && b->IsAlive()) {
            rb = b;
            break;
        }
    Collider* solid = nullptr;
    Collider* trigger = nullptr;
    for (const auto& comp : object.components()) {
        auto* c = dynamic_cast<Collider*>(comp.get());
        if (!c || c->system_ != this) continue;
        if (rb && c->live_ && !c->isMover_) {
            if (!c->isTrigger && !solid) solid = c;
            if (c->isTrigger && !trigger) trigger = c;
        }
    }
    Collider* chosen = solid ? solid : trigger;
    for (const auto& comp : object.components()) {
        auto* c = dynamic_cast<Collider*>(comp.get());
        if (!c || c->system_ != this) continue;
        Rigidbody* owner = c == chosen ? rb : nullptr;
        if (c->owner_ != owner) Mark(c->slot_);  // its body changes kind at the next step
        c->owner_ = owner;
    }
    if (rb) rb->collider_ = chosen;
}

// ------------------------------------------------------------------ what changed

void Collider::NoteChange() {
    system_->NoteChange(*this);
}

void PhysicsSystem::NoteChange(Collider& c) {
    c.fieldsChanged_ = true;
    Slot& s = slots_[c.slot_];
    if (!s.live) return;  // taken up in full when it is enabled again
    Mark(c.slot_);
    CountWalkable(s);
}

void PhysicsSystem::CountWalkable(Slot& s) {
    const Collider& c = *s.collider;
    const bool counts = s.live && c.walkable && !c.isTrigger;
    if (counts == s.walkable) return;
    s.walkable = counts;
    if (counts)
        walkableSum_ += s.mix;
    else
        walkableSum_ -= s.mix;
}

void PhysicsSystem::MarkColliders(GameObject& object) {
    for (const auto& comp : object.components())
        if (auto* c = GameObject::As<Collider>(comp.get()); c && c->system_ == this && c->live_)
            Mark(c->slot_);
}

// A change to a transform moves everything below it.
void PhysicsSystem::MarkBelow(const Transform& t) {
    if (!t.watchedBelow()) return;
    if (t.watchers() != 0) {
        if (const std::uint32_t slot = t.watchTag(); slot != Transform::kNoWatchTag)
            Mark(slot);
        else
            MarkColliders(t.gameObject());
    }
    for (int i = 0; i < t.childCount(); ++i) MarkBelow(*t.GetChild(i));
}

// ------------------------------------------------------------------ the step

void PhysicsSystem::SyncPose(Collider& c) {
    if (c.system_ == this) SyncPose(c, c.transform());
}

void PhysicsSystem::SyncPose(Collider& c, const Transform& t) {
    const Vector3 p = t.position();
    const Quaternion q = t.rotation();
    if (p == c.syncedPosition_ && q == c.syncedRotation_) return;
    // A character mover places its own body; every other collider's is the world's to place,
    // without a call through the collider's first line.
    if (c.isMover_)
        c.ApplyPose(world_, p, q);
    else
        world_.SetPose(c.body_, p, q);
    c.syncedPosition_ = p;
    c.syncedRotation_ = q;
}

// Takes up what changed of a collider since it was last taken up; what did not change is left
// as it stands, so a call for a collider that stayed as it was does nothing.
void PhysicsSystem::SyncIn(Collider& c, const Transform& t) {
    const bool mover = c.isMover_;
    // The shape is built from the fields and the scale alone, unless it follows another
    // component: with neither changed it is the one applied.
    const Vector3 scale = t.lossyScale();
    if (c.fieldsChanged_ || c.followsOthers_ || scale != c.appliedScale_) {
        c.fieldsChanged_ = false;
        c.appliedScale_ = scale;
        const ShapeDesc shape = c.WorldShape();
        if (!(shape == c.applied_)) {
            ShapeCheck check = c.ApplyShape(world_, shape);
            c.applied_ = shape;
            if (check == ShapeCheck::Invalid && !c.shapeBad_)
                Log::Warning(ObjectPath(c.gameObject()) + ": " + c.Type().name + " " +
                             c.BrokenReason(shape) +
                             "; it collides with nothing until that is fixed");
            c.shapeBad_ = check == ShapeCheck::Invalid;
        }
    }
    const bool trigger = c.isTrigger && !mover;
    if (trigger != c.appliedTrigger_) {
        world_.SetTrigger(c.body_, trigger);
        c.appliedTrigger_ = trigger;
        if (Rigidbody* rb = c.GetComponent<Rigidbody>(); rb && rb->system_ == this)
            ChooseShapeColliders(c.gameObject());
    }
    Rigidbody* rb = c.owner_;
    const BodyType type = rb      ? (rb->isKinematic ? BodyType::Kinematic : BodyType::Dynamic)
                          : mover ? BodyType::Kinematic
                                  : BodyType::Static;
    if (type != c.appliedType_) {
        world_.SetType(c.body_, type);
        c.appliedType_ = type;
    }
    if (rb) {
        world_.SetMass(c.body_, rb->mass);
        world_.SetUseGravity(c.body_, rb->useGravity);
        world_.SetFreezeRotation(c.body_, rb->freezeRotation);
    }
    SyncPose(c, t);
    if (rb && type == BodyType::Kinematic && (rb->hasMoveTarget_ || rb->hasMoveRotation_)) {
        Vector3 p = rb->hasMoveTarget_ ? rb->movePosition_ : c.syncedPosition_;
        Quaternion q = rb->hasMoveRotation_ ? rb->moveRotation_ : c.syncedRotation_;
        world_.SetPose(c.body_, p, q);
    }
}

void PhysicsSystem::SyncOut(Collider& c) {
    Rigidbody* rb = c.owner_;
    if (!rb) return;
    const bool moved = rb->hasMoveTarget_ || rb->hasMoveRotation_;
    // Cleared before the early returns, so a move target lasts one step whether or not it was
    // used.
    rb->hasMoveTarget_ = rb->hasMoveRotation_ = false;
    // A kinematic body without a target follows its transform, so there is nothing to write back.
    if (c.appliedType_ != BodyType::Dynamic && !(c.appliedType_ == BodyType::Kinematic && moved))
        return;
    // A sleeping body did not move in this step.
    if (!world_.InSimulation(c.body_) || world_.IsSleeping(c.body_)) return;
    Transform& t = c.transform();
    t.SetPosition(world_.Position(c.body_));
    t.SetRotation(world_.Rotation(c.body_));
    // Read back from the transform, not the world, because going through a parent may round the
    // numbers. The next SyncPose then finds them equal and does not place the body again.
    c.syncedPosition_ = t.position();
    c.syncedRotation_ = t.rotation();
}

// Moves a Rigidbody that has no collider and so no body in the world: it falls and is pushed, but
// touches nothing and does not turn unless it is kinematic.
void PhysicsSystem::StepFreeBody(Rigidbody& rb, float dt) {
    Transform& t = rb.transform();
    if (rb.isKinematic) {
        if (rb.hasMoveTarget_) t.SetPosition(rb.movePosition_);
        if (rb.hasMoveRotation_) t.SetRotation(rb.moveRotation_);
        rb.hasMoveTarget_ = rb.hasMoveRotation_ = false;
        rb.pendingImpulse_ = rb.pendingForce_ = {};
        // Going back to dynamic later starts from rest.
        rb.freeVelocity_ = {};
        return;
    }
    const float m = rb.mass > 0 ? rb.mass : 1.0f;
    // With mass 2, impulse 4, force 10 and dt 0.02 the speed grows by (4 + 0.2) / 2 = 2.1. The
    // velocity is updated before the position, so this step's push already counts in the move.
    rb.freeVelocity_ += (rb.pendingImpulse_ + rb.pendingForce_ * dt) / m;
    rb.pendingImpulse_ = rb.pendingForce_ = {};
    if (rb.useGravity) rb.freeVelocity_ += world_.Gravity() * dt;
    t.SetPosition(t.position() + rb.freeVelocity_ * dt);
}

// A transform's lines: its pose and watch marks, then its children.
void PhysicsSystem::FetchAhead(const Transform* t) {
    if (!t) return;
    __builtin_prefetch(t);
    __builtin_prefetch(reinterpret_cast<const char*>(t + 1) - 1);
}

void PhysicsSystem::FetchAhead(const Slot& s) const {
    const Collider* c = s.collider;
    if (!c) return;
    // The fields a step reads, from the world's handle to the trigger flag, wherever the
    // lines fall.
    const char* first = reinterpret_cast<const char*>(&c->system_);
    const char* last = reinterpret_cast<const char*>(&c->isTrigger + 1) - 1;
    for (const char* at = first; at < last; at += 64) __builtin_prefetch(at);
    __builtin_prefetch(last);
    FetchAhead(s.transform);
    world_.FetchAhead(s.body, false);
}

void PhysicsSystem::FixedStep(float dt) {
    if (!(dt > 0)) return;
    // What moved since the last step, and what is looked at every step: rigid bodies (their
    // own fields and forces) and shapes that follow another component.
    Transform::TakeChanged(moved_);
    constexpr std::size_t kTransformAhead = 8;
    for (std::size_t k = 0; k < moved_.size(); ++k) {
        if (k + kTransformAhead < moved_.size()) FetchAhead(moved_[k + kTransformAhead]);
        if (const Transform* t = moved_[k]) MarkBelow(*t);
    }
    for (std::uint32_t slot : polled_) Mark(slot);
    for (Rigidbody* rb : bodies_)
        if (Collider* c = rb->collider_; c && c->system_ == this) Mark(c->slot_);
    // In slot order, as the colliders came. A collider marked meanwhile further on is taken up
    // in this pass, one already passed at the next step.
    constexpr std::size_t kAhead = 12, kBulletAhead = 5;
    for (std::size_t w = 0; w < changed_.size(); ++w) {
        std::uint64_t passed = 0;
        while (const std::uint64_t bits = changed_[w] & ~passed) {
            const std::uint64_t bit = bits & (~bits + 1);
            changed_[w] &= ~bit;
            passed |= bit | (bit - 1);
            const std::size_t i = w * 64 + static_cast<std::size_t>(__builtin_ctzll(bits));
            // Colliders lie about the heap: fetch what a step reads of the ones a few slots on
            // (often marked too, as neighbours in the list came together): the collider, its
            // object's transform and the world's record of its body, all named by the slot;
            // nearer, Bullet's body and shape, which the world's record names.
            if (i + kAhead < slots_.size()) FetchAhead(slots_[i + kAhead]);
            if (i + kBulletAhead < slots_.size())
                if (const BodyId next = slots_[i + kBulletAhead].body)
                    world_.FetchAhead(next, true);
            const Slot& s = slots_[i];
            if (s.collider && s.live) SyncIn(*s.collider, *s.transform);
        }
    }
    for (Rigidbody* rb : bodies_) {
        if (!rb->collider_) {
            StepFreeBody(*rb, dt);
            continue;
        }
        const BodyId body = rb->collider_->body_;
        if (rb->collider_->appliedType_ == BodyType::Dynamic) {
            Vector3 impulse = rb->pendingImpulse_ + rb->pendingForce_ * dt;
            if (impulse != Vector3{}) world_.AddImpulse(body, impulse);
        }
        rb->pendingImpulse_ = rb->pendingForce_ = {};
    }

    world_.Step(dt);

    for (Rigidbody* rb : bodies_)
        if (rb->collider_) SyncOut(*rb->collider_);

    events_.assign(world_.Events().begin(), world_.Events().end());
    for (const TriggerEvent& e : events_) Deliver(e);
}

Collider* PhysicsSystem::FromUserData(std::uint64_t data, BodyId body) const {
    if (data >= slots_.size()) return nullptr;
    Collider* c = slots_[static_cast<std::size_t>(data)].collider;
    // Slots are reused, so the body must match too; otherwise an event of a removed collider could
    // reach the newcomer in its slot.
    return c && c->body_ == body ? c : nullptr;
}

void PhysicsSystem::Deliver(const TriggerEvent& e) {
    Collider* a = FromUserData(e.userDataA, e.a);
    Collider* b = FromUserData(e.userDataB, e.b);
    // If either collider is gone, neither side hears of the event.
    if (!a || !b) return;
    const bool enter = e.kind == TriggerEvent::Kind::Enter;
    auto send = [&](Collider& self, Collider& other) {
        GameObject& object = self.gameObject();
        // Indexing afresh each time: a handler may add components.
        for (std::size_t i = 0; i < object.components().size(); ++i) {
            // A handler that switched either side off ends the pair: nothing more is said.
            if (!self.live_ || !other.live_ || self.system_ != this || other.system_ != this)
                return;
            Component* comp = object.components()[i].get();
            if (!comp->isActiveAndEnabled()) continue;
            if (enter)
                comp->OnTriggerEnter(other);
            else
                comp->OnTriggerExit(other);
        }
    };
    // If a handler in the first call ends the pair, the second call stops at its first check and
    // sends nothing.
    send(*a, *b);
    send(*b, *a);
}

// ------------------------------------------------------------------ queries

bool PhysicsSystem::Raycast(Vector3 origin, Vector3 direction, float maxDistance, RaycastHit* hit,
                            bool hitTriggers) const {
    RayHit h;
    // A miss leaves hit untouched, and a null hit asks only for yes or no.
    if (!world_.Raycast(origin, direction, maxDistance, &h, hitTriggers)) return false;
    if (hit) {
        hit->collider = FromUserData(h.userData, h.body);
        hit->point = h.point;
        hit->normal = h.normal;
        hit->distance = h.distance;
    }
    return true;
}

Collider* PhysicsSystem::ColliderOf(BodyId body) const {
    return FromUserData(world_.UserData(body), body);
}

std::vector<Collider*> PhysicsSystem::Colliders() const {
    std::vector<Collider*> out;
    for (const Slot& s : slots_)
        if (s.collider && s.collider->live_) out.push_back(s.collider);
    // Slot order stops being creation order once freed slots are reused, so the list is sorted by
    // the bodies' serial numbers.
    std::sort(out.begin(), out.end(), [this](Collider* x, Collider* y) {
        return world_.Serial(x->body_) < world_.Serial(y->body_);
    });
    return out;
}

std::uint64_t PhysicsSystem::WalkableSignature() const {
    return walkableSum_;
}

}  // namespace engine
