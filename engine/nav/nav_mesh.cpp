/*
 * Turns triangles and obstacle boxes into a tiled Detour nav mesh and answers nearest-point and
 * path queries on it. Build checks its input, then looks for an identical earlier build in a small
 * process-wide cache; failing that it lays a tile grid over the level, sorts the triangles by
 * tile, lets pool threads run Recast on the tiles, and adds the results in tile order. Tile data
 * changes hands on the way: a Tile holds it until the mesh accepts it, and the cache keeps copies
 * of its own. Searches write to scratch lists held by the mesh, so two on one mesh must not
 * overlap.
 */
#include "engine/nav/nav_mesh.h"

#include <recastnavigation/DetourCommon.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/Recast.h>

#include <sched.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

namespace engine {

namespace {

// Set on walkable polygons by TileData and required by the filter in the NavMesh constructor; the
// two have to agree, or queries find nothing.
constexpr unsigned short kWalkFlag = 1;
// Caps both the polygons of a path's corridor and the corners returned for it.
constexpr int kMaxPathPolys = 512;
// The smallest detail sample distance, in cells, that Recast can sample with.
constexpr float kMinDetailSampleDistance = 0.9f;

bool Finite(Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Recast's objects have to go back through their own free functions. With these deleters an early
// return halfway through a tile releases whatever was allocated so far.
struct HeightfieldDeleter {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactDeleter {
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct ContourDeleter {
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct PolyMeshDeleter {
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct DetailDeleter {
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};

// The footprint of an obstacle box on the ground plane: the convex hull of its corners in X/Z.
struct Footprint {
    // Packed x, y, z for rcMarkConvexPolyArea. Eight box corners can give at most eight hull
    // points.
    std::array<float, 8 * 3> verts{};
    int count = 0;
    float minY = 0, maxY = 0;
    float minX = 0, maxX = 0, minZ = 0, maxZ = 0;
};

// Takes the height range and flat bounds from all eight corners, then builds the hull from the
// corners that differ in X/Z. A box that projects to fewer than three distinct points returns with
// count 0, and Gather drops it.
Footprint MakeFootprint(const NavObstacle& o) {
    std::array<Vector3, 8> corners;
    for (int i = 0; i < 8; ++i) {
        // The bits of i pick the sign on each axis: i = 5 (binary 101) is +x, -y, +z.
        Vector3 local{(i & 1) ? o.halfExtents.x : -o.halfExtents.x,
                      (i & 2) ? o.halfExtents.y : -o.halfExtents.y,
                      (i & 4) ? o.halfExtents.z : -o.halfExtents.z};
        corners[i] = o.center + o.rotation.Normalized() * local;
    }
    Footprint f;
    f.minY = f.maxY = corners[0].y;
    f.minX = f.maxX = corners[0].x;
    f.minZ = f.maxZ = corners[0].z;
    for (const Vector3& c : corners) {
        f.minY = std::min(f.minY, c.y), f.maxY = std::max(f.maxY, c.y);
        f.minX = std::min(f.minX, c.x), f.maxX = std::max(f.maxX, c.x);
        f.minZ = std::min(f.minZ, c.z), f.maxZ = std::max(f.maxZ, c.z);
    }
    // Monotone chain over (x, z). An upright box has each footprint corner twice.
    std::sort(corners.begin(), corners.end(), [](const Vector3& a, const Vector3& b) {
        return a.x != b.x ? a.x < b.x : a.z < b.z;
    });
    // Sorting has put corners with equal X/Z next to each other, which std::unique needs; an
    // upright box goes from eight corners to four.
    const int n = static_cast<int>(std::unique(corners.begin(), corners.end(),
                                               [](const Vector3& a, const Vector3& b) {
                                                   return std::fabs(a.x - b.x) < 1e-5f &&
                                                          std::fabs(a.z - b.z) < 1e-5f;
                                               }) -
                                   corners.begin());
    // Positive when o2, a, b turn left in the (x, z) plane. Popping on zero as well drops points
    // that lie on a straight edge.
    auto cross = [](const Vector3& o2, const Vector3& a, const Vector3& b) {
        return (a.x - o2.x) * (b.z - o2.z) - (a.z - o2.z) * (b.x - o2.x);
    };
    std::array<Vector3, 16> hull;
    int k = 0;
    if (n < 3) return f;
    for (int i = 0; i < n; ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], corners[i]) <= 0) --k;
        hull[k++] = corners[i];
    }
    // The second pass walks back over the sorted points for the other side; `lower` keeps it from
    // popping the finished first side.
    for (int i = n - 2, lower = k + 1; i >= 0; --i) {
        while (k >= lower && cross(hull[k - 2], hull[k - 1], corners[i]) <= 0) --k;
        hull[k++] = corners[i];
    }
    // The walk back ends on the starting point, so the last entry repeats the first and is left
    // out. For an upright square k ends at 5 and count is 4.
    f.count = std::min(k - 1, 8);
    for (int i = 0; i < f.count; ++i) {
        f.verts[i * 3 + 0] = hull[i].x;
        f.verts[i * 3 + 1] = hull[i].y;
        f.verts[i * 3 + 2] = hull[i].z;
    }
    return f;
}

// Why settings cannot build a mesh, or null.
const char* SettingsProblem(const NavBuildSettings& s) {
    // The isfinite tests turn away NaN and infinity before Configure converts quotients of these
    // values to int.
    auto pos = [](float v) { return std::isfinite(v) && v > 0; };
    auto nonneg = [](float v) { return std::isfinite(v) && v >= 0; };
    if (!(pos(s.cellSize) && pos(s.cellHeight) && pos(s.agentHeight) && nonneg(s.agentRadius) &&
          nonneg(s.agentMaxClimb) && nonneg(s.agentMaxSlope) && s.agentMaxSlope < 90 &&
          nonneg(s.regionMinSize) && nonneg(s.regionMergeSize) && nonneg(s.edgeMaxLength) &&
          nonneg(s.edgeMaxError) && nonneg(s.detailSampleDistance) &&
          nonneg(s.detailSampleMaxError) && s.tileSize >= 8 && s.tileSize <= 1024))
        return "nav build settings out of range";
    // Recast samples the detail mesh every sample distance; below about a cell it has no step
    // to take and the detail mesh grows without bound.
    if (s.detailSampleDistance < kMinDetailSampleDistance)
        return "nav build settings out of range: the detail sample distance is below 0.9 cells";
    return nullptr;
}

// Why the geometry cannot be built from, or null.
const char* GeometryProblem(const NavGeometry& geometry) {
    if (geometry.indices.empty()) return "no walkable geometry";
    if (geometry.indices.size() % 3 != 0) return "triangle list is not a multiple of three";
    // Gather and Recast index the vertex array with these numbers directly, so the range check
    // here is what keeps their reads inside it.
    const int nv = static_cast<int>(geometry.vertices.size());
    for (int i : geometry.indices)
        if (i < 0 || i >= nv) return "triangle index out of range";
    for (const Vector3& v : geometry.vertices)
        if (!Finite(v)) return "vertex is not a finite value";
    return nullptr;
}

// One build: the geometry in Recast's terms, the tile grid over it, the configuration every
// tile starts from, and which triangles and obstacles reach each tile.
struct BuildJob {
    BuildJob(const NavGeometry& g, const NavBuildSettings& settings) : geometry(g), s(settings) {}

    // References, not copies: the caller's geometry and settings have to outlive the job. During
    // BuildTiles all workers read the job at once, so it must not change after Gather.
    const NavGeometry& geometry;
    const NavBuildSettings& s;
    std::vector<float> verts;
    int nv = 0, ntris = 0;
    float bmin[3] = {}, bmax[3] = {};
    int tw = 0, th = 0, tileCount = 0, tileBits = 0, polyBits = 0;
    rcConfig cfg{};
    float border = 0, tileWorld = 0;
    std::vector<std::vector<int>> buckets;  // triangles by tile
    std::vector<Footprint> footprints;
};

// A built tile, ready to be added to the mesh.
struct Tile {
    // From Detour's allocator, null for a tile with nothing to walk on. There is no destructor:
    // AddTiles hands each buffer to the mesh or frees it.
    unsigned char* data = nullptr;
    int size = 0;
    int polygons = 0;
    const char* error = nullptr;
};

// The bounds, the tile grid and the Recast configuration; why the level cannot be numbered in
// tiles, or null.
const char* Configure(BuildJob& job) {
    const NavBuildSettings& s = job.s;
    job.nv = static_cast<int>(job.geometry.vertices.size());
    job.verts.reserve(static_cast<std::size_t>(job.nv) * 3);
    for (const Vector3& v : job.geometry.vertices)
        job.verts.insert(job.verts.end(), {v.x, v.y, v.z});
    job.ntris = static_cast<int>(job.geometry.indices.size() / 3);

    float* bmin = job.bmin;
    float* bmax = job.bmax;
    rcCalcBounds(job.verts.data(), job.nv, bmin, bmax);
    // Recast rounds a surface up to the top of its voxel; start the grid just under a cell
    // boundary so surfaces on round heights keep them.
    bmin[1] -= s.cellHeight * 0.999f;
    // A grid past what the tile numbering can hold is refused before any count can overflow.
    constexpr double kMaxCells = double(1 << 24);
    // Worked out in double, since a quotient too large for int would make the conversion inside
    // rcCalcGridSize undefined.
    if (double(bmax[0] - bmin[0]) / s.cellSize > kMaxCells ||
        double(bmax[2] - bmin[2]) / s.cellSize > kMaxCells)
        return "level too large for the nav mesh";
    int gw = 0, gh = 0;
    rcCalcGridSize(bmin, bmax, s.cellSize, &gw, &gh);
    const int ts = s.tileSize;
    // Rounds up so that a partly filled last tile counts: 1000 cells at 64 a tile give (1000 + 63)
    // / 64 = 16 tiles.
    job.tw = (gw + ts - 1) / ts;
    job.th = (gh + ts - 1) / ts;
    if (std::int64_t(job.tw) * job.th > (1 << 14)) return "level too large for the nav mesh";
    // Geometry thinner than half a cell can give a grid of zero tiles across; one tile is still
    // counted, and it stays empty because Gather finds no column or row for it.
    job.tileCount = std::max(1, job.tw * job.th);
    // Tile and polygon numbers share 22 bits of a Detour polygon reference. A grid of 16 by 16 is
    // 256 tiles, so 8 bits go to the tile and 14 to the polygon, or 16384 polygons a tile; more
    // tiles leave fewer polygons for each.
    job.tileBits = std::min(static_cast<int>(dtIlog2(dtNextPow2(job.tileCount))), 14);
    if (job.tileCount > (1 << job.tileBits)) return "level too large for the nav mesh";
    job.polyBits = 22 - job.tileBits;

    rcConfig& cfg = job.cfg;
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentMaxSlope;
    // Height and radius round up and climb rounds down, so the voxel agent is never smaller or
    // more able than the real one. With cells 0.2 high, a height of 1.9 becomes 10 cells and a
    // climb of 0.5 becomes 2.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(s.edgeMaxLength / cfg.cs);
    cfg.maxSimplificationError = s.edgeMaxError;
    // The settings give the side of a square in cells while Recast wants its area: 8 becomes 64.
    cfg.minRegionArea = static_cast<int>(s.regionMinSize * s.regionMinSize);
    cfg.mergeRegionArea = static_cast<int>(s.regionMergeSize * s.regionMergeSize);
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    cfg.tileSize = ts;
    // Each tile is built with a margin of its neighbours' ground, so that erosion and region edges
    // at the seam come out as if the level were whole. A radius of 2 cells gives a border of 5,
    // and a 64-cell tile is voxelized 74 cells wide.
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.width = ts + cfg.borderSize * 2;
    cfg.height = ts + cfg.borderSize * 2;
    // Recast takes these two in world units, while the settings count them in cells.
    cfg.detailSampleDist = s.cellSize * s.detailSampleDistance;
    cfg.detailSampleMaxError = s.cellHeight * s.detailSampleMaxError;
    job.border = cfg.borderSize * cfg.cs;
    job.tileWorld = ts * cfg.cs;
    return nullptr;
}

// Sorts the triangles by tile, so each tile rasterizes only what can reach it, and lays the
// obstacles flat.
void Gather(BuildJob& job) {
    const std::vector<float>& verts = job.verts;
    const float* bmin = job.bmin;
    const float border = job.border, tileWorld = job.tileWorld;
    job.buckets.assign(static_cast<std::size_t>(job.tileCount), {});
    for (int t = 0; t < job.ntris; ++t) {
        const int* tri = &job.geometry.indices[static_cast<std::size_t>(t) * 3];
        // The triangle's flat bounds are enough here: a tile it only nearly touches does a little
        // extra work, but none that it reaches is missed.
        float minX = verts[tri[0] * 3], maxX = minX, minZ = verts[tri[0] * 3 + 2], maxZ = minZ;
        for (int k = 1; k < 3; ++k) {
            minX = std::min(minX, verts[tri[k] * 3]), maxX = std::max(maxX, verts[tri[k] * 3]);
            minZ = std::min(minZ, verts[tri[k] * 3 + 2]);
            maxZ = std::max(maxZ, verts[tri[k] * 3 + 2]);
        }
        // Widened by the border, because a tile also voxelizes its margin. With tiles 19.2 wide
        // and a border of 1.5, a triangle from x = 18 to 19 past the origin gets floor(16.5 /
        // 19.2) = 0 and floor(20.5 / 19.2) = 1, so it goes to both tiles.
        int x0 = std::max(0, static_cast<int>(std::floor((minX - border - bmin[0]) / tileWorld)));
        int x1 = std::min(job.tw - 1,
                          static_cast<int>(std::floor((maxX + border - bmin[0]) / tileWorld)));
        int z0 = std::max(0, static_cast<int>(std::floor((minZ - border - bmin[2]) / tileWorld)));
        int z1 = std::min(job.th - 1,
                          static_cast<int>(std::floor((maxZ + border - bmin[2]) / tileWorld)));
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x)
                job.buckets[static_cast<std::size_t>(z * job.tw + x)].push_back(t);
    }
    job.footprints.reserve(job.geometry.obstacles.size());
    for (const NavObstacle& o : job.geometry.obstacles) {
        // A broken obstacle is skipped without failing the build, unlike a broken vertex, which
        // GeometryProblem refuses.
        if (!Finite(o.center) || !Finite(o.halfExtents)) continue;
        Footprint f = MakeFootprint(o);
        if (f.count >= 3) job.footprints.push_back(f);
    }
}

using CompactField = std::unique_ptr<rcCompactHeightfield, CompactDeleter>;

// A tile's triangles as voxels, filtered to where an agent can stand, with the obstacles cut
// out; null with `error` set when Recast fails.
CompactField Voxelize(const BuildJob& job, int index, rcContext& ctx, const rcConfig& tc,
                      std::vector<int>& tris, std::vector<unsigned char>& areas,
                      const char*& error) {
    const auto& bucket = job.buckets[static_cast<std::size_t>(index)];
    // Recast's solid voxels, needed only until the compact field has been made from them.
    std::unique_ptr<rcHeightfield, HeightfieldDeleter> hf(rcAllocHeightfield());
    if (!hf ||
        !rcCreateHeightfield(&ctx, *hf, tc.width, tc.height, tc.bmin, tc.bmax, tc.cs, tc.ch)) {
        error = "out of memory";
        return nullptr;
    }
    const std::vector<int>& indices = job.geometry.indices;
    tris.clear();
    for (int t : bucket)
        tris.insert(tris.end(), &indices[static_cast<std::size_t>(t) * 3],
                    &indices[static_cast<std::size_t>(t) * 3] + 3);
    const int nt = static_cast<int>(bucket.size());
    // Zero is Recast's null area, and rcMarkWalkableTriangles only raises triangles that are flat
    // enough. Steep ones keep the zero but are still rasterized, so walls block the space they
    // fill.
    areas.assign(static_cast<std::size_t>(nt), 0);
    rcMarkWalkableTriangles(&ctx, tc.walkableSlopeAngle, job.verts.data(), job.nv, tris.data(), nt,
                            areas.data());
    if (!rcRasterizeTriangles(&ctx, job.verts.data(), job.nv, tris.data(), areas.data(), nt, *hf,
                              tc.walkableClimb)) {
        error = "rasterization failed";
        return nullptr;
    }
    // The order matters: the first filter makes low bumps such as kerbs walkable, and the two
    // after it take away ledges and spots without headroom, including any the first has just
    // opened.
    rcFilterLowHangingWalkableObstacles(&ctx, tc.walkableClimb, *hf);
    rcFilterLedgeSpans(&ctx, tc.walkableHeight, tc.walkableClimb, *hf);
    rcFilterWalkableLowHeightSpans(&ctx, tc.walkableHeight, *hf);

    CompactField chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, tc.walkableHeight, tc.walkableClimb, *hf, *chf)) {
        error = "out of memory";
        return nullptr;
    }
    // The compact field holds its own data, so the solid voxels can go before the memory-hungry
    // steps that follow.
    hf.reset();
    // Cut here, before BuildTile erodes the field, so that the agent's radius is kept clear around
    // obstacles as it is along walls.
    for (const Footprint& f : job.footprints) {
        if (f.maxX < tc.bmin[0] || f.minX > tc.bmax[0] || f.minZ > tc.bmax[2] ||
            f.maxZ < tc.bmin[2])
            continue;
        // Takes out floors that lack headroom under the box, yet keeps its top and low steps. For
        // an agent 2 high with a climb of 0.4, a box from y = 0 to 1 cuts from -2 to 0.6: the
        // floor at 0 goes and the top at 1 stays. A box only 0.3 high cuts up to -0.1, and the
        // floor at 0 survives.
        const float hmin = f.minY - job.s.agentHeight, hmax = f.maxY - job.s.agentMaxClimb;
        if (hmax <= hmin) continue;
        rcMarkConvexPolyArea(&ctx, f.verts.data(), f.count, hmin, hmax, RC_NULL_AREA, *chf);
    }
    return chf;
}

// Detour's tile data from a tile's polygons (marked walkable where Recast found them so) into
// `out`; false when Detour cannot make it.
bool TileData(rcPolyMesh& pmesh, const rcPolyMeshDetail& dmesh, const NavBuildSettings& s,
              const rcConfig& tc, int tx, int ty, Tile& out) {
    // Polygon flags are what a query filter tests; one left at 0 passes no include mask.
    for (int i = 0; i < pmesh.npolys; ++i)
        pmesh.flags[i] = pmesh.areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;
    dtNavMeshCreateParams p{};
    p.verts = pmesh.verts;
    p.vertCount = pmesh.nverts;
    p.polys = pmesh.polys;
    p.polyAreas = pmesh.areas;
    p.polyFlags = pmesh.flags;
    p.polyCount = pmesh.npolys;
    p.nvp = pmesh.nvp;
    p.detailMeshes = dmesh.meshes;
    p.detailVerts = dmesh.verts;
    p.detailVertsCount = dmesh.nverts;
    p.detailTris = dmesh.tris;
    p.detailTriCount = dmesh.ntris;
    // In world units, unlike the cell counts in the Recast configuration.
    p.walkableHeight = s.agentHeight;
    p.walkableRadius = s.agentRadius;
    p.walkableClimb = s.agentMaxClimb;
    p.tileX = tx;
    // Detour's tile y is the grid's z row.
    p.tileY = ty;
    p.tileLayer = 0;
    // The polygon mesh's own bounds, not those in tc: Recast has already taken the border off
    // them, and the vertices are counted in cells from there.
    rcVcopy(p.bmin, pmesh.bmin);
    rcVcopy(p.bmax, pmesh.bmax);
    p.cs = tc.cs;
    p.ch = tc.ch;
    // Lets Detour's box queries, among them the nearest-polygon search, walk a tree and not every
    // polygon of the tile.
    p.buildBvTree = true;
    return dtCreateNavMeshData(&p, &out.data, &out.size);
}

// Builds tile `index` of the grid (x across, then z) into `out`; a tile with nothing to walk
// on has no data. `tris` and `areas` are a worker's own lists.
void BuildTile(const BuildJob& job, int index, std::vector<int>& tris,
               std::vector<unsigned char>& areas, Tile& out) {
    // Besides saving work, this return comes before the division by job.tw, which is 0 for a grid
    // with no width; that grid's one bucket is empty.
    if (job.buckets[static_cast<std::size_t>(index)].empty()) return;
    const NavBuildSettings& s = job.s;
    const int tx = index % job.tw, ty = index / job.tw;
    rcContext ctx(false);
    rcConfig tc = job.cfg;
    rcVcopy(tc.bmin, job.bmin);
    rcVcopy(tc.bmax, job.bmax);
    // Only X and Z are narrowed to the tile and its border; the height range stays that of the
    // whole level. With tiles 19.2 wide and a border of 1.5, tile 1 runs from 17.7 to 39.9.
    tc.bmin[0] = job.bmin[0] + tx * job.tileWorld - job.border;
    tc.bmin[2] = job.bmin[2] + ty * job.tileWorld - job.border;
    tc.bmax[0] = job.bmin[0] + (tx + 1) * job.tileWorld + job.border;
    tc.bmax[2] = job.bmin[2] + (ty + 1) * job.tileWorld + job.border;

    CompactField chf = Voxelize(job, index, ctx, tc, tris, areas, out.error);
    if (!chf) return;
    // Monotone partitioning needs no distance field; the other way has to build one first, since
    // rcBuildRegions reads it.
    auto regions = [&] {
        if (s.partition == NavPartition::Monotone)
            return rcBuildRegionsMonotone(&ctx, *chf, tc.borderSize, tc.minRegionArea,
                                          tc.mergeRegionArea);
        return rcBuildDistanceField(&ctx, *chf) &&
               rcBuildRegions(&ctx, *chf, tc.borderSize, tc.minRegionArea, tc.mergeRegionArea);
    };
    // Erosion has to come before the regions, and the short-circuit keeps that order: it pulls
    // walkable ground back from edges by the agent's radius, so a path can treat the agent as a
    // point.
    if (!rcErodeWalkableArea(&ctx, tc.walkableRadius, *chf) || !regions()) {
        out.error = "region building failed";
        return;
    }
    std::unique_ptr<rcContourSet, ContourDeleter> cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, tc.maxSimplificationError, tc.maxEdgeLen, *cset)) {
        out.error = "contours failed";
        return;
    }
    // Nothing left to walk on is a normal result: the tile keeps null data and no error. The same
    // holds for an empty polygon mesh below, which Detour would otherwise reject.
    if (cset->nconts == 0) return;
    std::unique_ptr<rcPolyMesh, PolyMeshDeleter> pmesh(rcAllocPolyMesh());
    std::unique_ptr<rcPolyMeshDetail, DetailDeleter> dmesh(rcAllocPolyMeshDetail());
    // The detail mesh comes last because it samples heights from the compact field across the
    // finished polygons.
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, tc.maxVertsPerPoly, *pmesh) || !dmesh ||
        !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, tc.detailSampleDist, tc.detailSampleMaxError,
                               *dmesh)) {
        out.error = "polygon mesh failed";
        return;
    }
    if (pmesh->nverts == 0 || pmesh->npolys == 0) return;
    // Vertex indices in a tile are 16 bits wide, with 0xffff reserved; checking here gives a
    // clearer error than Detour's plain refusal.
    if (pmesh->nverts >= 0xffff) {
        out.error = "nav tile has too many vertices";
        return;
    }
    if (!TileData(*pmesh, *dmesh, s, tc, tx, ty, out)) {
        out.error = "nav tile data failed";
        return;
    }
    out.polygons = pmesh->npolys;
}

