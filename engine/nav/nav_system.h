#pragma once
// The engine's nav system: builds the scene's nav mesh and walks its agents.
//
// The mesh is built at the first physics step of a scene (after the start step, so objects a
// controller switches off in Start are left out), and again at the next step whenever walkable
// geometry comes or goes: a collider marked walkable, or an object with NavWalkable. Ground is
// taken from those; every other solid collider of level geometry (no Rigidbody, CharacterMover
// or NavMeshAgent on it or above it, not a trigger, not on a walkable object) is cut out as an
// obstacle, as it stands at build time. A scene whose agents find no walkable geometry logs one
// warning and its agents stand still.
//
// Each physics step, before physics: agents take up their fields and any move of their objects
// by hand, the crowd moves, and agents write their positions (and, with updateRotation, their
// heading) to their objects. Nothing happens while the time scale is 0.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/nav/nav_crowd.h"
#include "engine/nav/nav_mesh.h"

namespace engine {

class NavMeshAgent;
class NavWalkable;

class NavSystem : public EngineSystem {
  public:
    NavSystem();
    ~NavSystem() override;

    SystemOrder Order() const override { return SystemOrder::Navigation; }
    void FixedStep(float dt) override;

    static NavSystem& Get();
    static NavSystem* Find();

    // The mesh, or nullptr before the first build or when there is nothing to walk on.
    const NavMesh* mesh() const { return mesh_.get(); }
    NavCrowd* crowd() { return crowd_.get(); }
    const NavBuildReport& lastBuild() const { return report_; }
    // How many times the mesh has been built (a level's ground coming in or changing).
    std::uint64_t buildCount() const { return builds_; }
    NavBuildSettings& buildSettings() { return settings_; }
    // What the next build uses: buildSettings(), with the scene's NavMeshSettings in place of
    // them where it has one.
    NavBuildSettings EffectiveSettings() const;
    // Builds now from what is enabled; the system does this by itself when needed.
    void Rebuild();
    // What the mesh is built from, as it stands.
    NavGeometry GatherGeometry() const;

    // Component side.
    void Enable(NavMeshAgent& agent);
    void Disable(NavMeshAgent& agent);
    void Enable(NavWalkable& walkable);
    void Disable(NavWalkable& walkable);
    bool SetDestination(NavMeshAgent& agent, Vector3 target);
    bool Warp(NavMeshAgent& agent, Vector3 position);

  private:
    std::uint64_t GeometrySignature() const;
    void Place(NavMeshAgent& agent);
    void Prepare(NavMeshAgent& agent);
    void Write(NavMeshAgent& agent, float dt);
    void FetchAhead(std::size_t i) const;
    static void FetchFields(const NavMeshAgent& agent);
    void Grow();
    void WarnNoMesh();

    NavBuildSettings settings_;
    NavBuildReport report_;
    std::unique_ptr<NavMesh> mesh_;
    std::unique_ptr<NavCrowd> crowd_;
    std::vector<NavMeshAgent*> agents_;
    std::vector<NavWalkable*> walkables_;
    std::uint64_t builtSignature_ = 0;
    int builtScene_ = 0;
    bool everBuilt_ = false;
    int warnedScene_ = 0;
    bool warned_ = false;
    std::uint64_t nextWalkableSerial_ = 1;
    std::uint64_t builds_ = 0;
};

// Lists the nav component classes with the type registry.
void RegisterNavTypes();

}  // namespace engine
