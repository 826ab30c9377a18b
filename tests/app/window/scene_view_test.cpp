#include "app/window/scene_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/engine.h"
#include "engine/fx/gun_effects.h"
#include "engine/fx/particle_system.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_system.h"
#include "engine/render/scene_lighting.h"
#include "engine/render/static_batch.h"
#include "engine/render/terrain.h"

using namespace app::window;

namespace {

using app::window::Apply;
using app::window::ClipPoint;
using app::window::Perspective;
using app::window::SceneBuilder;
using app::window::SceneFrame;
using app::window::SceneVertex;
using app::window::ViewMatrix;
using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;

struct Ndc {
    float x, y, z;
    bool inFront;
};

Ndc Project(Vector3 cameraAt, Quaternion cameraRotation, float fov, float aspect, Vector3 point) {
    const auto vp = Perspective(fov, aspect, 0.3f, 1000.0f) * ViewMatrix(cameraAt, cameraRotation);
    const ClipPoint c = Apply(vp, point);
    return {c.x / c.w, c.y / c.w, c.z / c.w, c.w > 0};
}

TEST(SceneView, TheCameraLooksAlongItsForwardWithRightAndUpOnScreen) {
    const Quaternion ahead = Quaternion::Identity();
    const Ndc centre = Project({}, ahead, 90, 1, {0, 0, 5});
    EXPECT_TRUE(centre.inFront);
    EXPECT_NEAR(centre.x, 0, 1e-6);
    EXPECT_NEAR(centre.y, 0, 1e-6);
    EXPECT_GT(centre.z, -1);
    EXPECT_LT(centre.z, 1);
    // At 90 degrees a point as far aside as ahead is on the edge; a wider window shows more.
    EXPECT_NEAR(Project({}, ahead, 90, 1, {5, 0, 5}).x, 1, 1e-5);
    EXPECT_NEAR(Project({}, ahead, 90, 2, {5, 0, 5}).x, 0.5, 1e-5);
    EXPECT_NEAR(Project({}, ahead, 90, 1, {0, 5, 5}).y, 1, 1e-5);
    EXPECT_FALSE(Project({}, ahead, 90, 1, {0, 0, -5}).inFront);

    // Turned a quarter to the right from x = 10, it looks along +X; its right is then -Z.
    const Quaternion right = Quaternion::Euler(0, 90, 0);
    const Ndc turned = Project({10, 0, 0}, right, 60, 1, {15, 0, 0});
    EXPECT_TRUE(turned.inFront);
    EXPECT_NEAR(turned.x, 0, 1e-5);
    EXPECT_GT(Project({10, 0, 0}, right, 60, 1, {15, 0, -1}).x, 0.1f);
    // Pitched down, what lies ahead on the ground rises toward the middle of the view.
    EXPECT_GT(Project({0, 5, 0}, Quaternion::Euler(30, 0, 0), 60, 1, {0, 0, 8}).y,
              Project({0, 5, 0}, Quaternion::Identity(), 60, 1, {0, 0, 8}).y);
}

class SceneBuilderTest : public ::testing::Test {
  protected:
    GameObject* Renderer(const char* name, engine::Primitive primitive, Vector3 size,
                         std::shared_ptr<engine::Material> material) {
        GameObject* o = GameObject::Create(name);
        auto* r = o->AddComponent<engine::MeshRenderer>();
        r->primitive = primitive;
        r->size = size;
        r->material = std::move(material);
        return o;
    }
    static std::shared_ptr<engine::Material> Plain(engine::Color color) {
        auto m = std::make_shared<engine::Material>();
        m->color = color;
        return m;
    }
    // The triangles whose corners all sit at height y.
    static std::vector<const SceneVertex*> AtHeight(const SceneFrame& frame, float y) {
        std::vector<const SceneVertex*> found;
        for (std::size_t i = 0; i + 2 < frame.vertices.size(); i += 3) {
            const SceneVertex* t = &frame.vertices[i];
            if (t[0].position.y == y && t[1].position.y == y && t[2].position.y == y)
                found.push_back(t);
        }
        return found;
    }
    static void ExpectNormal(const SceneVertex* t, Vector3 normal) {
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(t[k].normal.x, normal.x, 1e-5);
            EXPECT_NEAR(t[k].normal.y, normal.y, 1e-5);
            EXPECT_NEAR(t[k].normal.z, normal.z, 1e-5);
        }
    }
    engine::Engine engine;
    SceneBuilder builder;
    SceneFrame frame;
};