// The cores this process may run on (its CPU affinity), not the machine's: a build pinned to
// two cores gains nothing from more threads.
int UsableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // An argument of 0 asks about the calling thread. If the call fails, hardware_concurrency
    // stands in, and that may return 0 for unknown, hence the floor of one.
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

// Threads that help with builds, started when first needed and kept until the process ends.
class BuildPool {
  public:
    static BuildPool& Get() {
        static BuildPool pool;
        return pool;
    }
    // The flag is set under the mutex so that a thread between testing its condition and going to
    // sleep cannot miss the wake-up. Joining waits for work still in hand.
    ~BuildPool() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : threads_) t.join();
    }

    // Runs `work` on `helpers` pool threads and on the caller, and returns once all are done.
    void Run(int helpers, const std::function<void()>& work) {
        // Held for the whole call, so a second build waits its turn. Work that itself called Run
        // would wait for itself forever.
        std::unique_lock run(running_);  // one build at a time shares the pool
        {
            std::lock_guard lock(mutex_);
            // Grows only when a build wants more helpers than before. A new thread blocks on
            // mutex_ until the round is set up below, and since it starts with seen at 0 it then
            // joins that round.
            while (static_cast<int>(threads_.size()) < helpers)
                threads_.emplace_back(
                    [this, index = static_cast<int>(threads_.size())] { Loop(index); });
            work_ = &work;
            helpers_ = helpers;
            busy_ = helpers;
            ++round_;
        }
        wake_.notify_all();
        // The caller takes a share as well, which is why BuildTiles asks for one helper fewer than
        // its workers.
        work();
        std::unique_lock lock(mutex_);
        // The work and all it refers to live on the caller's stack, so Run may not return while a
        // helper is still using them.
        done_.wait(lock, [&] { return busy_ == 0; });
        work_ = nullptr;
    }

  private:
    void Loop(int index) {
        std::uint64_t seen = 0;
        std::unique_lock lock(mutex_);
        for (;;) {
            // A round number, not a flag, keeps a thread from running the same work twice. With 7
            // threads and 3 helpers asked for, indices 0 to 2 run and the others go back to sleep.
            wake_.wait(lock, [&] { return stopping_ || (round_ != seen && index < helpers_); });
            if (stopping_) return;
            seen = round_;
            const std::function<void()>* work = work_;
            // Released while working, or the helpers would run one after another.
            lock.unlock();
            (*work)();
            lock.lock();
            // One notification is enough: running_ lets only a single caller wait on done_.
            if (--busy_ == 0) done_.notify_one();
        }
    }

    // Taken before mutex_ in Run; mutex_ guards the members below it.
    std::mutex running_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::vector<std::thread> threads_;
    const std::function<void()>* work_ = nullptr;
    int helpers_ = 0;
    int busy_ = 0;
    std::uint64_t round_ = 0;
    bool stopping_ = false;
};

