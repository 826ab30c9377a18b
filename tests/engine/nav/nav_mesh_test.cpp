#include "engine/nav/nav_mesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Does any leg of the path pass through the rectangle |x - cx| < hx, |z - cz| < hz?
bool PathCrosses(const std::vector<Vector3>& path, float cx, float cz, float hx, float hz) {
    for (std::size_t i = 1; i < path.size(); ++i)
        for (int s = 0; s <= 50; ++s) {
            Vector3 p = Vector3::Lerp(path[i - 1], path[i], s / 50.0f);
            if (std::fabs(p.x - cx) < hx && std::fabs(p.z - cz) < hz) return true;
        }
    return false;
}

TEST(NavMeshBuild, FloorGivesAMeshAtItsHeight) {
    NavGeometry g;
    g.AddQuad({0, 1, 0}, 20, 20);
    NavBuildReport report;
    auto mesh = NavMesh::Build(g, {}, &report);
    ASSERT_TRUE(mesh) << report.error;
    EXPECT_TRUE(report.ok);
    EXPECT_GT(report.polygons, 0);
    Vector3 p;
    ASSERT_TRUE(mesh->FindNearest({3, 2, -4}, {1, 2, 1}, &p));
    EXPECT_NEAR(p.y, 1.0f, 0.25f);
    EXPECT_NEAR(p.x, 3.0f, 1e-3f);
    EXPECT_FALSE(mesh->FindNearest({50, 1, 0}, {2, 2, 2}, &p));

    auto path = mesh->FindPath({-8, 1, -8}, {8, 1, 8});
    ASSERT_GE(path.size(), 2u);
    EXPECT_NEAR(NavMesh::PathLength(path), Vector3::Distance({-8, 1, -8}, {8, 1, 8}), 0.3f);
}

// The kept-list form gives the same corners and replaces what the list held, also with nothing
// when there is no path.
TEST(NavMeshBuild, PathIntoAKeptListMatchesTheNewOne) {
    NavGeometry g;
    g.AddBox({0, -0.5f, 0}, {10, 0.5f, 10});
    g.AddBox({0, 1.5f, 0}, {2, 1.5f, 4});
    auto mesh = NavMesh::Build(g);
    ASSERT_TRUE(mesh);
    std::vector<Vector3> kept(40, Vector3{99, 99, 99});
    bool partial = true;
    mesh->FindPath({-6, 0, 0}, {6, 0, 0}, kept, &partial);
    const auto fresh = mesh->FindPath({-6, 0, 0}, {6, 0, 0});
    ASSERT_GE(fresh.size(), 3u);
    EXPECT_EQ(kept, fresh);
    EXPECT_FALSE(partial);
    mesh->FindPath({-6, 0, 0}, {60, 0, 0}, kept, &partial);
    EXPECT_TRUE(kept.empty()) << "the far end is off the mesh";
    EXPECT_FALSE(partial);
}

// Level geometry built from boxes: the top faces are ground, the sides are walls. A tall box
// standing on the floor is an island on its roof and a hole in the floor.
TEST(NavMeshBuild, BoxesAreGroundOnTopAndWallsAtTheSides) {
    NavGeometry g;
    g.AddBox({0, -0.5f, 0}, {10, 0.5f, 10});
    g.AddBox({0, 1.5f, 0}, {2, 1.5f, 4}, Quaternion::Euler(0, 30, 0));
    auto mesh = NavMesh::Build(g);
    ASSERT_TRUE(mesh);
    Vector3 p;
    ASSERT_TRUE(mesh->FindNearest({-6, 0.5f, 0}, {0.5f, 1, 0.5f}, &p));
    EXPECT_NEAR(p.y, 0.0f, 0.25f);
    ASSERT_TRUE(mesh->FindNearest({0, 3.2f, 0}, {0.3f, 0.5f, 0.3f}, &p));
    EXPECT_NEAR(p.y, 3.0f, 0.25f);
    EXPECT_FALSE(mesh->FindNearest({0, 0.2f, 0}, {0.3f, 0.5f, 0.3f}, &p));

    auto path = mesh->FindPath({-6, 0, 0}, {6, 0, 0});
    ASSERT_GE(path.size(), 3u) << "has to turn round the box";
    EXPECT_GT(NavMesh::PathLength(path), 12.5f);
    for (const Vector3& c : path) EXPECT_LT(c.y, 0.5f) << "never up on the roof";
}