TEST_F(SceneBuilderTest, DrawsRenderersThatAreOnThroughTheShowingCamera) {
    builder.Build(16.0f / 9.0f, frame);
    EXPECT_FALSE(frame.hasCamera);

    GameObject* camera = GameObject::Create("Camera");
    camera->AddComponent<engine::Camera>()->fieldOfView = 50;
    camera->transform().SetPosition({0, 2, -10});
    Renderer("Box", engine::Primitive::Box, {1, 1, 1}, Plain({0.8f, 0.2f, 0.2f, 1}));
    Renderer("Hidden", engine::Primitive::Sphere, {1, 1, 1}, nullptr)->SetActive(false);
    Renderer("Off", engine::Primitive::Sphere, {1, 1, 1}, nullptr)
        ->GetComponent<engine::MeshRenderer>()
        ->SetEnabled(false);

    builder.Build(16.0f / 9.0f, frame);
    ASSERT_TRUE(frame.hasCamera);
    ASSERT_EQ(frame.batches.size(), 1u);
    EXPECT_EQ(frame.vertices.size(), 36u);
    EXPECT_EQ(frame.batches[0].texture, nullptr);
    EXPECT_EQ(frame.view.m, ViewMatrix({0, 2, -10}, Quaternion::Identity()).m);

    // Flat faces: every corner carries its face's outward normal and the material's colour,
    // to be lit when drawn.
    const auto top = AtHeight(frame, 0.5f);
    const auto bottom = AtHeight(frame, -0.5f);
    ASSERT_EQ(top.size(), 2u);
    ASSERT_EQ(bottom.size(), 2u);
    ExpectNormal(top[0], {0, 1, 0});
    ExpectNormal(bottom[1], {0, -1, 0});
    EXPECT_EQ(top[0][0].color, (engine::Color{0.8f, 0.2f, 0.2f, 1}));
}

TEST_F(SceneBuilderTest, AMirroredObjectIsStillLitFromAbove) {
    GameObject* box = Renderer("Box", engine::Primitive::Box, {2, 2, 2}, Plain({1, 1, 1, 1}));
    box->transform().SetLocalScale({-1, 1, 1});
    builder.AddRenderer(*box->GetComponent<engine::MeshRenderer>(), frame);
    const auto top = AtHeight(frame, 1.0f);
    ASSERT_EQ(top.size(), 2u);
    ExpectNormal(top[0], {0, 1, 0});
    ExpectNormal(top[1], {0, 1, 0});
}

TEST_F(SceneBuilderTest, TextureCoordinatesCoverAPlaneOnceAndFollowTheOffset) {
    auto material = Plain({1, 1, 1, 1});
    material->mainTexture = engine::Texture::Checker("Floor", {1, 1, 1}, {0, 0, 0}, 4);
    material->mainTextureOffset = {0.25f, 0};
    material->mainTextureScale = {2, 1};
    GameObject* floor = Renderer("Floor", engine::Primitive::Plane, {10, 0, 10}, material);
    floor->transform().SetPosition({3, 0, 0});
    builder.AddRenderer(*floor->GetComponent<engine::MeshRenderer>(), frame);
    ASSERT_EQ(frame.batches.size(), 1u);
    EXPECT_EQ(frame.batches[0].texture, material->mainTexture);
    float minU = 1e9f, maxU = -1e9f, minV = 1e9f, maxV = -1e9f;
    for (const auto& v : frame.vertices) {
        minU = std::min(minU, v.uv.x);
        maxU = std::max(maxU, v.uv.x);
        minV = std::min(minV, v.uv.y);
        maxV = std::max(maxV, v.uv.y);
        // The corner at the smallest x and z is where the texture starts.
        if (v.position.x == -2 && v.position.z == -5) {
            EXPECT_NEAR(v.uv.x, 0.25f, 1e-6);
        }
    }
    EXPECT_NEAR(minU, 0.25f, 1e-6);
    EXPECT_NEAR(maxU, 2.25f, 1e-6);
    EXPECT_NEAR(minV, 0.0f, 1e-6);
    EXPECT_NEAR(maxV, 1.0f, 1e-6);
}

