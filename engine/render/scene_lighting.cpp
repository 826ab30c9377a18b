/*
 * Picks the lighting that applies now. Components list themselves when constructed and drop out
 * when destroyed; the search skips those that are off and compares the rest by how far their
 * objects sit below the root.
 */
#include "engine/render/scene_lighting.h"

#include <algorithm>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/scene/field_traits.h"

namespace engine {

namespace {

std::vector<SceneLighting*>& LiveLightings() {
    static std::vector<SceneLighting*> lightings;
    return lightings;
}

// Counts the parents above the object: 0 for a root, 1 for its child.
int Depth(const GameObject& object) {
    int depth = 0;
    for (const Transform* t = object.transform().parent(); t; t = t->parent()) ++depth;
    return depth;
}

}  // namespace

SceneLighting::SceneLighting() {
    LiveLightings().push_back(this);
}

SceneLighting::~SceneLighting() {
    auto& all = LiveLightings();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

const SceneLighting* SceneLighting::Active() {
    const SceneLighting* best = nullptr;
    // Below any real depth, so a lighting on a root object can still be chosen.
    int bestDepth = -1;
    for (const SceneLighting* l : LiveLightings()) {
        // The list also holds components not yet attached, so this test must come before the
        // object is used.
        if (!l->attached() || !l->enabled()) continue;
        const GameObject& o = l->gameObject();
        if (o.IsDestroying() || o.IsConstructing() || !o.activeInHierarchy()) continue;
        const int depth = Depth(o);
        // Equal depths go to the later entry: of depths 0, 2 and 2 the third wins.
        if (depth >= bestDepth) {
            best = l;
            bestDepth = depth;
        }
    }
    return best;
}

// ---------------------------------------------------------------- field table

TRIFORM_DEFINE_TYPE(SceneLighting, t) {
    TRIFORM_FIELDS(t, SceneLighting, sunDirection, sunColor, ambient, skyTop, horizon, fogColor,
                   fogStart, fogEnd, shadows, shadowStrength);
    t.Help("sunDirection", "toward the sun, from the ground")
        .Help("ambient", "the light in the shade and on faces turned away from the sun")
        .Help("skyTop", "the sky straight up")
        .Help("horizon", "the sky at the horizon")
        .Help("fogColor", "what far things fade into")
        .Help("fogStart", "metres from the camera where the fog begins")
        .Help("fogEnd", "metres from the camera where the fog hides everything")
        .Help("shadows", "the sun casts shadows")
        .Help("shadowStrength", "1: the shade gets the ambient light alone; 0: no shade");
}

}  // namespace engine
