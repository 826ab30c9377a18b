#pragma once
// The minimap: a map that follows one object, its target, and shows the markers around it.
//
// Minimap sits on the map's object; MinimapMarker on every object that should show on a map.
// The simulation draws nothing: a front end reads Minimap::State() each frame and draws that.
// Markers show while they are enabled on an active object and have not been removed; a marker
// on the target itself is listed too (flagged isTarget), so the front end may draw the
// player's own arrow from it.
//
// Map coordinates: the target is at (0, 0); one unit is `range` world units on the ground plane
// (X and Z; height is ignored). With rotateWithTarget, +y is where the target faces and +x is
// its right; without it +y is world +Z and +x world +X. Markers farther than `range` are listed
// with inRange false (a front end clamps them to the rim or leaves them out).
//
// MinimapMarker::DestroyMarker(immediate): with immediate, the marker leaves every map at once
// (the very next State() no longer lists it) and the component goes at the end of the frame.
// Otherwise it fades out over fadeTime seconds of game time first. The marked object itself
// stays either way.

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {

struct MinimapBlip {
    std::string name;              // the marked object's name
    Vector3 world{};               // the marked object's position
    Vector2 map{};                 // see the map coordinates above
    Color color = Color::White();  // alpha already includes any fade
    float size = 1.0f;
    bool inRange = true;
    bool isTarget = false;
};

struct MinimapState {
    bool hasTarget = false;
    Vector3 center{};      // the target's position; the map's own object's without a target
    float heading = 0.0f;  // the target's facing in degrees, 0..360: 0 is +Z, 90 is +X
    float range = 0.0f;
    std::vector<MinimapBlip> markers;  // in the order the markers were made
};

class Minimap : public Component {
    TRIFORM_COMPONENT(Minimap)
    float range = 50.0f;  // world units from the centre to the rim
    bool rotateWithTarget = true;

    // nullptr: follow nothing. A destroyed target reads as none.
    void SetTarget(GameObject* object) { target_ = object; }
    GameObject* target() const { return target_.Get(); }

    MinimapState State() const;

  private:
    Ref<GameObject> target_;
};

class MinimapMarker : public Component {
    TRIFORM_COMPONENT(MinimapMarker)
    Color color = Color::White();
    float size = 1.0f;
    float fadeTime = 0.5f;  // seconds a removal takes unless it is immediate

    void Update() override;
    void DestroyMarker(bool immediate = false);

    // False once removed, or while fading, on a switched-off object or a disabled marker.
    bool visible() const;
    bool removing() const { return removing_; }
    // 1 normally, falling to 0 while the marker fades out.
    float fade() const;

  private:
    bool removing_ = false;
    bool gone_ = false;  // off every map; the component is on its way out
    float fadeLeft_ = 0.0f;
};

void RegisterMinimapTypes();

}  // namespace engine
