/*
 * Builds a fresh snapshot of the map on each call: centre and heading come from the followed
 * object, or the centre from the map's own object when there is none, and visible markers become
 * blips in map coordinates. A marker's removal runs on two flags and a timer. DestroyMarker sets
 * them, Update counts the timer down, and State sees the result through visible() and fade().
 */
#include "engine/packages/minimap/minimap.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/scene/field_traits.h"

namespace engine {
MinimapState Minimap::State() const {
    MinimapState s;
    s.range = range;
    GameObject* followed = target_.Get();
    // An object on its way out counts as no target, so the centre falls back to the map's own
    // position.
    if (followed && followed->IsDestroying()) followed = nullptr;
    s.hasTarget = followed != nullptr;
    s.center = followed ? followed->transform().position() : transform().position();
    if (followed) {
        const Vector3 f = followed->transform().forward();
        // A target looking almost straight up or down has no usable ground direction; its heading
        // stays 0.
        if (f.x * f.x + f.z * f.z > 1e-12f) {
            float h = std::atan2(f.x, f.z) * kRad2Deg;
            // atan2 gives -180..180, so facing -X (-90) becomes 270. A tiny negative angle can
            // round to exactly 360 here, which the next line folds to 0.
            if (h < 0.0f) h += 360.0f;
            s.heading = h >= 360.0f ? 0.0f : h;
        }
    }

    const float turn = rotateWithTarget ? s.heading * kDeg2Rad : 0.0f;
    const float sinH = std::sin(turn), cosH = std::cos(turn);
    const float scale = range > 0.0f ? 1.0f / range : 1.0f;

    for (MinimapMarker* m : Engine::Get().FindObjectsOfType<MinimapMarker>()) {
        if (!m->visible()) continue;
        MinimapBlip b;
        b.name = m->gameObject().name();
        b.world = m->transform().position();
        // Example: heading 90, range 50, marker 10 units toward +X. sinH is 1 and cosH 0, so map
        // is (0, 0.2), straight ahead.
        const float dx = b.world.x - s.center.x;
        const float dz = b.world.z - s.center.z;
        // Facing (sinH, cosH) on the ground is up; its right, (cosH, -sinH), is right.
        b.map = Vector2{dx * cosH - dz * sinH, dx * sinH + dz * cosH} * scale;
        b.inRange = range > 0.0f && b.map.Length() <= 1.0f;
        b.color = m->color;
        b.color.a *= m->fade();
        b.size = m->size;
        b.isTarget = followed == &m->gameObject();
        s.markers.push_back(std::move(b));
    }
    return s;
}

void MinimapMarker::Update() {
    if (!removing_ || gone_) return;
    fadeLeft_ -= Time::deltaTime();
    if (fadeLeft_ <= 0.0f) DestroyMarker(true);
}

void MinimapMarker::DestroyMarker(bool immediate) {
    if (gone_) return;
    // Tested before removing_, so an immediate request cuts a running fade short. The negated
    // comparison also sends a NaN fadeTime this way.
    if (immediate || !(fadeTime > 0.0f)) {
        removing_ = true;
        gone_ = true;
        GameObject::Destroy(this);
        return;
    }
    if (removing_) return;  // already fading; a second request does not restart it
    removing_ = true;
    fadeLeft_ = fadeTime;
}

bool MinimapMarker::visible() const {
    return !gone_ && isActiveAndEnabled() && !gameObject().IsDestroying();
}

float MinimapMarker::fade() const {
    if (gone_) return 0.0f;
    if (!removing_) return 1.0f;
    const float f = fadeLeft_ / fadeTime;
    return f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
}

// ---------------------------------------------------------------- field tables

TRIFORM_DEFINE_TYPE(Minimap, t) {
    t.Field("target", &Minimap::target_).Help("the object at the centre of the map");
    TRIFORM_FIELDS(t, Minimap, range, rotateWithTarget);
    t.Help("range", "world units from the centre to the rim");
}

TRIFORM_DEFINE_TYPE(MinimapMarker, t) {
    TRIFORM_FIELDS(t, MinimapMarker, color, size, fadeTime)
        .Help("seconds a removal takes unless it is immediate")
        .Method("DestroyMarker", &MinimapMarker::DestroyMarker);
}

}  // namespace engine
