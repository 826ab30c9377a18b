/*
 * Checks when a particle effect counts as playing, by stepping an engine frame by frame. The
 * fixture's effect lasts 0.5 s, which is 30 frames at 60 Hz, and the frame counts in the tests
 * rest on that.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/fx/particle_system.h"

using namespace engine;

namespace {

class ParticleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterFxTypes();
        object = GameObject::Create("HitEffect");
        effect = object->AddComponent<ParticleSystem>();
        effect->duration = 0.5f;
    }
    Engine engine;
    GameObject* object = nullptr;
    ParticleSystem* effect = nullptr;
};

TEST_F(ParticleTest, AnEffectThatDoesNotLoopStopsAfterItsDuration) {
    EXPECT_FALSE(effect->isPlaying());
    effect->Play();
    EXPECT_TRUE(effect->isPlaying());
    // 29 frames are 0.483 s, so the next step is the one that completes the duration.
    engine.StepFrames(29);
    EXPECT_TRUE(effect->isPlaying());
    engine.Step();
    EXPECT_FALSE(effect->isPlaying());
}

TEST_F(ParticleTest, PlayWhilePlayingGoesOnAndALoopRunsUntilStopped) {
    effect->Play();
    engine.StepFrames(20);
    effect->Play();
    // 20 + 10 frames make up the full duration. Had the second Play started over, only 10 would
    // have passed.
    engine.StepFrames(10);
    EXPECT_FALSE(effect->isPlaying());  // the second Play did not start it over

    effect->loop = true;
    effect->Play();
    engine.StepFrames(300);
    EXPECT_TRUE(effect->isPlaying());
    // 300 frames are 5 s: the time runs on across loops and does not wrap at 0.5.
    EXPECT_NEAR(effect->time(), 5.0, 1e-3);
    effect->Stop();
    EXPECT_FALSE(effect->isPlaying());
}

TEST_F(ParticleTest, TimeScaleZeroHoldsAnEffect) {
    effect->Play();
    engine.SetTimeScale(0);
    engine.StepFrames(100);
    EXPECT_TRUE(effect->isPlaying());
    engine.SetTimeScale(1);
    // The held frames used up nothing, so the whole duration is still to run.
    engine.StepFrames(30);
    EXPECT_FALSE(effect->isPlaying());
}

TEST_F(ParticleTest, SwitchedOffEffectsStopAndPlayOnAwakeStartsThemWhenShownAgain) {
    effect->loop = true;
    effect->Play();
    object->SetActive(false);
    EXPECT_FALSE(effect->isPlaying());
    // Play on a switched-off object has no effect.
    effect->Play();
    EXPECT_FALSE(effect->isPlaying());
    effect->playOnAwake = true;
    object->SetActive(true);
    EXPECT_TRUE(effect->isPlaying());
}

}  // namespace