// What is behind the camera is not drawn; what is drawn goes nearest first, floors before the
// rest, so the depth test spares the pixels behind; planes show both sides, boxes their outside.
TEST_F(SceneBuilderTest, OnlyWhatIsInViewIsDrawnNearestFirst) {
    GameObject* camera = GameObject::Create("Camera");
    camera->AddComponent<engine::Camera>();
    camera->transform().SetPosition({0, 1, -10});
    Renderer("Far", engine::Primitive::Box, {1, 1, 1}, Plain({1, 0, 0, 1}))
        ->transform()
        .SetPosition({0, 0, 20});
    Renderer("Near", engine::Primitive::Box, {1, 1, 1}, Plain({0, 1, 0, 1}))
        ->transform()
        .SetPosition({0, 0, 0});
    Renderer("Floor", engine::Primitive::Plane, {50, 0, 50}, Plain({0, 0, 1, 1}));
    Renderer("Behind", engine::Primitive::Box, {1, 1, 1}, Plain({1, 1, 1, 1}))
        ->transform()
        .SetPosition({0, 0, -20});
    Renderer("FarBehind", engine::Primitive::Box, {1, 1, 1}, Plain({1, 1, 1, 1}))
        ->transform()
        .SetPosition({0, 0, -300});
    builder.Build(16.0f / 9.0f, frame);
    EXPECT_EQ(frame.culled, 2);
    // Close behind the camera, the box may still cast a shadow into the view: it only casts.
    ASSERT_EQ(frame.batches.size(), 4u);
    EXPECT_EQ(frame.batches[3].kind, app::window::BatchKind::Caster);
    EXPECT_EQ(frame.vertices[static_cast<std::size_t>(frame.batches[3].first)].position.z, -20.5f);
    auto colour = [&](const app::window::SceneBatch& b) {
        return frame.vertices[static_cast<std::size_t>(b.first)].color;
    };
    EXPECT_TRUE(frame.batches[0].twoSided);
    EXPECT_GT(colour(frame.batches[0]).b, 0);
    EXPECT_GT(colour(frame.batches[1]).g, 0);
    EXPECT_GT(colour(frame.batches[2]).r, 0);
    EXPECT_FALSE(frame.batches[1].twoSided);
}

// A playing effect gives off quads that face the camera, drawn after everything solid; they
// thin out as the effect ages, and a stopped effect shows nothing.
TEST_F(SceneBuilderTest, PlayingEffectsShowAsGlowingQuads) {
    GameObject* camera = GameObject::Create("Camera");
    camera->AddComponent<engine::Camera>();
    camera->transform().SetPosition({0, 0, -10});
    Renderer("Box", engine::Primitive::Box, {1, 1, 1}, Plain({1, 1, 1, 1}));
    auto* effect = GameObject::Create("Flash")->AddComponent<engine::ParticleSystem>();
    effect->duration = 1.0f;
    effect->startColor = {1, 0.5f, 0, 1};
    effect->Play();
    engine.Step();
    builder.Build(1.0f, frame);
    ASSERT_EQ(frame.batches.size(), 2u);
    const auto& glow = frame.batches.back();
    EXPECT_EQ(glow.kind, app::window::BatchKind::Glow);
    ASSERT_GT(glow.count, 0);
    // Facing the camera, which looks along +Z: each quad lies flat in x and y.
    const auto* q = &frame.vertices[static_cast<std::size_t>(glow.first)];
    EXPECT_NEAR(q[0].position.z, q[1].position.z, 1e-4);
    EXPECT_NEAR(q[0].position.z, q[2].position.z, 1e-4);
    const float early = q[0].color.a;

    for (int i = 0; i < 40; ++i) engine.Step();
    builder.Build(1.0f, frame);
    ASSERT_EQ(frame.batches.back().kind, app::window::BatchKind::Glow);
    EXPECT_LT(frame.vertices[static_cast<std::size_t>(frame.batches.back().first)].color.a, early);

    effect->Stop();
    builder.Build(1.0f, frame);
    EXPECT_EQ(frame.batches.size(), 1u);
}

