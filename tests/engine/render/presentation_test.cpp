/*
 * Builds one small scene, steps it six frames and compares the JSON from PresentationSnapshot with
 * what should be seen and heard. Things that belong in the snapshot stand beside things that
 * don't: a visible HUD and an inactive pause menu, a playing audio source and a silent one, and a
 * particle burst that has already ended. Child hangs the UI objects under the canvas.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/anim/animator.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/fx/particle_system.h"
#include "engine/render/presentation.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"

using namespace engine;
using nlohmann::json;

namespace {

// The parent is dereferenced, so it must not be null. Returning the new object lets callers chain
// AddComponent onto it.
GameObject* Child(GameObject* parent, const char* name) {
    GameObject* o = GameObject::Create(name);
    o->transform().SetParent(&parent->transform());
    o->AddComponent<RectTransform>();
    return o;
}

TEST(Presentation, TheSnapshotListsWhatIsShownAndPlayingAndNothingHidden) {
    Engine engine;
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    GameObject* hud = Child(canvas, "HUD");
    Child(hud, "Timer")->AddComponent<Text>()->text = "01:30";
    auto* bar = Child(hud, "Health")->AddComponent<Image>();
    // 0.5 is exact in binary, so the float compares equal to the number in the parsed JSON.
    bar->SetFillAmount(0.5f);
    GameObject* pause = Child(canvas, "PauseMenu");
    Child(pause, "ResumeButton")->AddComponent<Button>();
    // Only the parent is switched off, yet neither it nor its ResumeButton may appear in the list.
    pause->SetActive(false);

    GameObject* sfx = GameObject::Create("SFXController");
    GameObject* fx = GameObject::Create("FX_AudioSource");
    fx->transform().SetParent(&sfx->transform());
    fx->AddComponent<AudioSource>()->PlayOneShot(AudioClip::Tone("LevelComplete", 2.0f));
    GameObject::Create("Quiet")->AddComponent<AudioSource>();

    GameObject* soldier = GameObject::Create("Soldier");
    auto* animator = soldier->AddComponent<Animator>();
    animator->states = {{"Idle", 1.0f, true, "", {}}};
    auto* flash = soldier->AddComponent<ParticleSystem>();
    // At 1/60 s a frame this is three frames, half of the six stepped below.
    flash->duration = 0.05f;
    flash->Play();  // over before the snapshot
    GameObject::Create("Camera")->AddComponent<Camera>()->fieldOfView = 50;

    engine.StepFrames(6);
    const json snap = PresentationSnapshot();

    EXPECT_EQ(snap["frame"], 6);
    EXPECT_EQ(snap["camera"], (json{{"path", "Camera"}, {"fieldOfView", 50.0}}));
    EXPECT_EQ(snap["ui"], json::parse(R"([
        {"path": "Canvas"}, {"path": "Canvas/HUD"},
        {"path": "Canvas/HUD/Timer", "text": "01:30"},
        {"path": "Canvas/HUD/Health", "image": {"sprite": null, "fill": 0.5}}])"));
    EXPECT_EQ(
        snap["audio"],
        json::parse(R"([{"path": "SFXController/FX_AudioSource", "clips": ["LevelComplete"]}])"));
    ASSERT_EQ(snap["animators"].size(), 1u);
    EXPECT_EQ(snap["animators"][0]["state"], "Idle");
    // Six steps of 1/60 s add up to 0.1 s; the tolerance absorbs float rounding.
    EXPECT_NEAR(snap["animators"][0]["time"].get<double>(), 6 / 60.0, 1e-5);
    EXPECT_EQ(snap["particles"], json::array());
    EXPECT_EQ(snap["audioPaused"], false);
}

}  // namespace
