#include "app/window/model.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/window/scene_view.h"
#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

using namespace app::window;

namespace {

using app::window::Model;
using app::window::NodePose;
using engine::Vector3;

const std::string kModels = std::string(TRIFORM_CONTENT_DIR) + "/models";

engine::AnimatorState State(const char* name, float length, bool loop) {
    engine::AnimatorState s;
    s.name = name;
    s.length = length;
    s.loop = loop;
    return s;
}

std::shared_ptr<const Model> Read(const std::string& name) {
    std::string error;
    std::vector<std::string> warnings;
    auto model = app::window::LoadModel(kModels + "/" + name + ".gltf", error, warnings);
    EXPECT_TRUE(model) << error;
    EXPECT_TRUE(warnings.empty()) << name << ": " << warnings.front();
    return model;
}

// The extent of the posed model along x and z.
Vector3 PosedSize(const Model& model, const std::string& clip, float time) {
    std::vector<NodePose> pose;
    std::vector<app::window::Mat4> matrices;
    app::window::RestPose(model, pose);
    if (!clip.empty()) app::window::ApplyClip(*model.FindClip(clip), time, 1.0f, pose);
    app::window::NodeMatrices(model, pose, matrices);
    Vector3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    for (std::size_t n = 0; n < model.nodes.size(); ++n)
        for (const auto& tris : model.nodes[n].meshes)
            for (const Vector3& p : tris.positions) {
                const Vector3 w = app::window::TransformPoint(matrices[n], p);
                if (pose[n].scale.x < 0.01f) continue;  // folded away
                lo = {std::min(lo.x, w.x), std::min(lo.y, w.y), std::min(lo.z, w.z)};
                hi = {std::max(hi.x, w.x), std::max(hi.y, w.y), std::max(hi.z, w.z)};
            }
    return hi - lo;
}

// Every shipped model reads without a word, and carries the clips the game's states play for
// their real lengths.
TEST(Models, ShippedModelsLoadCleanlyWithTheirClips) {
    const struct {
        const char* model;
        std::vector<std::pair<const char*, float>> clips;
        bool paint;  // has a surface the form's skin covers
    } cases[] = {
        {"Robot", {{"Hit", 0}, {"Death", 0}, {"Move", 0}}, true},
        {"Deer", {{"Hit", 0}, {"Death", 0}, {"Move", 0}}, true},
        {"Car", {{"Move", 0}}, true},
        {"RobotToCar", {{"RobotToCar", 1.667f}, {"CarToRobot", 1.667f}}, true},
        {"RobotToDeer", {{"RobotToDear", 1.5f}, {"DearToRobot", 1.5f}}, true},
        {"GatlingGun",
         {{"BringGun", 1.5f},
          {"TakeBackGun", 1.5f},
          {"DeerGunBring", 1.5f},
          {"DeerGunBack", 1.5f},
          {"BringCarGun", 1.5f},
          {"BackCarGun", 1.5f}},
         false},
        {"EnemyBuilding", {{"EnemyBuilding", 0}}, false},
        {"TelePorter", {{"EnemyBuilding", 0}}, false},
        {"PowerHouse", {}, true},
        {"Soldier", {{"Run", 0}, {"Shoot", 0}, {"Die", 0}}, false},
        {"Drone", {{"Idle", 0}}, false},
        {"PowerUp", {{"Idle", 0}}, true},
        {"Crate", {}, false},
        {"Wall", {}, false},
        {"Tree", {}, false},
        {"FarTree", {}, false},
        {"Rock", {}, false},
        {"Fence", {}, false},
        {"LampPost", {}, false},
    };
    std::size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(kModels))
        files += e.path().extension() == ".gltf";
    EXPECT_EQ(files, std::size(cases)) << "a model without a case here";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        auto model = Read(c.model);
        if (!model) continue;
        EXPECT_GT(model->triangleCount, 20);
        for (const auto& [name, length] : c.clips) {
            const auto* clip = model->FindClip(name);
            ASSERT_NE(clip, nullptr) << name;
            if (length > 0) {
                EXPECT_NEAR(clip->length, length, 1e-4) << name;
            }
        }
        bool paint = false;
        for (const auto& s : model->surfaces) paint = paint || s.paint;
        EXPECT_EQ(paint, c.paint);
    }
}