// The level shown lights the frame: its own lighting wins over the scene root's, the root's
// shows when no level's is on, and a scene without any gets the defaults.
TEST_F(SceneBuilderTest, TheLightingOfTheLevelShownWins) {
    GameObject* camera = GameObject::Create("Camera");
    camera->AddComponent<engine::Camera>();
    camera->transform().SetPosition({0, 2, -10});
    builder.Build(1.0f, frame);
    const app::window::SceneLight defaults = app::window::DefaultLight();
    EXPECT_EQ(frame.light.toSun, defaults.toSun);
    EXPECT_EQ(frame.fogEnd, engine::SceneLighting().fogEnd);

    GameObject* root = GameObject::Create("Scene");
    auto* rootLight = root->AddComponent<engine::SceneLighting>();
    rootLight->fogColor = {0.1f, 0.2f, 0.3f, 1};
    GameObject* levels[2] = {GameObject::Create("Level 1"), GameObject::Create("Level 2")};
    for (int i = 0; i < 2; ++i) {
        levels[i]->transform().SetParent(&root->transform());
        auto* l = levels[i]->AddComponent<engine::SceneLighting>();
        l->sunDirection = {0, 0, i == 0 ? 2.0f : -2.0f};  // any length
        l->shadows = i == 0;
    }
    levels[1]->SetActive(false);
    builder.Build(1.0f, frame);
    EXPECT_EQ(frame.light.toSun, Vector3(0, 0, 1));
    EXPECT_TRUE(frame.light.shadows);

    levels[0]->SetActive(false);
    levels[1]->SetActive(true);
    builder.Build(1.0f, frame);
    EXPECT_EQ(frame.light.toSun, Vector3(0, 0, -1));
    EXPECT_FALSE(frame.light.shadows);

    levels[1]->SetActive(false);
    builder.Build(1.0f, frame);
    EXPECT_EQ(frame.fog, rootLight->fogColor);
    EXPECT_EQ(frame.light.toSun, defaults.toSun);
}

// The sun's depth map covers the ground round and ahead of the camera, and something standing
// toward the sun lies nearer to it than the ground it shades.
TEST_F(SceneBuilderTest, TheSunsBoxHoldsTheGroundAheadOfTheCamera) {
    GameObject* camera = GameObject::Create("Camera");
    camera->AddComponent<engine::Camera>();
    camera->transform().SetPosition({5, 3, -10});
    builder.Build(16.0f / 9.0f, frame);
    const app::window::Mat4& sun = frame.light.sunMatrix;
    for (Vector3 p :
         {Vector3(5, 0, -10), Vector3(5, 0, 20), Vector3(-10, 0, 10), Vector3(20, 8, 5)}) {
        const ClipPoint c = Apply(sun, p);
        EXPECT_LT(std::fabs(c.x), 1.0f) << p.x << " " << p.z;
        EXPECT_LT(std::fabs(c.y), 1.0f) << p.x << " " << p.z;
        EXPECT_LT(std::fabs(c.z), 1.0f) << p.x << " " << p.z;
    }
    const Vector3 ground{5, 0, 10};
    EXPECT_LT(Apply(sun, ground + frame.light.toSun * 3.0f).z, Apply(sun, ground).z);
    // Far ahead is beyond it: the map's texels go where the camera sees detail.
    const ClipPoint far = Apply(sun, {5, 0, 200});
    EXPECT_GT(std::max(std::fabs(far.x), std::fabs(far.y)), 1.0f);
}