// Tiles are independent: workers build them, and they are added in tile order afterwards, so
// the mesh is the same however the work was shared out.
std::vector<Tile> BuildTiles(const BuildJob& job) {
    std::vector<Tile> tiles(static_cast<std::size_t>(job.tileCount));
    // Measured once for the process, so a later change of affinity has no effect.
    static const int cores = UsableCores();
    // No more workers than tiles: 8 cores and 5 tiles make 5 workers, 4 from the pool and the
    // caller. Configure counts at least one tile, so the upper bound never drops below 1.
    const int workers = std::clamp(cores, 1, std::min(16, job.tileCount));
    // The counter gives each index to a single worker. As `tiles` has its full size already, each
    // result lands in a slot of its own without a lock.
    std::atomic<int> next{0};
    const std::function<void()> work = [&] {
        // Kept from tile to tile, so their memory is reused.
        std::vector<int> tris;
        std::vector<unsigned char> areas;
        for (int i = next++; i < job.tileCount; i = next++)
            BuildTile(job, i, tris, areas, tiles[static_cast<std::size_t>(i)]);
    };
    if (workers > 1)
        BuildPool::Get().Run(workers - 1, work);
    else
        work();
    return tiles;
}

// Meshes built lately, as the tiles' Detour data, by what they were built from. A level played
// again gets its mesh from here: the same data added the same way makes the same mesh.
class BuiltMeshes {
  public:
    // Holds whole copies of the geometry and the tile data, so an entry depends on neither the
    // caller nor the mesh it came from.
    struct Entry {
        std::uint64_t hash = 0;
        NavGeometry geometry;
        NavBuildSettings settings;
        dtNavMeshParams params{};
        std::vector<std::vector<unsigned char>> tiles;
        int tileCount = 0, polygons = 0;
        Vector3 boundsMin{}, boundsMax{};
    };
    // Past this many, the entry that has gone unused the longest is dropped.
    static constexpr std::size_t kKept = 8;

