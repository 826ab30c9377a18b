// The record of which trigger pairs overlap: the pairs seen touching after the last step, held
// sorted, and the Enter and Exit events that the difference from the step before gives.

#include "engine/physics/physics_world.h"

#include <algorithm>

#include "engine/physics/physics_world_detail.h"

namespace engine {

void PhysicsWorld::DropOverlaps(Body& b) {
    // Its recorded pairs go stale at once; they are dropped before the next step looks at them.
    if (++b.removals == 0) b.removals = 1;
    overlapsMayBeStale_ = true;
}

bool PhysicsWorld::IsStaleOverlap(const Pair& p) const {
    const Body* a = Find(p.a);
    const Body* b = Find(p.b);
    return !a || !b || a->removals != p.removalsA || b->removals != p.removalsB;
}

void PhysicsWorld::DropStaleOverlaps() {
    if (!overlapsMayBeStale_) return;
    std::erase_if(overlaps_, [this](const Pair& p) { return IsStaleOverlap(p); });
    overlapsMayBeStale_ = false;
}

std::size_t PhysicsWorld::OverlapCount() const {
    if (!overlapsMayBeStale_) return overlaps_.size();
    return static_cast<std::size_t>(std::count_if(
        overlaps_.begin(), overlaps_.end(), [this](const Pair& p) { return !IsStaleOverlap(p); }));
}

void PhysicsWorld::UpdateOverlaps() {
    // Collect the pairs that touch and involve a trigger. A manifold may hold points that are
    // near but apart; only a point at or below zero distance counts.
    scratch_.clear();
    btCollisionDispatcher& dispatcher = impl_->dispatcher;
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        if (o0->hasContactResponse() && o1->hasContactResponse()) continue;
        bool touching = false;
        for (int j = 0; j < m->getNumContacts() && !touching; ++j)
            touching = m->getContactPoint(j).getDistance() <= 0;
        if (!touching) continue;
        const Body* b0 = static_cast<const Body*>(o0->getUserPointer());
        const Body* b1 = static_cast<const Body*>(o1->getUserPointer());
        if (!b0 || !b1) continue;
        if (b0->serial > b1->serial) std::swap(b0, b1);
        scratch_.push_back({b0->serial, b1->serial, b0->id, b1->id, b0->removals, b1->removals});
    }
    std::sort(scratch_.begin(), scratch_.end());
    scratch_.erase(std::unique(scratch_.begin(), scratch_.end()), scratch_.end());

    auto event = [this](TriggerEvent::Kind kind, const Pair& p) {
        const Body* a = Find(p.a);
        const Body* b = Find(p.b);
        events_.push_back({kind, p.a, p.b, a ? a->userData : 0, b ? b->userData : 0});
    };
    // Exits, then enters; both walks go in pair order.
    std::size_t i = 0, j = 0;
    while (i < overlaps_.size()) {
        if (j < scratch_.size() && scratch_[j] < overlaps_[i]) {
            ++j;
        } else if (j < scratch_.size() && scratch_[j] == overlaps_[i]) {
            ++i, ++j;
        } else {
            event(TriggerEvent::Kind::Exit, overlaps_[i++]);
        }
    }
    i = 0, j = 0;
    while (j < scratch_.size()) {
        if (i < overlaps_.size() && overlaps_[i] < scratch_[j]) {
            ++i;
        } else if (i < overlaps_.size() && overlaps_[i] == scratch_[j]) {
            ++i, ++j;
        } else {
            event(TriggerEvent::Kind::Enter, scratch_[j++]);
        }
    }
    overlaps_.swap(scratch_);
}

}  // namespace engine
