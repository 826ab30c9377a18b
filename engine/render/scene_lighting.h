#pragma once
// How a place is lit: the sun (where it stands and its colour), the light that reaches every
// surface, the sky's colours and the fog. Scenes put one on their root or on each level
// object; the front end takes the one that is on now, and its defaults without any.

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class SceneLighting : public Component {
    TRIFORM_COMPONENT(SceneLighting)
    // Toward the sun, from the ground (need not be of unit length).
    Vector3 sunDirection{-0.55f, 1.0f, 0.3f};
    Color sunColor{1.0f, 0.96f, 0.88f, 1.0f};
    Color ambient{0.42f, 0.45f, 0.50f, 1.0f};  // what shade and faces away from the sun get
    Color skyTop{0.30f, 0.50f, 0.80f, 1.0f};
    Color horizon{0.72f, 0.80f, 0.88f, 1.0f};
    Color fogColor{0.72f, 0.80f, 0.88f, 1.0f};
    float fogStart = 70.0f;  // metres from the camera
    float fogEnd = 380.0f;
    bool shadows = true;
    float shadowStrength = 0.75f;  // 1: shade gets the ambient light alone; 0: no shade

    SceneLighting();
    ~SceneLighting() override;

    // The lighting on now: enabled, on an active object that is not going away. Of several,
    // the one deepest in the hierarchy wins (a level's own over its scene root's), then the
    // latest made. nullptr when none is on.
    static const SceneLighting* Active();
};

}  // namespace engine