    static BuiltMeshes& Get() {
        static BuiltMeshes cache;
        return cache;
    }
    // Of the geometry only: the settings are few and compared whole.
    static std::uint64_t Hash(const NavGeometry& g) {
        std::uint64_t h = 1469598103934665603ull;
        auto bytes = [&h](const void* data, std::size_t size) {
            const auto* p = static_cast<const unsigned char*>(data);
            // Wraps around at 64 bits by design. Equal hashes prove nothing alone, which is why
            // Find also compares the contents.
            for (std::size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211ull;
        };
        bytes(g.vertices.data(), g.vertices.size() * sizeof(Vector3));
        bytes(g.indices.data(), g.indices.size() * sizeof(int));
        bytes(g.obstacles.data(), g.obstacles.size() * sizeof(NavObstacle));
        return h;
    }
    // A copy of the entry built from exactly this, moved to the front; false when there is none.
    bool Find(std::uint64_t hash, const NavGeometry& g, const NavBuildSettings& s, Entry& out) {
        // Held through the copy into `out`, because another thread's Keep could evict the entry
        // meanwhile.
        std::lock_guard lock(mutex_);
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            // The cheap tests come first, so the long byte comparison mostly runs on a real match.
            if (it->hash != hash || !(it->settings == s) || !Same(it->geometry, g)) continue;
            // Splicing relinks the node without copying it; the front of the list is the entry
            // used last.
            entries_.splice(entries_.begin(), entries_, it);
            out = entries_.front();
            return true;
        }
        return false;
    }
    void Keep(Entry entry) {
        std::lock_guard lock(mutex_);
        // Does not look for an equal entry: builds of one level that overlap may each add theirs,
        // and Find takes the first.
        entries_.push_front(std::move(entry));
        if (entries_.size() > kKept) entries_.pop_back();
    }

