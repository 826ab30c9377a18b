/*
 * Checks that LookOf gives the same number for two frames built alike, and another number once a
 * single drawn value differs. Frames puts together a small scene and its UI by hand, and a table
 * pairs the name of each change with a function that makes it. The loop builds a new Frames for
 * each row, takes the look, applies the change and takes the look again. The floor texture is the
 * one thing that all the frames share.
 */
#include "app/window/frame_look.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using app::window::LookOf;
using app::window::SceneFrame;
using app::window::UiElement;
using app::window::UiFrame;

// A frame with something of every kind in it: a textured run of triangles, a button with a
// label, a joystick, a minimap, an ad and the figures overlay.
struct Frames {
    // The scene's batch and the ground mesh hold this same pointer, so a change made through it
    // reaches both of them.
    std::shared_ptr<engine::Texture> texture;
    SceneFrame scene;
    std::vector<UiElement> elements;
    app::window::AdOverlay ads;
    UiFrame ui;

    explicit Frames(std::shared_ptr<engine::Texture> floor) : texture(std::move(floor)) {
        scene.hasCamera = true;
        scene.light = app::window::DefaultLight();
        scene.skyTop = {0.3f, 0.5f, 0.8f, 1};
        scene.horizon = scene.fog = {0.7f, 0.8f, 0.9f, 1};
        scene.skyRays = {{{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}}};
        scene.fogStart = 50;
        scene.fogEnd = 300;
        // The points (0,0,1), (1,0,1) and (2,0,1) lie on one line, which does no harm as nothing
        // is drawn here; the values only have to be there to be compared.
        for (int i = 0; i < 3; ++i)
            scene.vertices.push_back({{float(i), 0, 1}, {0, float(i)}, {1, 1, 1, 1}, {0, 1, 0}});
        scene.batches.push_back({texture, 0, 3, app::window::BatchKind::Opaque, true, 1.0f});
        scene.pointLights.push_back({{0, 1, 0}, {1, 0.8f, 0.4f, 1}, 6});
        auto ground = std::make_shared<app::window::StaticMesh>();
        // A copy, so the vertices must be filled in before this. The rows that later edit
        // scene.vertices leave the ground mesh as it is, and test the loose triangles alone.
        ground->vertices = scene.vertices;
        ground->texture = texture;
        ground->id = 7;
        scene.statics.push_back({ground, app::window::BatchKind::Opaque, 2.0f, true});

        UiElement button;
        button.path = "Canvas/Play";
        button.rect = {10, 10, 110, 50};
        button.isButton = button.hasText = true;
        button.text = "Play";
        UiElement stick;
        stick.path = "Canvas/Stick";
        stick.isJoystick = true;
        stick.knobTravel = 40;
        UiElement map;
        map.path = "Canvas/Map";
        map.minimap.emplace();
        // One default marker gives the marker rows something to move and to remove.
        map.minimap->markers.push_back({});
        elements = {button, stick, map};
        ads.banners.push_back({{0, 680, 320, 720}, "1234567890"});
        ads.buttons.push_back({{100, 400, 300, 460}, "Yes", app::window::AdAction::Grant, "Y", {}});
        ui.windowWidth = ui.pixelWidth = 1280;
        ui.windowHeight = ui.pixelHeight = 720;
        // The UI frame points at this object's own elements and ads. A copied or moved Frames
        // would still point into the one it came from, so each is used where it was built.
        ui.elements = &elements;
        ui.ads = &ads;
    }
    // Worked out anew on each call, so calls before and after a change can be compared.
    std::uint64_t look() const { return LookOf(scene, ui); }
};