// A camera that moves a little keeps the sun's box, so the still world's map is kept; one that
// goes on moves it.
TEST_F(SceneBuilderTest, TheSunsBoxMovesInSteps) {
    GameObject* camera = GameObject::Create("Camera");
    camera->AddComponent<engine::Camera>();
    camera->transform().SetPosition({5.2f, 3, -10.1f});
    builder.Build(16.0f / 9.0f, frame);
    const app::window::Mat4 first = frame.light.sunMatrix;
    camera->transform().SetPosition({5.45f, 3.1f, -10.3f});
    builder.Build(16.0f / 9.0f, frame);
    EXPECT_EQ(frame.light.sunMatrix.m, first.m);
    camera->transform().SetPosition({15, 3, -10});
    builder.Build(16.0f / 9.0f, frame);
    EXPECT_NE(frame.light.sunMatrix.m, first.m);
}

// While a gun's effect plays, its tracer rounds fly from the muzzle to the first solid thing in
// line, a flash and a light mark the strike there, and the muzzle's own light is lit; once the
// effect stops, nothing of it is drawn or lit.
TEST_F(SceneBuilderTest, TracersStopAtWhatTheyStrikeWhichFlashesAndIsLit) {
    engine.System<engine::PhysicsSystem>();
    GameObject* camera = GameObject::Create("Camera");
    camera->AddComponent<engine::Camera>();
    camera->transform().SetPosition({6, 3, -6});
    camera->transform().LookAt({0, 1, 15});
    GameObject* muzzle = GameObject::Create("Muzzle");
    muzzle->transform().SetPosition({0, 1, 0});
    auto* flash = muzzle->AddComponent<engine::ParticleSystem>();
    flash->loop = true;
    auto* tracer = muzzle->AddComponent<engine::Tracer>();
    tracer->length = 50;
    tracer->rounds = 3;
    auto* light = muzzle->AddComponent<engine::PointLight>();
    light->range = 7;
    GameObject* wall = GameObject::Create("Wall");
    wall->transform().SetPosition({0, 1, 20});
    wall->AddComponent<engine::BoxCollider>()->size = {10, 10, 1};
    engine.Step();

    builder.Build(1.0f, frame);
    EXPECT_TRUE(frame.pointLights.empty());  // the effect does not play yet
    for (const SceneBatch& b : frame.batches) EXPECT_NE(b.kind, BatchKind::Glow);

    flash->Play();
    for (int i = 0; i < 7; ++i) engine.Step();
    builder.Build(1.0f, frame);
    // The muzzle's light and the strike's, the nearer to the camera first.
    ASSERT_EQ(frame.pointLights.size(), 2u);
    EXPECT_EQ(frame.pointLights[0].position, (Vector3{0, 1, 0}));
    EXPECT_FLOAT_EQ(frame.pointLights[0].range, 7.0f);
    EXPECT_NEAR(frame.pointLights[1].position.z, 19.3f, 0.05f);  // just before the wall's face
    // The last glow: three streaks and the flash (the effect's own particles come before it),
    // none of them beyond the wall.
    const SceneBatch& rounds = frame.batches.back();
    ASSERT_EQ(rounds.kind, BatchKind::Glow);
    EXPECT_EQ(rounds.count, 6 * 4);
    float farthest = 0;
    for (int k = rounds.first; k < rounds.first + rounds.count; ++k)
        farthest = std::max(farthest, frame.vertices[static_cast<std::size_t>(k)].position.z);
    EXPECT_LT(farthest, 19.5f + 1.0f);
    EXPECT_GT(farthest, 5.0f);

    // With the wall gone the rounds fly their whole length, and nothing flashes.
    wall->SetActive(false);
    engine.Step();
    builder.Build(1.0f, frame);
    EXPECT_EQ(frame.pointLights.size(), 1u);

    flash->Stop();
    builder.Build(1.0f, frame);
    EXPECT_TRUE(frame.pointLights.empty());
}

