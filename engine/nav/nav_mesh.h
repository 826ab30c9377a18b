#pragma once
// The navigation mesh: built with Recast from the level's walkable triangles, with obstacle
// boxes cut out, and queried with Detour.
//
// Walkable geometry is a triangle soup in world space. Triangles whose slope is within
// agentMaxSlope are ground; steeper ones (walls, the sides of boxes) block. Obstacles are boxes
// whose footprint is removed from the ground beneath and around them: the cut reaches from an
// agent's height below the box up to a climbable step below its top, so a box flush with the
// floor (the floor's own collider) cuts nothing, and the cut is widened by the agent radius like
// every other edge.
//
// The build is tiled so that a large level never overflows one tile's vertex limit; tiles are
// tileSize cells wide, built side by side by as many workers as the process may run on (kept
// between builds). Heights are voxelised upward from a grid placed so that a floor at a
// whole multiple of cellHeight ends up at its own height, not a cell above it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <recastnavigation/DetourNavMesh.h>

#include "engine/core/math.h"

class dtNavMeshQuery;
class dtQueryFilter;

namespace engine {

struct NavObstacle {
    Vector3 center{};
    Vector3 halfExtents{0.5f, 0.5f, 0.5f};
    Quaternion rotation{};
};

struct NavGeometry {
    std::vector<Vector3> vertices;
    std::vector<int> indices;  // three a triangle
    std::vector<NavObstacle> obstacles;

    void AddTriangle(Vector3 a, Vector3 b, Vector3 c);
    // A solid box: its six faces, wound so their outside faces out. An upright box (turned
    // about Y only) is also an obstacle, so the ground enclosed by its walls is not walkable;
    // its roof is.
    void AddBox(Vector3 center, Vector3 halfExtents, Quaternion rotation = {});
    // An upward-facing rectangle (a floor), centred, size along X and Z.
    void AddQuad(Vector3 center, float sizeX, float sizeZ);
    void AddObstacle(Vector3 center, Vector3 halfExtents, Quaternion rotation = {});
    // Appends another geometry's triangles and obstacles.
    void Append(const NavGeometry& other);
    std::size_t TriangleCount() const { return indices.size() / 3; }
    bool Empty() const { return indices.empty(); }
};

// How the walkable area of a tile is cut into regions before it becomes polygons: watershed
// gives the tidiest polygons; monotone is much quicker and makes long thin ones, which paths
// through an open level do not mind.
enum class NavPartition { Watershed, Monotone };

struct NavBuildSettings {
    float cellSize = 0.3f;
    float cellHeight = 0.2f;
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    float agentMaxClimb = 0.4f;
    float agentMaxSlope = 45.0f;  // degrees
    float regionMinSize = 8.0f;   // cells, square root of the area
    float regionMergeSize = 20.0f;
    float edgeMaxLength = 12.0f;  // world units
    float edgeMaxError = 1.3f;
    float detailSampleDistance = 6.0f;  // in cells
    float detailSampleMaxError = 1.0f;
    int tileSize = 128;  // cells
    NavPartition partition = NavPartition::Watershed;
    bool operator==(const NavBuildSettings&) const = default;
};

struct NavBuildReport {
    bool ok = false;
    std::string error;  // why nothing was built
    double seconds = 0.0;
    int tiles = 0;
    int polygons = 0;
};

class NavMesh {
  public:
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // Null when there is nothing to walk on or the settings are unusable; `report` says why.
    // The last few meshes built are kept: the same geometry with the same settings (a level
    // played again) gets the same mesh again without building it.
    static std::unique_ptr<NavMesh> Build(const NavGeometry& geometry,
                                          const NavBuildSettings& settings = {},
                                          NavBuildReport* report = nullptr);

    // The point of the mesh nearest to `point` within a box of halfExtents around it.
    bool FindNearest(Vector3 point, Vector3 halfExtents, Vector3* nearest) const;
    // The same, with the polygon it lies on.
    bool FindNearestPoly(Vector3 point, Vector3 halfExtents, dtPolyRef* ref,
                         Vector3* nearest) const;
    // Corner points of the path from one point of the mesh to another, ends included; empty
    // when there is no path. `partial` is set when the path stops short of `to`.
    std::vector<Vector3> FindPath(Vector3 from, Vector3 to, bool* partial = nullptr) const;
    // The same into `corners` (replacing what it held), for callers that keep one list and ask
    // often: once the list has grown, a search allocates nothing.
    void FindPath(Vector3 from, Vector3 to, std::vector<Vector3>& corners,
                  bool* partial = nullptr) const;
    static float PathLength(const std::vector<Vector3>& corners);

    const NavBuildSettings& settings() const { return settings_; }
    int tileCount() const { return tiles_; }
    int polygonCount() const { return polygons_; }
    Vector3 boundsMin() const { return boundsMin_; }
    Vector3 boundsMax() const { return boundsMax_; }

    dtNavMesh& native() const { return *mesh_; }
    const dtNavMeshQuery& query() const { return *query_; }
    const dtQueryFilter& filter() const { return *filter_; }

  private:
    NavMesh();
    dtNavMesh* mesh_ = nullptr;
    dtNavMeshQuery* query_ = nullptr;
    std::unique_ptr<dtQueryFilter> filter_;
    NavBuildSettings settings_;
    int tiles_ = 0;
    int polygons_ = 0;
    Vector3 boundsMin_{}, boundsMax_{};
    // Working lists of path searches, kept between them.
    mutable std::vector<dtPolyRef> scratchPolys_;
    mutable std::vector<float> scratchStraight_;
};

}  // namespace engine
