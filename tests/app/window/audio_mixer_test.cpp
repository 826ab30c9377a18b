/*
 * Checks the mixer from two sides: one case runs a scene through an engine step and gathers its
 * voices with CollectVoices, the other hands over MixVoice lists written by hand. Both then take
 * the same path: SetVoices, Render into a float buffer, and the root mean square of the samples
 * tells sound from silence. The buffer is cleared before it is used again, so a reading cannot
 * include earlier samples.
 */
#include "app/window/audio_mixer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"

using namespace app::window;

namespace {

using app::window::AudioMixer;
using app::window::CollectVoices;
using app::window::MixVoice;

// Squares are summed in double, and an empty buffer gives 0 rather than a division by zero.
double Rms(const std::vector<float>& samples) {
    double sum = 0;
    for (float s : samples) sum += static_cast<double>(s) * s;
    return samples.empty() ? 0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

std::shared_ptr<engine::AudioClip> Burst() {
    auto clip = std::make_shared<engine::AudioClip>();
    clip->name = "Gun";
    clip->type = engine::ClipKind::Noise;
    clip->length = 0.3f;
    clip->attack = 0.005f;
    clip->release = 0.1f;
    return clip;
}

// A gun burst played by a scene's source is heard, and nothing is while the game is paused.
TEST(AudioMixer, AScriptedGunBurstSoundsAndStopsWhenTheGameIsPaused) {
    engine::Engine engine;
    engine::GameObject* gun = engine::GameObject::Create("Gun");
    auto* source = gun->AddComponent<engine::AudioSource>();
    source->PlayOneShot(Burst());
    engine.Step();

    AudioMixer mixer(48000);
    std::vector<float> out;
    mixer.SetVoices(CollectVoices(), app::window::AudioHeld());
    mixer.Render(out, 4800);
    // 4800 frames give 9600 floats, two for each frame. At 48000 Hz that is 0.1 s, well inside the
    // 0.3 s burst.
    ASSERT_EQ(out.size(), 9600u);
    EXPECT_GT(Rms(out), 0.05);

    engine::AudioListener::SetPause(true);
    out.clear();
    mixer.SetVoices(CollectVoices(), app::window::AudioHeld());
    mixer.Render(out, 4800);
    EXPECT_EQ(Rms(out), 0.0);
    // The pause is static state, so it is lifted here; the silence checked next then comes from
    // the time scale alone.
    engine::AudioListener::SetPause(false);

    engine.SetTimeScale(0);
    out.clear();
    mixer.SetVoices(CollectVoices(), app::window::AudioHeld());
    mixer.Render(out, 4800);
    EXPECT_EQ(Rms(out), 0.0);
}

TEST(AudioMixer, FollowsTheClipsTimeVolumeAndPriority) {
    auto tone = engine::AudioClip::Tone("Beep", 1.0f, 440);
    tone->attack = 0;
    tone->release = 0;
    AudioMixer mixer(48000);
    std::vector<float> out;

    // Past its end a clip is silent; a muted effect too.
    mixer.SetVoices({MixVoice{nullptr, 0, tone, 1.5, 1, 1, 128, false}}, false);
    mixer.Render(out, 480);
    EXPECT_EQ(Rms(out), 0.0);
    out.clear();
    mixer.SetVolumes(1, 0);
    mixer.SetVoices({MixVoice{nullptr, 0, tone, 0.2, 1, 1, 128, false}}, false);
    mixer.Render(out, 480);
    EXPECT_EQ(Rms(out), 0.0);

    // Only the most important voices sound when too many play.
    mixer.SetVolumes(1, 1);
    std::vector<MixVoice> many;
    for (int i = 0; i < AudioMixer::kMaxVoices; ++i)
        many.push_back({&many, i, tone, 0.2, 0.0f, 1, 200, false});  // silent, but unimportant
    // The one audible voice is added last, one past the limit, so keeping simply the first
    // kMaxVoices would give silence. Its priority 0 has to win over 200: the lower number matters
    // more.
    many.push_back({&mixer, 0, tone, 0.2, 1.0f, 1, 0, false});
    out.clear();
    mixer.SetVoices(many, false);
    mixer.Render(out, 480);
    EXPECT_GT(Rms(out), 0.05);
}

}  // namespace