  private:
    template <typename T>
    static bool SameBytes(const std::vector<T>& a, const std::vector<T>& b) {
        // An empty vector may hand out a null pointer, which memcmp must not get even for zero
        // bytes. Comparing bytes makes 0.0 and -0.0 differ, which costs a rebuild but never gives
        // a wrong match.
        return a.size() == b.size() &&
               (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
    }
    static bool Same(const NavGeometry& a, const NavGeometry& b) {
        return SameBytes(a.vertices, b.vertices) && SameBytes(a.indices, b.indices) &&
               SameBytes(a.obstacles, b.obstacles);
    }
    std::mutex mutex_;
    std::list<Entry> entries_;
};

// Adds the built tiles in order, counting them into `r`; the first tile's error stops the
// rest, whose data is freed. Null, or why the mesh is not whole.
const char* AddTiles(dtNavMesh& mesh, std::vector<Tile>& tiles, NavBuildReport& r) {
    const char* error = nullptr;
    for (Tile& t : tiles) {
        if (!error && t.error) error = t.error;
        if (!t.data) continue;
        // DT_TILE_FREE_DATA passes the buffer to the mesh, but only if addTile succeeds; otherwise
        // it is still ours to free. After the first error the loop runs on just to free the rest.
        if (error || dtStatusFailed(mesh.addTile(t.data, t.size, DT_TILE_FREE_DATA, 0, nullptr))) {
            dtFree(t.data);
            if (!error) error = "nav tile could not be added";
            continue;
        }
        ++r.tiles;
        r.polygons += t.polygons;
    }
    return error;
}

}  // namespace