// The change models start as the robot stands and end as the car or deer: the car is long,
// the robot is not.
TEST(Models, TheRobotFoldsIntoTheCarAndBack) {
    auto change = Read("RobotToCar");
    auto robot = Read("Robot");
    auto car = Read("Car");
    ASSERT_TRUE(change && robot && car);
    const Vector3 standing = PosedSize(*change, "RobotToCar", 0);
    const Vector3 folded = PosedSize(*change, "RobotToCar", 1.667f);
    const Vector3 robotSize = PosedSize(*robot, "", 0), carSize = PosedSize(*car, "", 0);
    EXPECT_NEAR(standing.y, robotSize.y, 0.05f);
    EXPECT_NEAR(folded.z, carSize.z, 0.05f);
    EXPECT_NEAR(folded.y, carSize.y, 0.05f);
    EXPECT_GT(folded.z, standing.z * 3);
    // Halfway through, the parts are on their way: neither shape yet.
    const Vector3 half = PosedSize(*change, "RobotToCar", 0.83f);
    EXPECT_GT(half.z, standing.z + 0.3f);
    EXPECT_LT(half.z, folded.z - 0.3f);
    // Culling takes the furthest any part gets, not the standing robot's size.
    EXPECT_GE(change->reach, folded.z / 2);
    EXPECT_LT(robot->reach, folded.z / 2);
    // The way back ends where the way there began.
    const Vector3 back = PosedSize(*change, "CarToRobot", 1.667f);
    EXPECT_NEAR(back.y, standing.y, 0.01f);
    EXPECT_NEAR(back.z, standing.z, 0.01f);
}

// The woods beyond a place's rim are drawn with a lighter build of the fir: as tall, as wide
// (within what its fewer sides make of it), in the same colours, on well under the triangles.
TEST(Models, TheFarTreeIsTheNearTreeOnFewerTriangles) {
    auto near = Read("Tree");
    auto far = Read("FarTree");
    ASSERT_TRUE(near && far);
    const Vector3 a = PosedSize(*near, "", 0), b = PosedSize(*far, "", 0);
    EXPECT_NEAR(b.y, a.y, 0.01f);
    EXPECT_NEAR(b.x, a.x, 0.08f * a.x);
    EXPECT_NEAR(b.z, a.z, 0.08f * a.z);
    EXPECT_NEAR(far->reach, near->reach, 0.05f * near->reach);
    EXPECT_LE(far->triangleCount * 5, near->triangleCount * 3)
        << far->triangleCount << " against " << near->triangleCount;
    ASSERT_EQ(far->surfaces.size(), near->surfaces.size());
    for (std::size_t i = 0; i < near->surfaces.size(); ++i) {
        EXPECT_EQ(far->surfaces[i].name, near->surfaces[i].name);
        EXPECT_EQ(far->surfaces[i].color, near->surfaces[i].color) << near->surfaces[i].name;
    }
}

class BrokenModels : public ::testing::Test {
  protected:
    void SetUp() override { std::filesystem::create_directories(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = (dir / name).string();
        std::ofstream(path) << text;
        return path;
    }
    std::filesystem::path dir = std::filesystem::path(testing::TempDir()) /
                                ("triform_models_" + std::to_string(static_cast<long>(getpid())));
};

TEST_F(BrokenModels, AModelThatCannotBeReadIsAnErrorNamingTheFile) {
    const struct {
        const char* name;
        const char* text;
        const char* why;
    } cases[] = {
        {"cut.gltf", R"({"asset": {"version": "2.0"}, "nodes": [)", ""},
        {"empty.gltf", R"({"asset": {"version": "2.0"}, "nodes": [{"name": "Root"}]})",
         "no triangles"},
        // A mesh whose positions reach past the end of their buffer.
        {"short.gltf",
         R"({"asset": {"version": "2.0"}, "nodes": [{"mesh": 0}],
             "meshes": [{"primitives": [{"attributes": {"POSITION": 0}}]}],
             "accessors": [{"bufferView": 0, "componentType": 5126, "count": 30, "type": "VEC3",
                            "min": [0, 0, 0], "max": [1, 1, 1]}],
             "bufferViews": [{"buffer": 0, "byteLength": 12}],
             "buffers": [{"byteLength": 12, "uri": "data:application/octet-stream;base64,AAAAAAAAAAAAAAAA"}]})",
         ""},
        {"loop.gltf",
         R"({"asset": {"version": "2.0"}, "nodes": [{"children": [1]}, {"children": [0]}]})",
         "loop"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Write(c.name, c.text);
        std::string error;
        std::vector<std::string> warnings;
        EXPECT_FALSE(app::window::LoadModel(path, error, warnings));
        EXPECT_NE(error.find("model file '" + path + "'"), std::string::npos) << error;
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
    }
}

