#include "engine/render/terrain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"

using namespace engine;

namespace {

class TerrainTest : public ::testing::Test {
  protected:
    Terrain& Make(Vector3 at, int seed = 1) {
        GameObject* o = GameObject::Create("Ground");
        o->transform().SetPosition(at);
        Terrain* t = o->AddComponent<Terrain>();
        t->size = {100, 80};
        t->flat = {40, 30};
        t->cell = 5;
        t->bank = 2;
        t->bankWidth = 4;
        t->hills = 10;
        t->seed = seed;
        return *t;
    }
    Engine engine;
};

// Flat where the game is played, a bank along its rim, hills beyond that reach no higher than
// bank and hills together; the object's height lifts all of it.
TEST_F(TerrainTest, FlatInTheMiddleRisingTowardTheEdges) {
    const Terrain& t = Make({200, 3, 50});
    for (Vector3 p : {Vector3{200, 0, 50}, Vector3{219.9f, 0, 64.9f}, Vector3{180.1f, 0, 35.1f}})
        EXPECT_EQ(t.HeightAt(p.x, p.z), 0) << p.x << " " << p.z;
    // Just past the rim the bank has begun; at its outer foot it has its full height.
    EXPECT_GT(t.HeightAt(221, 50), 0);
    EXPECT_NEAR(t.HeightAt(224, 50), 2, 1e-4);
    float highest = 0;
    for (float x = 120; x <= 280; x += 2.5f)
        for (float z = 10; z <= 90; z += 2.5f) {
            const float h = t.HeightAt(x, z);
            EXPECT_GE(h, 0);
            EXPECT_LE(h, 12.0f + 1e-4f);
            highest = std::max(highest, h);
        }
    EXPECT_GT(highest, 2 + 10 * 0.35f) << "hills rise above the bank";
    // The edge rises more than halfway out.
    EXPECT_GT(t.HeightAt(249, 50), t.HeightAt(226, 50));

    std::vector<Vector3> tris;
    t.Triangles(tris);
    ASSERT_EQ(tris.size(), 20u * 16u * 6u);  // 5 m cells over 100 x 80
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f;
    for (std::size_t i = 0; i < tris.size(); i += 3) {
        const Vector3 n = Vector3::Cross(tris[i + 1] - tris[i], tris[i + 2] - tris[i]);
        EXPECT_GT(n.y, 0) << "every face looks up";
        for (int k = 0; k < 3; ++k) {
            minX = std::min(minX, tris[i + k].x);
            maxX = std::max(maxX, tris[i + k].x);
            minY = std::min(minY, tris[i + k].y);
        }
    }
    EXPECT_FLOAT_EQ(minX, 150);
    EXPECT_FLOAT_EQ(maxX, 250);
    EXPECT_FLOAT_EQ(minY, 3);
}

// The same seed gives the same hills, wherever the ground is made; another seed others.
TEST_F(TerrainTest, TheSeedShapesTheHills) {
    const Terrain& a = Make({0, 0, 0}, 4);
    const Terrain& b = Make({0, 0, 0}, 4);
    const Terrain& c = Make({0, 0, 0}, 5);
    std::vector<Vector3> ta, tb;
    a.Triangles(ta);
    b.Triangles(tb);
    EXPECT_EQ(ta, tb);
    float differ = 0;
    for (float x = -50; x <= 50; x += 5) differ += std::fabs(a.HeightAt(x, 38) - c.HeightAt(x, 38));
    EXPECT_GT(differ, 1.0f);
    EXPECT_GE(a.Patch(3, 4), 0);
    EXPECT_LE(a.Patch(3, 4), 1);
}

// Fields that describe no ground leave it undrawn, with one warning naming the object.
TEST_F(TerrainTest, BadFieldsAreLoggedOnceAndGiveNoTriangles) {
    const struct {
        void (*spoil)(Terrain&);
        const char* says;
    } cases[] = {
        {[](Terrain& t) {
             t.size = {0, 10};
         },
         "size must be above 0"},
        {[](Terrain& t) { t.cell = 0.1f; }, "cell must be at least 0.5 m"},
        {[](Terrain& t) {
             t.cell = 0.5f, t.size = {5000, 10};
         },
         "more than 2000 cells"},
        {[](Terrain& t) { t.hills = -1; }, "must not be below 0"},
        {[](Terrain& t) { t.hillScale = 0; }, "must not be below 0"},
    };
    for (const auto& c : cases) {
        ScopedLogCapture logs;
        Terrain& t = Make({0, 0, 0});
        c.spoil(t);
        std::vector<Vector3> tris{{1, 2, 3}};
        t.Triangles(tris);
        t.Triangles(tris);
        EXPECT_TRUE(tris.empty()) << c.says;
        EXPECT_EQ(logs->CountContaining(LogLevel::Warning, "Ground: Terrain is not drawn"), 1)
            << c.says;
        EXPECT_EQ(logs->CountContaining(LogLevel::Warning, c.says), 1) << c.says;
    }
}

}  // namespace
