#pragma once
// The ground of a place: a height field, flat where the game is played and rising beyond it,
// first in a bank along the rim of the flat area, then in hills that grow toward the outer
// edge, shaped by a seeded noise so that each place has hills of its own. The flat area is at
// the object's height; the object's rotation and scale are not used (the ground lies level).
//
// Only the front end draws it; nothing walks on its slopes. A scene gives the flat area's own
// colliders (the floor and whatever keeps the players off the banks).

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/render.h"

namespace engine {

class Terrain : public Component {
    TRIFORM_COMPONENT(Terrain)
    Vector2 size{360, 360};   // extents along x and z, centred on the object
    Vector2 flat{180, 180};   // the flat area, centred on the object
    float cell = 6.0f;        // metres between height samples
    float bank = 2.5f;        // height of the bank at the rim of the flat area
    float bankWidth = 8.0f;   // how far out the bank rises
    float hills = 18.0f;      // the hills' greatest height, toward the outer edge
    float hillScale = 40.0f;  // metres across a hill
    int seed = 1;
    std::shared_ptr<Material> material;          // the flat ground; its texture covers all of it
    Color hillColor{0.42f, 0.40f, 0.32f, 1.0f};  // what the slopes fade to as they rise

    void Awake() override;

    // The ground's height at a point of the world, relative to the object's.
    float HeightAt(float worldX, float worldZ) const;
    // How far up the slopes a point is: 0 on the flat area, 1 at the hills' greatest height.
    float Rise(float worldX, float worldZ) const;
    // Patches of lighter and darker ground, about `cell` x 3 across, in 0..1 (steady for a
    // seed and place).
    float Patch(float worldX, float worldZ) const;
    // The ground's triangles in world space, three corners each, their outsides facing up
    // (as seen from above, corners turn clockwise in the engine's left-handed space).
    void Triangles(std::vector<Vector3>& out) const;
    // Whether the fields describe a ground that can be built (logged once where not).
    bool Valid() const;

  private:
    mutable bool warned_ = false;
};

}  // namespace engine