// A thin pole the camera stands in would fill the view with its inside: it only casts its
// shadow then. A thick thing round the camera, or a pole beside it, is drawn as ever.
TEST_F(SceneBuilderTest, APoleThroughTheCameraIsNotDrawn) {
    GameObject* camera = GameObject::Create("Camera");
    camera->AddComponent<engine::Camera>();
    camera->transform().SetPosition({0, 3, 0});
    GameObject* pole =
        Renderer("Pole", engine::Primitive::Cylinder, {0.4f, 8, 0.4f}, Plain({1, 0.85f, 0.1f, 1}));
    pole->transform().SetPosition({0.3f, 4, 0});
    Renderer("Ahead", engine::Primitive::Box, {1, 1, 1}, Plain({1, 1, 1, 1}))
        ->transform()
        .SetPosition({0, 3, 6});
    auto kinds = [&] {
        builder.Build(1.0f, frame);
        int opaque = 0, casters = 0;
        for (const SceneBatch& b : frame.batches) {
            opaque += b.kind == BatchKind::Opaque;
            casters += b.kind == BatchKind::Caster;
        }
        return std::pair{opaque, casters};
    };
    EXPECT_EQ(kinds(), std::pair(1, 1));  // the box ahead; the pole only casts

    pole->transform().SetPosition({1.5f, 4, 3});  // beside the camera, in view
    EXPECT_EQ(kinds(), std::pair(2, 0));

    // A hall the camera stands in is no pole.
    pole->transform().SetPosition({0, 4, 0});
    pole->GetComponent<engine::MeshRenderer>()->size = {12, 8, 12};
    EXPECT_EQ(kinds().first, 2);
}

}  // namespace

namespace {

// Renderers below a static group are merged by area into static meshes, drawn from there and
// not one by one; a change to one of them makes its group's meshes again, and a group that is
// switched off gives its renderers back to the frame.
TEST_F(SceneBuilderTest, AStaticGroupIsMergedByAreaAndMadeAgainWhenItChanges) {
    GameObject* camera = GameObject::Create("Camera");
    camera->AddComponent<engine::Camera>();
    camera->transform().SetPosition({0, 1, -10});
    GameObject* group = GameObject::Create("Dressing");
    group->AddComponent<engine::StaticBatch>()->chunk = 10;
    const Vector3 at[] = {{0, 0, 0}, {2, 0, 3}, {12, 0, 3}, {0, 0, 600}};
    std::vector<GameObject*> boxes;
    for (Vector3 p : at) {
        GameObject* box = Renderer("Box", engine::Primitive::Box, {1, 1, 1}, Plain({1, 0, 0, 1}));
        box->transform().SetParent(&group->transform());
        box->transform().SetPosition(p);
        boxes.push_back(box);
    }
    Renderer("Loose", engine::Primitive::Box, {1, 1, 1}, Plain({0, 1, 0, 1}));

    builder.Build(16.0f / 9.0f, frame);
    ASSERT_EQ(frame.batches.size(), 1u) << "only the loose box is drawn on its own";
    // Two areas in view (the first two boxes share one), the far one past the fog.
    ASSERT_EQ(frame.statics.size(), 2u);
    EXPECT_EQ(frame.statics[0].kind, app::window::BatchKind::Opaque);
    EXPECT_EQ(frame.statics[0].mesh->vertices.size(), 72u);
    EXPECT_EQ(frame.statics[1].mesh->vertices.size(), 36u);
    EXPECT_LT(frame.statics[0].depth, frame.statics[1].depth);
    EXPECT_TRUE(frame.statics[0].mesh->casts);
    const std::uint64_t first = frame.statics[0].mesh->id;

    builder.Build(16.0f / 9.0f, frame);
    EXPECT_EQ(frame.statics[0].mesh->id, first) << "kept while nothing changes";

    boxes[1]->transform().SetPosition({3, 0, 3});
    builder.Build(16.0f / 9.0f, frame);
    ASSERT_EQ(frame.statics.size(), 2u);
    EXPECT_NE(frame.statics[0].mesh->id, first);
    float maxX = -1e9f;
    for (const SceneVertex& v : frame.statics[0].mesh->vertices)
        maxX = std::max(maxX, v.position.x);
    EXPECT_FLOAT_EQ(maxX, 3.5f);

    boxes[0]->SetActive(false);
    builder.Build(16.0f / 9.0f, frame);
    EXPECT_EQ(frame.statics[0].mesh->vertices.size(), 36u);

    group->SetActive(false);
    builder.Build(16.0f / 9.0f, frame);
    EXPECT_TRUE(frame.statics.empty());
    EXPECT_EQ(frame.batches.size(), 1u) << "switched off with their group";
    group->GetComponent<engine::StaticBatch>()->SetEnabled(false);
    group->SetActive(true);
    builder.Build(16.0f / 9.0f, frame);
    EXPECT_TRUE(frame.statics.empty());
    // The loose box, the two boxes near and the far one (only merged areas give way to the fog).
    EXPECT_EQ(frame.batches.size(), 4u) << "a group that is off draws its renderers one by one";
}

// The ground is static too: lit from its faces' normals, coloured from the material toward
// the hills' colour as it rises, and casting no shadow on itself.
TEST_F(SceneBuilderTest, TheGroundIsDrawnInPiecesThatFadeToTheHillsColour) {
    GameObject* camera = GameObject::Create("Camera");
    camera->AddComponent<engine::Camera>();
    camera->transform().SetPosition({0, 5, -20});
    GameObject* ground = GameObject::Create("Ground");
    auto* terrain = ground->AddComponent<engine::Terrain>();
    terrain->size = {300, 300};
    terrain->flat = {100, 100};
    terrain->cell = 10;
    terrain->material = Plain({0.2f, 0.6f, 0.2f, 1});
    terrain->hillColor = {0.5f, 0.4f, 0.3f, 1};

    builder.Build(16.0f / 9.0f, frame);
    ASSERT_FALSE(frame.statics.empty());
    std::size_t triangles = 0;
    bool flatGreen = false, hillBrown = false;
    for (const app::window::StaticDraw& d : frame.statics) {
        EXPECT_FALSE(d.mesh->casts);
        EXPECT_FALSE(d.shadow);
        if (d.kind != app::window::BatchKind::Opaque) continue;
        triangles += d.mesh->vertices.size() / 3;
        for (const SceneVertex& v : d.mesh->vertices) {
            EXPECT_GT(v.normal.y, 0);
            if (v.position.y == 0 && v.color.g > 2 * v.color.r) flatGreen = true;
            if (v.position.y > 10 && v.color.r > v.color.g) hillBrown = true;
        }
    }
    EXPECT_GT(triangles, 0u);
    EXPECT_LE(triangles, 30u * 30u * 2u);
    EXPECT_TRUE(flatGreen);
    EXPECT_TRUE(hillBrown);
}

}  // namespace