TEST(NavMeshBuild, ObstaclesAreCutOutWithRoomForTheAgent) {
    NavGeometry g;
    g.AddQuad({}, 20, 20);
    g.AddObstacle({0, 1, 0}, {0.5f, 1, 5});  // a wall across the middle, 1 wide, 10 long
    NavBuildSettings s;
    auto mesh = NavMesh::Build(g, s);
    ASSERT_TRUE(mesh);
    Vector3 p;
    EXPECT_FALSE(mesh->FindNearest({0, 0, 0}, {0.2f, 1, 0.2f}, &p));
    // Within an agent radius of the wall is gone too.
    EXPECT_FALSE(mesh->FindNearest({0.8f, 0, 0}, {0.1f, 1, 0.1f}, &p));
    EXPECT_TRUE(mesh->FindNearest({1.5f, 0, 0}, {0.1f, 1, 0.1f}, &p));

    auto path = mesh->FindPath({-5, 0, 0}, {5, 0, 0});
    ASSERT_GE(path.size(), 3u);
    EXPECT_FALSE(PathCrosses(path, 0, 0, 0.5f + s.agentRadius * 0.9f, 5.0f));
    EXPECT_GT(NavMesh::PathLength(path), 2 * std::sqrt(25.0f + 25.0f) - 0.5f);
}

// A floor's own collider lies flush with the floor: handed over as an obstacle it cuts nothing.
// A low kerb within the climb height cuts nothing either; a box hanging overhead higher than an
// agent leaves the ground under it.
TEST(NavMeshBuild, ObstaclesOnlyCutWhatBlocksAnAgent) {
    NavGeometry g;
    g.AddQuad({}, 20, 20);
    g.AddObstacle({0, -0.5f, 0}, {10, 0.5f, 10});  // the floor's collider
    g.AddObstacle({-5, 0.1f, 0}, {1, 0.1f, 1});    // kerb, 0.2 high
    g.AddObstacle({5, 4, 0}, {1, 0.5f, 1});        // sign overhead, bottom at 3.5
    auto mesh = NavMesh::Build(g);
    ASSERT_TRUE(mesh);
    Vector3 p;
    for (Vector3 at : {Vector3{0, 0, 0}, Vector3{-5, 0, 0}, Vector3{5, 0, 0}})
        EXPECT_TRUE(mesh->FindNearest(at, {0.1f, 0.5f, 0.1f}, &p)) << at.x;
}

// Bigger than one tile: paths cross tile seams.
TEST(NavMeshBuild, LargeLevelIsTiledAndConnected) {
    NavGeometry g;
    g.AddQuad({}, 200, 200);
    for (int i = -4; i <= 4; ++i) g.AddObstacle({i * 20.0f, 1, 10}, {3, 1, 3});
    NavBuildReport report;
    auto mesh = NavMesh::Build(g, {}, &report);
    ASSERT_TRUE(mesh) << report.error;
    EXPECT_GT(report.tiles, 20);
    bool partial = true;
    auto path = mesh->FindPath({-95, 0, -95}, {95, 0, 95}, &partial);
    EXPECT_FALSE(partial);
    ASSERT_GE(path.size(), 2u);
    EXPECT_NEAR(path.back().x, 95.0f, 0.1f);
    EXPECT_NEAR(path.back().z, 95.0f, 0.1f);
    // Tiles are built side by side; the result must not depend on who built which.
    NavBuildReport again;
    auto twin = NavMesh::Build(g, {}, &again);
    ASSERT_TRUE(twin);
    EXPECT_EQ(again.polygons, report.polygons);
    EXPECT_EQ(twin->FindPath({-95, 0, -95}, {95, 0, 95}), path);
}