TEST(FrameLook, TheSameFrameLooksTheSameAndAnyChangeItDrawsIsSeen) {
    const auto floor = engine::Texture::Checker("Floor", {1, 1, 1, 1}, {0, 0, 0, 1}, 8);
    // Both temporaries live until the comparison is done, so their ground meshes are two objects
    // at different addresses with the same id, 7. Equal looks therefore mean that a mesh's address
    // does not count.
    EXPECT_EQ(Frames(floor).look(), Frames(floor).look());

    // A new field that affects the picture needs a row here, with a value that differs from the
    // one the Frames constructor leaves; otherwise the look rightly stays the same and the row
    // fails.
    const std::vector<std::pair<std::string, std::function<void(Frames&)>>> changes = {
        {"a label's text", [](Frames& f) { f.elements[0].text = std::string("Play!"); }},
        {"a label's colour", [](Frames& f) { f.elements[0].textColor.g = 0.5f; }},
        // assign(): g++ 12 at -O3 takes `= "P"` for an overlapping copy (-Wrestrict).
        {"a key hint", [](Frames& f) { f.elements[0].keyHint.assign(1, 'P'); }},
        {"a button greyed", [](Frames& f) { f.elements[0].pressable = false; }},
        {"the hovered button", [](Frames& f) { f.ui.hovered = std::string("Canvas/Play"); }},
        {"a joystick's knob travel", [](Frames& f) { f.elements[1].knobTravel = 20; }},
        {"a joystick's own knob", [](Frames& f) { f.elements[1].hasKnob = true; }},
        {"the minimap's arrow", [](Frames& f) { f.elements[2].minimap->hasTarget = true; }},
        {"a minimap marker", [](Frames& f) { f.elements[2].minimap->markers[0].map.x = 0.5f; }},
        {"a marker fewer", [](Frames& f) { f.elements[2].minimap->markers.clear(); }},
        {"an element fewer", [](Frames& f) { f.elements.pop_back(); }},
        {"an ad banner", [](Frames& f) { f.ads.banners[0].adUnitId = "99"; }},
        {"an ad button's key cap", [](Frames& f) { f.ads.buttons[0].keyHint = std::string("Y"); }},
        {"the figures", [](Frames& f) { f.ui.overlay = "60 fps"; }},
        {"a vertex's normal",
         [](Frames& f) {
             f.scene.vertices[1].normal = {1, 0, 0};
         }},
        {"a vertex's colour", [](Frames& f) { f.scene.vertices[1].color.r = 0.5f; }},
        {"the sun",
         [](Frames& f) {
             f.scene.light.toSun = {0, 1, 0};
         }},
        {"the sun's colour", [](Frames& f) { f.scene.light.sun.b = 0.1f; }},
        {"the ambient light", [](Frames& f) { f.scene.light.ambient.r = 0.9f; }},
        {"shadows off", [](Frames& f) { f.scene.light.shadows = false; }},
        {"the shadow's strength", [](Frames& f) { f.scene.light.shadowStrength = 0.2f; }},
        {"the sun's box", [](Frames& f) { f.scene.light.sunMatrix.at(0, 3) = 0.25f; }},
        {"the fog's colour", [](Frames& f) { f.scene.fog.r = 0.2f; }},
        {"a point light's place", [](Frames& f) { f.scene.pointLights[0].position.x = 2; }},
        {"a point light's colour", [](Frames& f) { f.scene.pointLights[0].color.g = 0.1f; }},
        {"a point light's range", [](Frames& f) { f.scene.pointLights[0].range = 3; }},
        {"a point light fewer", [](Frames& f) { f.scene.pointLights.clear(); }},
        {"the sky", [](Frames& f) { f.scene.skyRays[2].y = 2; }},
        {"a static mesh made again",
         [](Frames& f) {
             // The copy has the same vertices and the same texture; only its id goes from 7 to 8.
             // This is how a mesh that was made again is told from the old one without comparing
             // its contents.
             auto again = std::make_shared<app::window::StaticMesh>(*f.scene.statics[0].mesh);
             again->id = 8;
             f.scene.statics[0].mesh = again;
         }},
        {"a static mesh out of view",
         [](Frames& f) { f.scene.statics[0].kind = app::window::BatchKind::Caster; }},
        {"a static mesh's shadow", [](Frames& f) { f.scene.statics[0].shadow = false; }},
        {"a static mesh outside the sun's map",
         [](Frames& f) { f.scene.statics[0].shaded = false; }},
        {"a texture's colours",
         [](Frames& f) {
             // This writes to the shared floor, so its second colour stays red instead of black
             // for the row that follows.
             f.texture->color2 = {1, 0, 0, 1};
         }},
        {"a texture's cells", [](Frames& f) { f.texture->cells = 4; }},
    };
    for (const auto& [what, change] : changes) {
        // A new frame for each row keeps changes to the scene and the UI from adding up, so that
        // one change cannot hide behind another.
        Frames frames(floor);
        // Taken inside the loop and not once ahead of it, because a row may have left the shared
        // texture changed.
        const std::uint64_t before = frames.look();
        change(frames);
        EXPECT_NE(frames.look(), before) << what << " is not seen";
    }
}

}  // namespace
