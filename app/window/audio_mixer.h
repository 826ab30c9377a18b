#pragma once
// What the speakers play: the engine keeps audio as state (which source plays which clip, how
// far), and the mixer turns a look at that state, taken once per drawn frame, into samples.
// Between two looks each voice runs on at its pitch; a voice that the next look finds far from
// where the mixer has it (a jump, a restart) is moved there.
//
// Nothing is heard while the game is paused (the global audio pause, a time scale of 0, the
// window in the background). At most kMaxVoices voices sound at once, the most important by
// the sources' priority (0 first). Music (sources that loop) and effects have volumes of their
// own, preferences "MusicVolume" and "EffectsVolume" from 0 to 100.
//
// Knows no audio device: the window hands the samples to SDL.

#include <functional>
#include <memory>
#include <vector>

#include "engine/audio/audio.h"

namespace app::window {

struct MixVoice {
    const void* source = nullptr;  // which source plays it, to follow it from look to look
    int slot = 0;                  // its place among that source's voices
    std::shared_ptr<engine::AudioClip> clip;
    double time = 0.0;  // seconds into the clip
    float volume = 1.0f;
    float pitch = 1.0f;
    int priority = 128;
    bool music = false;
};

// Every voice of every playing source in the running scene.
std::vector<MixVoice> CollectVoices();
// True when the game's audio is held: the global pause, or a time scale of 0.
bool AudioHeld();

class AudioMixer {
  public:
    static constexpr int kMaxVoices = 24;
    // Samples of a WAV clip at the mixer's rate, mono; nullptr when it cannot be had.
    using FileSamples = std::function<const std::vector<float>*(const engine::AudioClip&)>;

    explicit AudioMixer(int sampleRate, FileSamples files = {});

    void SetVoices(std::vector<MixVoice> voices, bool held);
    void SetVolumes(float music, float effects) {
        musicVolume_ = music;
        effectsVolume_ = effects;
    }
    // Adds `frames` stereo frames (2 floats each) to the end of `out`.
    void Render(std::vector<float>& out, int frames);
    int sampleRate() const { return rate_; }

  private:
    struct Playing {
        MixVoice voice;
        double time = 0.0;  // the mixer's own place in the clip
    };
    float Sample(const engine::AudioClip& clip, double t) const;

    int rate_;
    FileSamples files_;
    std::vector<Playing> playing_;
    bool held_ = false;
    float musicVolume_ = 1.0f, effectsVolume_ = 1.0f;
};

}  // namespace app::window