// A renderer whose model will not load draws its primitive, and the error is told once, not
// every frame.
TEST_F(BrokenModels, ARendererWithABrokenModelDrawsItsPrimitive) {
    engine::Engine engine;
    engine::ScopedLogCapture logs;
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->file = Write("broken.gltf", "{ not json");
    engine::GameObject::Create("Camera")->AddComponent<engine::Camera>();
    engine::GameObject* robot = engine::GameObject::Create("Robot");
    robot->transform().SetPosition({0, 0, 5});
    auto* r = robot->AddComponent<engine::MeshRenderer>();
    r->mesh = mesh;
    app::window::SceneBuilder builder;
    app::window::SceneFrame frame;
    for (int i = 0; i < 3; ++i) builder.Build(1.0f, frame);
    EXPECT_EQ(frame.vertices.size(), 36u);  // the unit box
    EXPECT_EQ(logs->CountContaining(engine::LogLevel::Error, "broken.gltf"), 1);
}

class ModelRenderer : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::GameObject* camera = engine::GameObject::Create("Camera");
        camera->AddComponent<engine::Camera>();
        camera->transform().SetPosition({0, 1, -8});
    }
    engine::MeshRenderer* Place(const std::string& model, engine::Vector3 at) {
        auto mesh = std::make_shared<engine::Mesh>();
        mesh->file = kModels + "/" + model + ".gltf";
        engine::GameObject* o = engine::GameObject::Create(model);
        o->transform().SetPosition(at);
        auto* r = o->AddComponent<engine::MeshRenderer>();
        r->mesh = mesh;
        r->material = std::make_shared<engine::Material>();
        return r;
    }
    static float Width(const app::window::SceneFrame& frame, app::window::BatchKind kind) {
        float lo = 1e9f, hi = -1e9f;
        for (const auto& b : frame.batches)
            if (b.kind == kind)
                for (int i = b.first; i < b.first + b.count; ++i) {
                    lo = std::min(lo, frame.vertices[static_cast<std::size_t>(i)].position.z);
                    hi = std::max(hi, frame.vertices[static_cast<std::size_t>(i)].position.z);
                }
        return hi - lo;
    }
    engine::Engine engine;
    app::window::SceneBuilder builder;
    app::window::SceneFrame frame;
};

// The renderer follows the animator's state and time: the change model is as long as the car
// once "RobotToCar" has played, and a state change blends instead of jumping.
TEST_F(ModelRenderer, TheAnimatorsStateAndTimePoseTheModel) {
    engine::MeshRenderer* r = Place("RobotToCar", {0, 0, 0});
    auto* animator = r->gameObject().AddComponent<engine::Animator>();
    animator->states = {State("Idle", 1.0f, true), State("RobotToCar", 1.667f, false)};
    animator->defaultState = "Idle";
    engine.Step();
    builder.Build(1.0f, frame);
    const float standing = Width(frame, app::window::BatchKind::Opaque);
    ASSERT_GT(standing, 0.3f);

    animator->Play("RobotToCar");
    for (int i = 0; i < 120; ++i) engine.Step();
    builder.Build(1.0f, frame);
    EXPECT_NEAR(Width(frame, app::window::BatchKind::Opaque), 4.1f, 0.3f);

    // Back to "Idle" (the standing robot): the first frame after shows nearly the car still.
    animator->Play("Idle");
    engine.Step();
    builder.Build(1.0f, frame);
    EXPECT_GT(Width(frame, app::window::BatchKind::Opaque), 3.0f);
    for (int i = 0; i < 30; ++i) engine.Step();
    builder.Build(1.0f, frame);
    EXPECT_NEAR(Width(frame, app::window::BatchKind::Opaque), standing, 0.05f);
}

