#include "engine/physics/capsule_mover.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace engine {

namespace {

constexpr float kTiny = 1e-6f;

bool FiniteVector(Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool Sane(const CapsuleMoverSettings& s) {
    return std::isfinite(s.radius) && s.radius > 0 && std::isfinite(s.height) && s.height > 0 &&
           FiniteVector(s.center) && std::isfinite(s.stepOffset) && s.stepOffset >= 0 &&
           std::isfinite(s.slopeLimit) && s.slopeLimit >= 0 && s.slopeLimit <= 90 &&
           std::isfinite(s.skinWidth) && s.skinWidth >= 0 && std::isfinite(s.groundSnap) &&
           s.groundSnap >= 0;
}

ShapeDesc BodyShape(const CapsuleMoverSettings& s) {
    return ShapeDesc::Capsule(s.radius, std::max(s.height, 2 * s.radius), 1, s.center);
}

// Contact lists of movers gone, kept for the next ones: a character switched on mid-level
// then finds one with room. The first mover brings room for a few more. Never destroyed, as a
// mover may outlive other statics; one thread only.
constexpr std::size_t kContactRoom = 16;
constexpr std::size_t kSpareLists = 8;
std::vector<std::vector<Penetration>>& SpareContacts() {
    static auto* spare = [] {
        auto* lists = new std::vector<std::vector<Penetration>>(kSpareLists);
        for (auto& l : *lists) l.reserve(kContactRoom);
        lists->reserve(4 * kSpareLists);
        return lists;
    }();
    return *spare;
}

}  // namespace

CapsuleMover::CapsuleMover(PhysicsWorld& world, const CapsuleMoverSettings& settings,
                           Vector3 position, std::uint64_t userData)
    : world_(world),
      settings_(Sane(settings) ? settings : CapsuleMoverSettings{}),
      position_(position) {
    // A character wedged in a corner touches a handful of things; room for them from the start.
    auto& spare = SpareContacts();
    if (!spare.empty()) {
        contacts_ = std::move(spare.back());
        spare.pop_back();
    }
    contacts_.reserve(kContactRoom);
    BodyDesc desc;
    desc.shape = BodyShape(settings_);
    desc.type = BodyType::Kinematic;
    desc.position = position;
    desc.userData = userData;
    body_ = world_.CreateBody(desc);
}

CapsuleMover::~CapsuleMover() {
    world_.DestroyBody(body_);
    auto& spare = SpareContacts();
    if (spare.size() < spare.capacity()) {
        contacts_.clear();
        spare.push_back(std::move(contacts_));
    }
}

bool CapsuleMover::SetSettings(const CapsuleMoverSettings& settings) {
    bool ok = Sane(settings);
    settings_ = ok ? settings : CapsuleMoverSettings{};
    world_.SetShape(body_, BodyShape(settings_));
    return ok;
}

void CapsuleMover::SetEnabled(bool enabled) {
    world_.SetEnabled(body_, enabled);
}

void CapsuleMover::SetPosition(Vector3 position) {
    if (!FiniteVector(position)) return;
    position_ = position;
    grounded_ = false;
    verticalSpeed_ = 0;
    world_.SetPose(body_, position_, Quaternion{});
}

bool CapsuleMover::Walkable(Vector3 normal) const {
    return normal.y >= std::cos(settings_.slopeLimit * kDeg2Rad) - 1e-4f;
}

bool CapsuleMover::SweepTo(Vector3& center, Vector3 delta, SweepHit* hit, float* done) const {
    if (done) *done = 1.0f;
    float length = delta.Magnitude();
    if (length < kTiny) return false;
    SweepHit h;
    float height = std::max(settings_.height, 2 * settings_.radius);
    if (!world_.SweepCapsule(settings_.radius, height, center, center + delta, body_, &h)) {
        center += delta;
        return false;
    }
    float travel = std::max(0.0f, h.fraction * length - settings_.skinWidth);
    center += delta * (travel / length);
    if (done) *done = travel / length;
    if (hit) *hit = h;
    return true;
}

void CapsuleMover::Depenetrate(Vector3& center) {
    float height = std::max(settings_.height, 2 * settings_.radius);
    for (int i = 0; i < 4; ++i) {
        contacts_.clear();
        world_.CapsulePenetrations(settings_.radius, height, center, body_, contacts_);
        if (contacts_.empty()) return;
        auto deepest = std::max_element(
            contacts_.begin(), contacts_.end(),
            [](const Penetration& a, const Penetration& b) { return a.depth < b.depth; });
        center += deepest->normal * (deepest->depth + settings_.skinWidth * 0.5f);
    }
}

// Standing on the rim of a step or a ledge, the capsule touches a corner and the contact normal
// leans far over. What counts is the surface just past that corner.
bool CapsuleMover::OnEdgeOfGround(const SweepHit& hit, Vector3 center) const {
    Vector3 out{hit.point.x - center.x, 0, hit.point.z - center.z};
    out = out.Normalized();
    if (out == Vector3{}) return false;
    if (hit.point.y > center.y - settings_.radius * 0.1f) return false;  // not under us
    RayHit ray;
    Vector3 from = hit.point + out * 0.02f + Vector3{0, 0.05f, 0};
    if (!world_.Raycast(from, {0, -1, 0}, 0.1f, &ray, false, body_)) return false;
    return Walkable(ray.normal);
}

unsigned CapsuleMover::Move(Vector3 motion) {
    lastDisplacement_ = {};
    if (!FiniteVector(motion) || !world_.InSimulation(body_)) return kMoveNone;
    unsigned flags = kMoveNone;
    const Vector3 start = Center();
    Vector3 c = start;
    Depenetrate(c);

    const bool wasGrounded = grounded_;
    const Vector3 horizontal{motion.x, 0, motion.z};
    const bool walking = horizontal.SqrMagnitude() > kTiny * kTiny;
    const float up = std::max(motion.y, 0.0f);
    const float down = std::max(-motion.y, 0.0f);

    // Rise: what was asked for, plus the step offset when walking on the ground so that a low
    // step is cleared by the sideways part. The lift is given back on the way down.
    const float lift = wasGrounded && walking ? settings_.stepOffset : 0.0f;
    float lifted = 0;
    if (up + lift > 0) {
        const float y0 = c.y;
        SweepHit hit;
        if (SweepTo(c, {0, up + lift, 0}, &hit) && c.y - y0 < up) flags |= kMoveAbove;
        lifted = std::max(0.0f, c.y - y0 - up);
    }

    // Sideways, sliding along what is hit. A surface too steep to stand on is a wall: slide
    // along it horizontally instead of riding up it.
    if (walking) {
        const float cosLimit = std::cos(settings_.slopeLimit * kDeg2Rad);
        Vector3 remaining = horizontal;
        for (int i = 0; i < 4 && remaining.SqrMagnitude() > kTiny * kTiny; ++i) {
            SweepHit hit;
            float done = 1.0f;
            if (!SweepTo(c, remaining, &hit, &done)) break;
            Vector3 n = hit.normal;
            Vector3 left = remaining * (1.0f - done);
            bool steep = n.y < cosLimit - 1e-4f;
            if (steep) {
                flags |= kMoveSides;
                n.y = 0;
                n = n.Normalized();
                if (n == Vector3{}) break;
            }
            left -= n * Vector3::Dot(left, n);
            if (steep) left.y = 0;
            // Never back away from where we were asked to go: corners would jitter.
            if (Vector3::Dot(left, horizontal) <= 0) break;
            remaining = left;
        }
    }

    // Down: give back the lift and go down as asked, sliding off anything too steep to stand
    // on. Ground is only what lies within a step of where the feet started.
    const float halfHeight = std::max(settings_.height, 2 * settings_.radius) * 0.5f;
    const float highestStep =
        start.y - halfHeight + up + settings_.stepOffset + settings_.skinWidth;
    auto standable = [&](const SweepHit& h, Vector3 at) {
        return h.point.y <= highestStep && (Walkable(h.normal) || OnEdgeOfGround(h, at));
    };
    grounded_ = false;
    SweepHit hit;
    Vector3 rest{0, -(lifted + down), 0};
    for (int i = 0; i < 3 && rest.SqrMagnitude() > kTiny * kTiny; ++i) {
        float done = 1.0f;
        if (!SweepTo(c, rest, &hit, &done)) break;
        flags |= kMoveBelow;
        if (standable(hit, c)) {
            grounded_ = true;
            groundNormal_ = hit.normal;
            break;
        }
        rest = rest * (1.0f - done);
        rest -= hit.normal * Vector3::Dot(rest, hit.normal);
        if (rest.y >= 0) break;
    }
    // Stay on the ground: when we stood and are not going up, look a little further down.
    if (!grounded_) {
        const float snap =
            (wasGrounded && up <= 0 ? settings_.groundSnap : 0.0f) + 2 * settings_.skinWidth;
        Vector3 probe = c;
        if (SweepTo(probe, {0, -snap, 0}, &hit) && standable(hit, probe)) {
            c = probe;
            grounded_ = true;
            groundNormal_ = hit.normal;
            flags |= kMoveBelow;
        }
    }
    if (!grounded_) groundNormal_ = {0, 1, 0};

    position_ = c - settings_.center;
    lastDisplacement_ = c - start;
    world_.SetPose(body_, position_, Quaternion{});
    return flags;
}

unsigned CapsuleMover::Simulate(Vector3 walkVelocity, float dt) {
    if (!(dt > 0) || !FiniteVector(walkVelocity)) return kMoveNone;
    verticalSpeed_ += world_.Gravity().y * dt;
    Vector3 motion{walkVelocity.x * dt, verticalSpeed_ * dt, walkVelocity.z * dt};
    unsigned flags = Move(motion);
    if (grounded_ && verticalSpeed_ < 0) verticalSpeed_ = 0;
    if ((flags & kMoveAbove) && verticalSpeed_ > 0) verticalSpeed_ = 0;
    return flags;
}

bool CapsuleMover::Jump(float speed) {
    if (!grounded_ || !(speed > 0) || !std::isfinite(speed)) return false;
    verticalSpeed_ = speed;
    grounded_ = false;
    return true;
}

}  // namespace engine
