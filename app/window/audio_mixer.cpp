/*
 * Gathers the voices of the active scene objects and mixes them into interleaved stereo floats.
 * SetVoices reconciles a new look with the places kept in playing_, and Render then moves those
 * places on by the frames it writes, so the two are meant to alternate. Render may run several
 * times on one set of voices, since all it needs is in playing_.
 */
#include "app/window/audio_mixer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"

namespace app::window {
namespace {

// Farther than this from where the engine has a voice, the mixer jumps to the engine's place.
constexpr double kResync = 0.08;
// Keeps a loud scene from clipping: the sum is scaled down and softly limited.
constexpr float kHeadroom = 0.35f;

// An inactive object returns before its children are visited, which silences its whole branch. A
// disabled source silences only itself.
void Collect(const engine::GameObject& o, std::vector<MixVoice>& out) {
    if (!o.activeInHierarchy()) return;
    if (const auto* source = o.GetComponent<engine::AudioSource>();
        source && source->enabled() && source->isPlaying()) {
        int slot = 0;
        for (const auto& v : source->playingVoices()) {
            // Render dereferences the clip unchecked, so voices without one must be dropped here.
            // They take no slot number either.
            if (!v.clip) continue;
            MixVoice m;
            m.source = source;
            m.slot = slot++;
            m.clip = v.clip;
            m.time = v.time;
            m.volume = source->volume;
            m.pitch = source->pitch;
            m.priority = source->priority;
            // Only the first voice of a looping source is music; its further voices get the
            // effects volume and do not wrap around.
            m.music = source->loop && m.slot == 0;
            out.push_back(std::move(m));
        }
    }
    const engine::Transform& t = o.transform();
    for (int i = 0; i < t.childCount(); ++i) Collect(t.GetChild(i)->gameObject(), out);
}

// Linear fade in and out, the lower of the two winning. With length 1, attack 0.1 and release 0.2,
// both t = 0.05 and t = 0.9 give 0.5. A zero attack or release is skipped, which also avoids
// dividing by it.
float Envelope(const engine::AudioClip& clip, double t) {
    float e = 1.0f;
    if (clip.attack > 0) e = std::min(e, static_cast<float>(t / clip.attack));
    if (clip.release > 0) e = std::min(e, static_cast<float>((clip.length - t) / clip.release));
    return std::clamp(e, 0.0f, 1.0f);
}

// White noise that depends only on the sample's place, so a clip sounds the same each time.
float Noise(double t) {
    std::uint32_t x = static_cast<std::uint32_t>(static_cast<std::int64_t>(t * 22050.0));
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    // Scales the 32 bits to the range -1 to 1.
    return static_cast<float>(x) / 2147483648.0f - 1.0f;
}

}  // namespace

std::vector<MixVoice> CollectVoices() {
    std::vector<MixVoice> out;
    for (const engine::GameObject* root : engine::Engine::Get().RootObjects())
        if (root && !root->IsDestroying()) Collect(*root, out);
    return out;
}

bool AudioHeld() {
    return engine::AudioListener::IsPaused() || engine::Engine::Get().timeScale() <= 0.0f;
}

AudioMixer::AudioMixer(int sampleRate, FileSamples files)
    : rate_(std::max(sampleRate, 1)), files_(std::move(files)) {}

void AudioMixer::SetVoices(std::vector<MixVoice> voices, bool held) {
    held_ = held;
    // A stable sort keeps voices of equal priority in scene order, so the cut below does not pick
    // among them at random.
    std::stable_sort(voices.begin(), voices.end(),
                     [](const MixVoice& a, const MixVoice& b) { return a.priority < b.priority; });
    if (voices.size() > static_cast<std::size_t>(kMaxVoices))
        voices.resize(static_cast<std::size_t>(kMaxVoices));
    std::vector<Playing> next;
    next.reserve(voices.size());
    for (MixVoice& v : voices) {
        Playing p{std::move(v), 0.0};
        p.time = p.voice.time;
        // The same source, slot and clip continue from the mixer's own place if it is close
        // enough, which avoids a click at each look. With the engine at 1.00 s, a mixer at 1.05 s
        // stays there, while one at 1.10 s goes back to 1.00 s.
        for (const Playing& old : playing_)
            if (old.voice.source == p.voice.source && old.voice.slot == p.voice.slot &&
                old.voice.clip == p.voice.clip && std::fabs(old.time - p.voice.time) < kResync)
                p.time = old.time;
        next.push_back(std::move(p));
    }
    playing_ = std::move(next);
}

float AudioMixer::Sample(const engine::AudioClip& clip, double t) const {
    if (t < 0 || t >= clip.length) return 0.0f;
    switch (clip.type) {
        case engine::ClipKind::Tone:
            return static_cast<float>(std::sin(2.0 * std::numbers::pi * clip.frequency * t)) *
                   Envelope(clip, t);
        case engine::ClipKind::Noise:
            return Noise(t) * Envelope(clip, t);
        case engine::ClipKind::File: {
            const std::vector<float>* samples = files_ ? files_(clip) : nullptr;
            if (!samples || samples->empty()) return 0.0f;
            // The samples are already at the mixer's rate, so 0.5 s at 48000 is index 24000. The
            // check below covers a file shorter than the clip's stated length.
            const auto i = static_cast<std::size_t>(t * rate_);
            return i < samples->size() ? (*samples)[i] : 0.0f;
        }
    }
    return 0.0f;
}

void AudioMixer::Render(std::vector<float>& out, int frames) {
    const std::size_t start = out.size();
    out.resize(start + static_cast<std::size_t>(std::max(frames, 0)) * 2, 0.0f);
    // The silence is already appended, and the voices keep their places to resume from.
    if (held_ || frames <= 0) return;
    const double step = 1.0 / rate_;
    for (Playing& p : playing_) {
        const engine::AudioClip& clip = *p.voice.clip;
        const float gain = p.voice.volume * (p.voice.music ? musicVolume_ : effectsVolume_);
        const double advance = step * std::fabs(static_cast<double>(p.voice.pitch));
        const bool loops = p.voice.music && clip.length > 0;
        for (int i = 0; i < frames; ++i) {
            // The remainder keeps the overshoot: in a 2 s clip, 2.01 s becomes 0.01 s.
            if (loops && p.time >= clip.length) p.time = std::fmod(p.time, clip.length);
            const float s = Sample(clip, p.time) * gain;
            out[start + 2 * static_cast<std::size_t>(i)] += s;
            out[start + 2 * static_cast<std::size_t>(i) + 1] += s;
            p.time += advance;
        }
    }
    // Starts at `start` so that samples already in the buffer are not limited twice. A sum of 4
    // becomes tanh(1.4), about 0.89.
    for (std::size_t i = start; i < out.size(); ++i) out[i] = std::tanh(out[i] * kHeadroom);
}

}  // namespace app::window