// The winding sets which side is up, by (b - a) x (c - a); a triangle wound the other way is no
// floor. Each call adds three vertices of its own and shares none.
void NavGeometry::AddTriangle(Vector3 a, Vector3 b, Vector3 c) {
    int base = static_cast<int>(vertices.size());
    vertices.push_back(a);
    vertices.push_back(b);
    vertices.push_back(c);
    indices.insert(indices.end(), {base, base + 1, base + 2});
}

void NavGeometry::AddBox(Vector3 center, Vector3 he, Quaternion rotation) {
    const Quaternion q = rotation.Normalized();
    auto corner = [&](int i) {
        Vector3 local{(i & 1) ? he.x : -he.x, (i & 2) ? he.y : -he.y, (i & 4) ? he.z : -he.z};
        return center + q * local;
    };
    int base = static_cast<int>(vertices.size());
    for (int i = 0; i < 8; ++i) vertices.push_back(corner(i));
    // Faces by corner bits; each quad's outward axis decides the winding below.
    struct Face {
        int a, b, c, d;
        Vector3 out;
    };
    const Face faces[6] = {{0, 2, 6, 4, {-1, 0, 0}}, {1, 3, 7, 5, {1, 0, 0}},
                           {0, 1, 5, 4, {0, -1, 0}}, {2, 3, 7, 6, {0, 1, 0}},
                           {0, 1, 3, 2, {0, 0, -1}}, {4, 5, 7, 6, {0, 0, 1}}};
    // An upright box, turned about the vertical or not, is also cut out as an obstacle. The limit
    // is a tilt of about 0.8 degrees: at 1 degree the cosine is 0.99985, and the box adds only its
    // triangles, so a tilted slab can serve as a ramp.
    if ((q * Vector3::Up()).y > 0.9999f) obstacles.push_back({center, he, q});
    for (const Face& f : faces) {
        const Vector3 out = q * f.out;
        const int quad[4] = {f.a, f.b, f.c, f.d};
        for (int t = 0; t < 2; ++t) {
            // Splits the quad into corners 0, 1, 2 and 0, 2, 3.
            int i0 = quad[0], i1 = quad[1 + t], i2 = quad[2 + t];
            // On the top face, corners 2, 3, 7 give a normal pointing down, so the last two are
            // swapped and the top becomes walkable. A flat box with a zero normal is left as it
            // is.
            Vector3 n = Vector3::Cross(vertices[base + i1] - vertices[base + i0],
                                       vertices[base + i2] - vertices[base + i0]);
            // Recast takes a triangle's up side from (b - a) x (c - a).
            if (Vector3::Dot(n, out) < 0) std::swap(i1, i2);
            indices.insert(indices.end(), {base + i0, base + i1, base + i2});
        }
    }
}