// A mesh built again from the same geometry and settings (a level played again) is the same
// mesh, and one of anything else is not taken for it: another obstacle, another cell size, or
// the first geometry again after others were built in between.
TEST(NavMeshBuild, BuildingTheSameAgainGivesTheSameMeshAndNothingElseDoes) {
    NavGeometry open;
    open.AddQuad({0, 0, 0}, 30, 30);
    NavGeometry walled = open;
    walled.AddObstacle({0, 1, 0}, {0.5f, 1, 10});
    const Vector3 from{-10, 0, 0}, to{10, 0, 0};
    auto corners = [&](const NavGeometry& g, const NavBuildSettings& settings, int* polygons) {
        NavBuildReport report;
        auto mesh = NavMesh::Build(g, settings, &report);
        EXPECT_TRUE(mesh) << report.error;
        *polygons = report.polygons;
        return mesh ? mesh->FindPath(from, to) : std::vector<Vector3>{};
    };
    int polygons = 0, again = 0, other = 0;
    const auto first = corners(walled, {}, &polygons);
    ASSERT_GE(first.size(), 3u) << "round the wall";
    EXPECT_EQ(corners(open, {}, &other).size(), 2u) << "no wall: straight across";
    // Wider agents keep further from the wall's end.
    auto clearance = [](const std::vector<Vector3>& path) {
        float most = 0;
        for (const Vector3& p : path) most = std::max(most, std::fabs(p.z));
        return most;
    };
    NavBuildSettings wide;
    wide.agentRadius = 2.0f;
    EXPECT_GT(clearance(corners(walled, wide, &other)), clearance(first) + 1.0f);
    const auto second = corners(walled, {}, &again);
    EXPECT_EQ(again, polygons);
    ASSERT_EQ(second.size(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(second[i].x, first[i].x);
        EXPECT_EQ(second[i].z, first[i].z);
    }
}

TEST(NavMeshBuild, NothingToBuildFromIsAnErrorNotACrash) {
    struct Case {
        const char* name;
        NavGeometry geometry;
        NavBuildSettings settings;
        const char* says = "";  // part of the error
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}, {}});
    {
        NavGeometry g;
        g.AddQuad({}, 10, 10);
        g.indices.push_back(99);
        g.indices.push_back(0);
        g.indices.push_back(1);
        cases.push_back({"index out of range", g, {}});
    }
    {
        NavGeometry g;
        g.AddQuad({}, 10, 10);
        NavBuildSettings s;
        s.cellSize = 0;
        cases.push_back({"zero cell size", g, s});
        // Recast cannot sample the detail mesh this finely: it would grow without bound.
        for (float distance : {0.0f, 0.5f, 0.89f}) {
            s = {};
            s.detailSampleDistance = distance;
            cases.push_back(
                {"detail sample distance below a cell", g, s, "detail sample distance"});
        }
    }
    {
        NavGeometry g;  // a wall only: nothing flat enough to walk
        g.AddTriangle({0, 0, 0}, {0, 5, 0}, {0, 0, 5});
        cases.push_back({"vertical only", g, {}});
    }
    {
        NavGeometry g;
        g.AddQuad({}, 4, 4);
        g.AddObstacle({0, 1, 0}, {3, 1, 3});  // covers the lot
        cases.push_back({"all cut away", g, {}});
    }
    {
        NavGeometry g;  // far beyond what a tile grid can number
        g.AddQuad({}, 10, 10);
        g.AddQuad({1e10f, 0, 1e20f}, 10, 10);
        cases.push_back({"huge bounds", g, {}});
    }
    for (const Case& c : cases) {
        NavBuildReport report;
        EXPECT_EQ(NavMesh::Build(c.geometry, c.settings, &report), nullptr) << c.name;
        EXPECT_FALSE(report.ok) << c.name;
        EXPECT_FALSE(report.error.empty()) << c.name;
        EXPECT_NE(report.error.find(c.says), std::string::npos) << c.name << ": " << report.error;
    }
    NavGeometry g;
    g.AddQuad({}, 10, 10);
    NavBuildSettings fine;
    fine.detailSampleDistance = 0.9f;
    EXPECT_NE(NavMesh::Build(g, fine), nullptr) << "the finest sampling Recast takes";
}

}  // namespace
}  // namespace engine
