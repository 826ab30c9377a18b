/*
 * Checks how colours are looked up from textures and materials, how texture, sprite and mesh
 * assets load from JSON, and which camera shows. The pattern and camera tests build their objects
 * directly. The asset tests share a fixture that writes JSON files to a temporary folder, points
 * ContentPaths at it, and then loads through AssetDatabase by file name without the extension.
 * Load errors are read from captured logs, so a test must start its capture before it calls Load.
 * GameObjects and cameras are created while an Engine is alive.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

#include "engine/core/engine.h"
#include "engine/render/render.h"
#include "engine/scene/asset.h"
#include "engine/scene/content_paths.h"
#include "engine/ui/ui.h"

using namespace engine;

namespace {

// Channels are exactly 0 or 1, so sampled colours can be compared with ==. The same two colours
// appear as #ff0000 and #0000ff in the fixture's checker and as 255 bytes in the PNG.
const Color kRed{1, 0, 0, 1};
const Color kBlue{0, 0, 1, 1};

TEST(Texture, PatternsRepeatAndMaterialsShiftThemByTheirOffset) {
    auto checker = Texture::Checker("board", kRed, kBlue, 2);
    // With 2 cells, 0.1 falls in cell 0 and 0.6 in cell 1. An even sum of the two cell numbers
    // gives the first colour: (0, 0) and (1, 1) are red, (1, 0) is blue.
    EXPECT_EQ(checker->Sample({0.1f, 0.1f}), kRed);
    EXPECT_EQ(checker->Sample({0.6f, 0.1f}), kBlue);
    EXPECT_EQ(checker->Sample({0.6f, 0.6f}), kRed);
    EXPECT_EQ(checker->Sample({-0.4f, 0.1f}), kBlue);  // repeats: -0.4 is 0.6

    Texture stripes;
    stripes.pattern = TexturePattern::Stripes;
    stripes.color = kRed;
    stripes.color2 = kBlue;
    stripes.cells = 4;
    // 0.3 * 4 = 1.2, which is cell 1 and so the second colour. The checker rule would add row 3 to
    // it, get 4, and give red.
    EXPECT_EQ(stripes.Sample({0.3f, 0.9f}), kBlue);

    Material m;
    EXPECT_EQ(m.Sample({0.1f, 0.1f}), Color::White());  // no texture: its colour
    m.mainTexture = checker;
    m.mainTextureOffset = {0.5f, 0};
    // The offset is added before the lookup: 0.1 + 0.5 = 0.6, the blue cell.
    EXPECT_EQ(m.Sample({0.1f, 0.1f}), kBlue);
    m.color = {0.5f, 1, 1, 1};
    // 0.6 + 0.5 = 1.1 wraps to 0.1, which is red; multiplied channel by channel with the
    // material's colour, (1, 0, 0, 1) becomes (0.5, 0, 0, 1).
    EXPECT_EQ(m.Sample({0.6f, 0.1f}), (Color{0.5f, 0, 0, 1}));
}

class RenderAssets : public ::testing::Test {
  protected:
    void SetUp() override {
        // Types are registered and the files written before any test body loads an asset by name.
        RegisterRenderTypes();
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "robot_skin.json")
            << R"({"kind": "texture", "pattern": "Checker", "color": "#ff0000", "color2": "#0000ff", "cells": 2})";
        std::ofstream(dir / "robot_skin2.json")
            << R"({"kind": "texture", "path": "skins/robot2.png"})";
        std::ofstream(dir / "robot.json")
            << R"({"kind": "material", "mainTexture": "robot_skin", "mainTextureOffset": [0.5, 0]})";
        ContentPaths::SetAssetsDirectory(dir.string());
    }
    // The folder name is the same for all tests of one process, so it is removed here to keep one
    // test's files out of the next. ContentPaths lets go of the folder before it is deleted.
    void TearDown() override {
        ContentPaths::Reset();
        std::filesystem::remove_all(dir);
    }
    // The process id keeps test programs that run at the same time out of each other's folder.
    std::filesystem::path dir = std::filesystem::path(testing::TempDir()) /
                                ("triform_render_assets-" + std::to_string(getpid()));
    Engine engine;
};

// Both loads of "robot" must give the same Material object, not equal copies: the edits below go
// through body and are read back through arm.
TEST_F(RenderAssets, RenderersNamingOneMaterialShareItsChanges) {
    auto body = GameObject::Create("Robot")->AddComponent<MeshRenderer>();
    auto arm = GameObject::Create("Arm")->AddComponent<MeshRenderer>();
    body->material = AssetDatabase::Get().Load<Material>("robot");
    arm->material = AssetDatabase::Get().Load<Material>("robot");
    ASSERT_TRUE(body->material);
    ASSERT_TRUE(body->material->mainTexture);
    EXPECT_EQ(body->material->mainTexture->pattern, TexturePattern::Checker);
    EXPECT_EQ(body->material->Sample({0.1f, 0.1f}), kBlue);

    body->material->mainTextureOffset = {0, 0};
    body->material->mainTexture = AssetDatabase::Get().Load<Texture>("robot_skin2");
    EXPECT_EQ(arm->material->mainTextureOffset, (Vector2{0, 0}));
    ASSERT_TRUE(arm->material->mainTexture);
    EXPECT_EQ(arm->material->mainTexture->pattern, TexturePattern::File);
    EXPECT_EQ(arm->material->mainTexture->path, "skins/robot2.png");
}

// A texture or sprite file is decoded when it loads; one that is missing, no PNG or broken is
// an error naming the asset and the file, and the asset still loads and draws as its colour.
TEST_F(RenderAssets, TextureAndSpriteFilesAreDecodedWhenLoaded) {
    // The fixture registers just the render types; the UI types are added before the sprite cases
    // load.
    RegisterUiTypes();
    std::filesystem::create_directories(dir / "skins");
    {
        // Two by one: red, then blue.
        png_image image{};
        // libpng's simplified API refuses an image whose version field is not set.
        image.version = PNG_IMAGE_VERSION;
        image.width = 2;
        image.height = 1;
        image.format = PNG_FORMAT_RGBA;
        const std::uint8_t pixels[] = {255, 0, 0, 255, 0, 0, 255, 255};
        // The row stride of 0 lets libpng work it out from width and format, here 2 * 4 = 8 bytes.
        // The colour map is null because RGBA has none.
        ASSERT_TRUE(png_image_write_to_file(&image, (dir / "skins/good.png").c_str(), 0, pixels, 0,
                                            nullptr));
    }
    // The eight signature bytes are right and what follows is no header, so this file passes the
    // signature test and fails one step later than fake.png. Binary mode keeps the \r\n intact.
    std::ofstream(dir / "skins/broken.png", std::ios::binary)
        << std::string("\x89PNG\r\n\x1a\n", 8) << "rest of the image";
    std::ofstream(dir / "skins/fake.png") << "GIF89a";
    const struct {
        const char* json;
        const char* error;  // empty: none
    } cases[] = {
        {R"({"kind": "texture", "path": "skins/good.png"})", ""},
        {R"({"kind": "sprite", "path": "skins/good.png"})", ""},
        {R"({"kind": "sprite", "color": "#ff0000"})", ""},
        {R"({"kind": "texture", "path": "skins/gone.png"})", "no PNG file 'skins/gone.png' in "},
        {R"({"kind": "texture", "path": "skins/fake.png"})",
         "PNG file 'skins/fake.png': not a PNG file"},
        {R"({"kind": "sprite", "path": "skins/fake.png"})",
         "PNG file 'skins/fake.png': not a PNG file"},
        {R"({"kind": "texture", "path": "skins/broken.png"})",
         "PNG file 'skins/broken.png': unreadable PNG header"},
    };
    // The number in the name is the case's position in the table. The checks after the loop use
    // asset0, asset1 and asset6, so new cases belong at the end.
    int n = 0;
    for (const auto& c : cases) {
        // A new capture for each case keeps an earlier case's errors out of the count of exactly
        // one.
        ScopedLogCapture logs;
        const std::string name = "asset" + std::to_string(n++);
        std::ofstream(dir / (name + ".json")) << c.json;
        EXPECT_TRUE(AssetDatabase::Get().Load(name)) << c.json;
        if (*c.error)
            EXPECT_EQ(logs->CountContaining(LogLevel::Error, name + ".json: " + c.error), 1)
                << c.json;
        else
            EXPECT_TRUE(logs->Messages(LogLevel::Error).empty()) << c.json;
    }
    auto texture = AssetDatabase::Get().Load<Texture>("asset0");
    auto sprite = AssetDatabase::Get().Load<Sprite>("asset1");
    ASSERT_TRUE(texture && texture->image);
    EXPECT_EQ(sprite->image, texture->image);  // one file, decoded once
    EXPECT_EQ(texture->Sample({0.25f, 0.5f}), kRed);
    EXPECT_EQ(texture->Sample({0.75f, 0.5f}), kBlue);
    // 1.75 wraps to 0.75 and -0.5 to 0.5, the same point as the line above.
    EXPECT_EQ(texture->Sample({1.75f, -0.5f}), kBlue);  // repeats
    auto broken = AssetDatabase::Get().Load<Texture>("asset6");
    ASSERT_TRUE(broken);
    EXPECT_FALSE(broken->image);
    EXPECT_EQ(broken->Sample({0.25f, 0.5f}), broken->color);
}

// A mesh names a model file that must be there, inside the content folder, and read as glTF
// with something to draw; one that does not is an error naming the file, and no mesh, so its
// renderers keep drawing their primitive.
TEST_F(RenderAssets, MeshFilesAreReadWhenLoaded) {
    std::filesystem::create_directories(dir / "models");
    // Three vertices of three 4-byte floats make the 36 bytes declared. The buffer sits in the
    // data URI, so no second file is needed.
    std::ofstream(dir / "models/robot.gltf") << R"({"asset": {"version": "2.0"},
        "nodes": [{"mesh": 0}], "meshes": [{"primitives": [{"attributes": {"POSITION": 0}}]}],
        "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3"}],
        "bufferViews": [{"buffer": 0, "byteLength": 36}],
        "buffers": [{"byteLength": 36, "uri":
            "data:application/octet-stream;base64,AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAA"}]})";
    std::ofstream(dir / "models/empty.gltf") << R"({"asset": {"version": "2.0"}})";
    // The four leading letters are right, so this one fails while being read, whereas fake.gltf is
    // turned away as no glTF file at all.
    std::ofstream(dir / "models/robot.glb", std::ios::binary) << "glTF" << std::string(8, '\0');
    std::ofstream(dir / "models/fake.gltf") << "solid robot";
    const struct {
        const char* json;
        const char* error;  // empty: it loads
    } cases[] = {
        {R"({"kind": "mesh", "path": "models/robot.gltf", "offset": [0, -1, 0], "scale": 2})", ""},
        {R"({"kind": "mesh", "path": "models/empty.gltf"})", "cannot read model file"},
        {R"({"kind": "mesh", "path": "models/robot.glb"})", "cannot read model file"},
        {R"({"kind": "mesh", "path": "models/gone.gltf"})", "no glTF file 'models/gone.gltf' in "},
        {R"({"kind": "mesh", "path": "models/fake.gltf"})",
         "'models/fake.gltf' is not a glTF file"},
        {R"({"kind": "mesh", "path": "models/robot.glb.gltf"})", "no glTF file"},
        {R"({"kind": "mesh"})", "a mesh needs a path"},
    };
    int n = 0;
    for (const auto& c : cases) {
        ScopedLogCapture logs;
        const std::string name = "mesh" + std::to_string(n++);
        std::ofstream(dir / (name + ".json")) << c.json;
        auto mesh = AssetDatabase::Get().Load<Mesh>(name);
        if (*c.error) {
            // Unlike a texture with a bad file, which still loads, a mesh with a bad file comes
            // back null.
            EXPECT_FALSE(mesh) << c.json;
            EXPECT_EQ(logs->CountContaining(LogLevel::Error, name + ".json: " + c.error), 1)
                << c.json;
        } else {
            ASSERT_TRUE(mesh) << c.json;
            EXPECT_TRUE(logs->Messages(LogLevel::Error).empty()) << c.json;
            EXPECT_EQ(mesh->file, dir.string() + "/" + mesh->path);
        }
    }
    auto fitted = AssetDatabase::Get().Load<Mesh>("mesh0");
    ASSERT_TRUE(fitted);
    EXPECT_EQ(fitted->offset, (Vector3{0, -1, 0}));
    EXPECT_EQ(fitted->scale, 2.0f);
}

// Covers both ways to take a camera out of the choice: deactivating its game object and disabling
// the component. The robot's camera keeps its default depth, which has to be below 1 for the gun's
// to win.
TEST(CameraChoice, TheHighestCameraThatIsOnShows) {
    Engine engine;
    EXPECT_EQ(Camera::Showing(), nullptr);
    auto* robot = GameObject::Create("RobotCamera")->AddComponent<Camera>();
    auto* gun = GameObject::Create("GunCamera")->AddComponent<Camera>();
    gun->depth = 1;
    EXPECT_EQ(Camera::Showing(), gun);
    gun->gameObject().SetActive(false);
    EXPECT_EQ(Camera::Showing(), robot);
    robot->SetEnabled(false);
    EXPECT_EQ(Camera::Showing(), nullptr);
}

// The cameras of an engine that has ended are gone with it: the next engine (a second test, the
// next run of a session) starts without them.
TEST(CameraChoice, AnEngineThatEndedLeavesNoCameraBehind) {
    {
        Engine first;
        // Depth 5 would outrank a camera of default depth, so one left behind would also show in
        // place of the second engine's own.
        GameObject::Create("Camera")->AddComponent<Camera>()->depth = 5;
        // Without this check the test could pass with a camera that had never been listed.
        ASSERT_NE(Camera::Showing(), nullptr);
    }
    Engine second;
    EXPECT_EQ(Camera::Showing(), nullptr);
    auto* own = GameObject::Create("Camera")->AddComponent<Camera>();
    EXPECT_EQ(Camera::Showing(), own);
}

}  // namespace