// Both triangles are wound to face up. A negative size on just one axis would turn them face down.
void NavGeometry::AddQuad(Vector3 center, float sizeX, float sizeZ) {
    float hx = sizeX * 0.5f, hz = sizeZ * 0.5f;
    Vector3 a = center + Vector3{-hx, 0, -hz}, b = center + Vector3{hx, 0, -hz};
    Vector3 c = center + Vector3{hx, 0, hz}, d = center + Vector3{-hx, 0, hz};
    AddTriangle(a, d, c);
    AddTriangle(a, c, b);
}

// Adds no triangles, so an obstacle alone is not enough to build from and its top offers no
// ground. The rotation need not be normalized, as MakeFootprint does that.
void NavGeometry::AddObstacle(Vector3 center, Vector3 halfExtents, Quaternion rotation) {
    obstacles.push_back({center, halfExtents, rotation});
}

void NavGeometry::Append(const NavGeometry& other) {
    int base = static_cast<int>(vertices.size());
    vertices.insert(vertices.end(), other.vertices.begin(), other.vertices.end());
    // The other geometry's indices count from its own first vertex: with 8 vertices here already,
    // its index 2 becomes 10. `other` must be a different object, since a vector cannot insert its
    // own range.
    for (int i : other.indices) indices.push_back(base + i);
    obstacles.insert(obstacles.end(), other.obstacles.begin(), other.obstacles.end());
}

NavMesh::NavMesh() : filter_(std::make_unique<dtQueryFilter>()) {
    filter_->setIncludeFlags(kWalkFlag);
    filter_->setExcludeFlags(0);
}

NavMesh::~NavMesh() {
    // The query points into the mesh, so it goes first. Both calls accept null, which a Build that
    // ran out of memory relies on; freeing the mesh also frees the tile data it took over.
    dtFreeNavMeshQuery(query_);
    dtFreeNavMesh(mesh_);
}

// Returns null on failure, with the reason in the report if one was given. Both the cached and the
// fresh route end in `done`, so the meshes they give are set up alike.
std::unique_ptr<NavMesh> NavMesh::Build(const NavGeometry& geometry,
                                        const NavBuildSettings& settings, NavBuildReport* report) {
    const auto started = std::chrono::steady_clock::now();
    NavBuildReport local;
    NavBuildReport& r = report ? *report : local;
    // Cleared first, so a report used again carries nothing over and AddTiles counts from zero.
    r = {};
    auto fail = [&](std::string why) -> std::unique_ptr<NavMesh> {
        r.ok = false;
        r.error = std::move(why);
        r.seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        return nullptr;
    };
    if (const char* why = SettingsProblem(settings)) return fail(why);
    if (const char* why = GeometryProblem(geometry)) return fail(why);

    auto mesh = std::unique_ptr<NavMesh>(new NavMesh());
    mesh->settings_ = settings;
    mesh->mesh_ = dtAllocNavMesh();
    mesh->query_ = dtAllocNavMeshQuery();
    if (!mesh->mesh_ || !mesh->query_) return fail("out of memory");
    auto done = [&]() -> std::unique_ptr<NavMesh> {
        // The 2048 is the query's pool of search nodes; a search that uses it up ends with the
        // best path found so far.
        if (dtStatusFailed(mesh->query_->init(mesh->mesh_, 2048)))
            return fail("nav query init failed");
        mesh->tiles_ = r.tiles;
        mesh->polygons_ = r.polygons;
        // Room for the longest path now, so that the first search in play takes no memory.
        mesh->scratchPolys_.resize(kMaxPathPolys);
        mesh->scratchStraight_.resize(static_cast<std::size_t>(kMaxPathPolys) * 3);
        r.ok = true;
        r.seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        return std::move(mesh);
    };

    const std::uint64_t hash = BuiltMeshes::Hash(geometry);
    BuiltMeshes::Entry kept;
    if (BuiltMeshes::Get().Find(hash, geometry, settings, kept)) {
        if (dtStatusFailed(mesh->mesh_->init(&kept.params))) return fail("nav mesh init failed");
        for (const auto& data : kept.tiles) {
            // The mesh will release this buffer with dtFree, so it has to come from dtAlloc, and
            // it must be a copy because the mesh writes its links into it.
            auto* copy = static_cast<unsigned char*>(dtAlloc(data.size(), DT_ALLOC_PERM));
            if (!copy) return fail("out of memory");
            std::memcpy(copy, data.data(), data.size());
            if (dtStatusFailed(mesh->mesh_->addTile(copy, static_cast<int>(data.size()),
                                                    DT_TILE_FREE_DATA, 0, nullptr))) {
                dtFree(copy);
                return fail("nav tile could not be added");
            }
        }
        r.tiles = kept.tileCount;
        r.polygons = kept.polygons;
        mesh->boundsMin_ = kept.boundsMin;
        mesh->boundsMax_ = kept.boundsMax;
        return done();
    }

    BuildJob job(geometry, settings);
    if (const char* why = Configure(job)) return fail(why);
    dtNavMeshParams params{};
    // Origin and tile size have to match the grid in Configure and BuildTile, or the tiles would
    // not meet at their seams.
    rcVcopy(params.orig, job.bmin);
    params.tileWidth = settings.tileSize * settings.cellSize;
    params.tileHeight = settings.tileSize * settings.cellSize;
    params.maxTiles = 1 << job.tileBits;
    params.maxPolys = 1 << job.polyBits;
    if (dtStatusFailed(mesh->mesh_->init(&params))) return fail("nav mesh init failed");

    Gather(job);
    std::vector<Tile> tiles = BuildTiles(job);
    // What is kept for the next build of the same: the tiles' data as they go into the mesh.
    BuiltMeshes::Entry entry;
    // Copied before AddTiles, which frees rejected buffers and lets the mesh alter the accepted
    // ones.
    for (const Tile& t : tiles)
        if (t.data) entry.tiles.emplace_back(t.data, t.data + t.size);
    if (const char* error = AddTiles(*mesh->mesh_, tiles, r)) return fail(error);
    // Valid triangles can still leave nothing, for instance when all are too steep or erosion eats
    // a narrow strip.
    if (r.polygons == 0) return fail("no walkable area left after the build");
    mesh->boundsMin_ = {job.bmin[0], job.bmin[1], job.bmin[2]};
    mesh->boundsMax_ = {job.bmax[0], job.bmax[1], job.bmax[2]};
    // Only a mesh that got all the way through is kept for later. `done` moves the mesh out, so
    // from here on it is reached through `built`.
    auto built = done();
    if (!built) return built;
    entry.hash = hash;
    entry.geometry = geometry;
    entry.settings = settings;
    entry.params = params;
    entry.tileCount = r.tiles;
    entry.polygons = r.polygons;
    entry.boundsMin = built->boundsMin_;
    entry.boundsMax = built->boundsMax_;
    BuiltMeshes::Get().Keep(std::move(entry));
    return built;
}