// Walking drives the legs: the stride opens while the robot moves and closes once it stops.
TEST_F(ModelRenderer, MovingObjectsPlayTheirMoveCycle) {
    engine::MeshRenderer* r = Place("Robot", {0, 0, 0});
    builder.Build(1.0f, frame);
    const float standing = Width(frame, app::window::BatchKind::Opaque);
    const engine::Vector3 start = r->transform().position();
    // 1.2 m/s for a third of a second: a quarter of the stride, the legs spread widest.
    for (int i = 1; i <= 20; ++i) {
        r->transform().SetPosition(start + engine::Vector3(0, 0, 0.02f * static_cast<float>(i)));
        engine.Step();
        builder.Build(1.0f, frame);
    }
    EXPECT_GT(Width(frame, app::window::BatchKind::Opaque), standing + 0.15f);
    for (int i = 0; i < 60; ++i) {
        engine.Step();
        builder.Build(1.0f, frame);
    }
    EXPECT_NEAR(Width(frame, app::window::BatchKind::Opaque), standing, 0.02f);
}

// The surfaces named "Paint" take the renderer's material (its texture, offset and colour): a
// skin or a flicker shows on the model; the others keep their own colour.
TEST_F(ModelRenderer, PaintedSurfacesWearTheMaterial) {
    engine::MeshRenderer* r = Place("Robot", {0, 0, 0});
    r->material->mainTexture = engine::Texture::Checker("Skin", {1, 0, 0, 1}, {0, 0, 1, 1}, 4);
    r->material->mainTextureOffset = {0.5f, 0};
    builder.Build(1.0f, frame);
    const app::window::SceneBatch* painted = nullptr;
    const app::window::SceneBatch* plain = nullptr;
    for (const auto& b : frame.batches) {
        if (b.kind != app::window::BatchKind::Opaque) continue;
        (b.texture ? painted : plain) = &b;
    }
    ASSERT_TRUE(painted && plain);
    EXPECT_EQ(painted->texture, r->material->mainTexture);
    float minU = 1e9f;
    for (int i = painted->first; i < painted->first + painted->count; ++i)
        minU = std::min(minU, frame.vertices[static_cast<std::size_t>(i)].uv.x);
    EXPECT_NEAR(minU, 0.5f, 1e-4);

    r->material->color = {0, 1, 0, 1};
    builder.Build(1.0f, frame);
    for (const auto& b : frame.batches)
        if (b.texture) {
            EXPECT_EQ(frame.vertices[static_cast<std::size_t>(b.first)].color.r, 0.0f);
        }
}

// A child object named like a model node turns that node: the game aims the gun body.
TEST_F(ModelRenderer, AChildObjectTurnsTheNodeOfItsName) {
    engine::MeshRenderer* gun = Place("GatlingGun", {0, 0, 0});
    auto* animator = gun->gameObject().AddComponent<engine::Animator>();
    animator->states = {State("BringGun", 1.5f, false)};
    for (int i = 0; i < 100; ++i) engine.Step();
    builder.Build(1.0f, frame);
    const float ahead = Width(frame, app::window::BatchKind::Opaque);
    engine::GameObject* body = engine::GameObject::Create("GunBody");
    body->transform().SetParent(&gun->transform(), false);
    body->transform().SetLocalRotation(engine::Quaternion::Euler(0, 90, 0));
    engine.Step();
    builder.Build(1.0f, frame);
    // Turned aside, the barrels no longer reach forward.
    EXPECT_LT(Width(frame, app::window::BatchKind::Opaque), ahead - 0.4f);
}

}  // namespace
