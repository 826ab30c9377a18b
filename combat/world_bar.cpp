/*
 * Hangs a UI frame over a world object by projecting a point above it onto the screen by hand.
 * Start records the marked agent's health as the full amount, and LateUpdate divides the current
 * health by it to fill the bar. LateUpdate then hides or moves the first child.
 */
#include "combat/world_bar.h"

#include <cmath>

#include "engine/packages/enemy_ai/enemy_agent.h"
#include "engine/render/render.h"
#include "engine/scene/field_traits.h"
#include "engine/ui/ui.h"

namespace game {

namespace {
constexpr float kHalfScreen = 360.0f;  // the UI is laid out 720 units high
// The near limit keeps the divisions by depth in LateUpdate away from zero and negative values.
constexpr float kNearest = 0.5f;
}  // namespace

engine::GameObject* WorldBar::Marked() const {
    if (engine::GameObject* a = anchor.Get()) return a;
    return transform().parent() ? &transform().parent()->gameObject() : nullptr;
}

void WorldBar::Start() {
    engine::GameObject* marked = Marked();
    // Without an agent, fullHealth_ stays 0 and LateUpdate leaves the fill image alone.
    if (auto* agent = marked ? marked->GetComponent<engine::EnemyAgent>() : nullptr)
        fullHealth_ = agent->health;
}

void WorldBar::LateUpdate() {
    engine::GameObject* marked = Marked();
    if (engine::Image* bar = fill.Get(); bar && marked && fullHealth_ > 0.0f)
        if (auto* agent = marked->GetComponent<engine::EnemyAgent>())
            bar->SetFillAmount(agent->health / fullHealth_);
    engine::Transform* frame = transform().GetChild(0);
    if (!frame) return;
    engine::Camera* camera = engine::Camera::Showing();
    bool show = marked && camera;
    engine::Vector3 local{};
    if (show) {
        const engine::Transform& eye = camera->transform();
        // Undoing the camera's rotation gives a point whose z is the depth along the view.
        local = eye.rotation().Inverse() * (marked->transform().position() + lift - eye.position());
        show = local.z > kNearest && local.z < maxDistance;
    }
    if (frame->gameObject().activeSelf() != show) frame->gameObject().SetActive(show);
    if (!show) return;
    auto* rect = frame->gameObject().GetComponent<engine::RectTransform>();
    if (!rect) return;
    // With a 60 degree field of view this is 360 / 0.577, about 624, so a point 10 ahead and 1 to
    // the right lands about 62 units right of centre.
    const float focal = kHalfScreen / std::tan(camera->fieldOfView * 0.5f * engine::kDeg2Rad);
    rect->anchoredPosition = {local.x / local.z * focal, local.y / local.z * focal};
}

TRIFORM_DEFINE_TYPE(WorldBar, t) {
    TRIFORM_FIELDS(t, WorldBar, anchor).Help("what the bar hangs over; none: the parent object");
    TRIFORM_FIELDS(t, WorldBar, lift).Help("how far above the anchor, in world units");
    TRIFORM_FIELDS(t, WorldBar, maxDistance).Help("hidden beyond this distance from the camera");
    TRIFORM_FIELDS(t, WorldBar, fill).Help("image that follows an enemy agent's health");
}

}  // namespace game