// Ground out of the sun's box is drawn without its shadow; toward the fog's end the ground is
// left out only where a whole square of four pieces lies beyond it.
TEST_F(SceneBuilderTest, TheGroundFarAwaySkipsTheShadowAndGivesWayToTheFogInSquares) {
    GameObject* camera = GameObject::Create("Camera");
    camera->AddComponent<engine::Camera>();
    camera->transform().SetPosition({0, 5, -280});
    auto* light = GameObject::Create("Scene")->AddComponent<engine::SceneLighting>();
    light->fogStart = 20;
    light->fogEnd = 170;
    GameObject* ground = GameObject::Create("Ground");
    auto* terrain = ground->AddComponent<engine::Terrain>();
    terrain->size = {600, 600};
    terrain->flat = {600, 600};
    terrain->cell = 10;
    terrain->material = Plain({0.2f, 0.6f, 0.2f, 1});

    builder.Build(16.0f / 9.0f, frame);
    int shaded = 0, unshaded = 0, pastTheFog = 0;
    for (const app::window::StaticDraw& d : frame.statics) {
        if (d.kind != app::window::BatchKind::Opaque) continue;
        (d.shaded ? shaded : unshaded) += 1;
        const app::window::StaticMesh& m = *d.mesh;
        ASSERT_GE(m.fogRadius, m.radius);
        EXPECT_LT((m.fogCentre - camera->transform().position()).Magnitude() - m.fogRadius,
                  light->fogEnd);
        if (d.depth >= light->fogEnd) ++pastTheFog;
    }
    EXPECT_GT(shaded, 0);
    EXPECT_GT(unshaded, 0);
    EXPECT_GT(pastTheFog, 0);
}