// On false, `ref` and `nearest` are left untouched; either may be null.
bool NavMesh::FindNearestPoly(Vector3 point, Vector3 halfExtents, dtPolyRef* ref,
                              Vector3* nearest) const {
    if (!Finite(point) || !Finite(halfExtents)) return false;
    dtPolyRef found = 0;
    float out[3];
    const float p[3] = {point.x, point.y, point.z};
    const float ext[3] = {halfExtents.x, halfExtents.y, halfExtents.z};
    // Detour reports success even when it finds no polygon, so the reference has to be tested too.
    if (dtStatusFailed(query_->findNearestPoly(p, ext, filter_.get(), &found, out)) || !found)
        return false;
    // Detour picks among polygons whose bounds touch the box; the point itself may lie outside.
    const float slack = 1e-3f;
    // With a half extent of 2, a nearest point 2.5 away in x is refused; the slack lets rounding
    // at the very edge pass.
    if (std::fabs(out[0] - p[0]) > ext[0] + slack || std::fabs(out[1] - p[1]) > ext[1] + slack ||
        std::fabs(out[2] - p[2]) > ext[2] + slack)
        return false;
    if (ref) *ref = found;
    if (nearest) *nearest = {out[0], out[1], out[2]};
    return true;
}

bool NavMesh::FindNearest(Vector3 point, Vector3 halfExtents, Vector3* nearest) const {
    return FindNearestPoly(point, halfExtents, nullptr, nearest);
}

std::vector<Vector3> NavMesh::FindPath(Vector3 from, Vector3 to, bool* partial) const {
    std::vector<Vector3> corners;
    FindPath(from, to, corners, partial);
    return corners;
}

// Empty corners mean no path, and `partial` is then false as well, so callers have to look at the
// corners first. Passing the same list again reuses its memory.
void NavMesh::FindPath(Vector3 from, Vector3 to, std::vector<Vector3>& corners,
                       bool* partial) const {
    corners.clear();
    if (partial) *partial = false;
    if (!Finite(from) || !Finite(to)) return;
    const Vector3 ext{2, 4, 2};
    dtPolyRef startRef = 0, endRef = 0;
    Vector3 start, end;
    if (!FindNearestPoly(from, ext, &startRef, &start) || !FindNearestPoly(to, ext, &endRef, &end))
        return;
    const float spos[3] = {start.x, start.y, start.z}, epos[3] = {end.x, end.y, end.z};
    // Belongs to the mesh although the method is const; this is the state that overlapping
    // searches would overwrite.
    std::vector<dtPolyRef>& polys = scratchPolys_;
    polys.resize(kMaxPathPolys);
    int npolys = 0;
    query_->findPath(startRef, endRef, spos, epos, filter_.get(), polys.data(), &npolys,
                     kMaxPathPolys);
    if (npolys == 0) return;
    float target[3];
    rcVcopy(target, epos);
    // The corridor stops short of the goal when the goal cannot be reached or a limit was hit. The
    // path then ends at the point of the last polygon nearest to the goal.
    if (polys[static_cast<std::size_t>(npolys - 1)] != endRef) {
        if (partial) *partial = true;
        query_->closestPointOnPoly(polys[static_cast<std::size_t>(npolys - 1)], epos, target,
                                   nullptr);
    }
    std::vector<float>& straight = scratchStraight_;
    straight.resize(static_cast<std::size_t>(kMaxPathPolys) * 3);
    int count = 0;
    // Pulls the corridor tight like a string, leaving the start, the turns and the target.
    query_->findStraightPath(spos, target, polys.data(), npolys, straight.data(), nullptr, nullptr,
                             &count, kMaxPathPolys);
    corners.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        corners.push_back({straight[static_cast<std::size_t>(i) * 3],
                           straight[static_cast<std::size_t>(i) * 3 + 1],
                           straight[static_cast<std::size_t>(i) * 3 + 2]});
}

float NavMesh::PathLength(const std::vector<Vector3>& corners) {
    float length = 0;
    // Fewer than two corners give 0. Corners (0,0,0), (3,0,0), (3,0,4) give 3 + 4 = 7.
    for (std::size_t i = 1; i < corners.size(); ++i)
        length += Vector3::Distance(corners[i - 1], corners[i]);
    return length;
}

}  // namespace engine
