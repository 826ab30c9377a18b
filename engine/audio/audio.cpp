/*
 * Models playback as elapsed time per voice; no samples are touched here. Play and PlayOneShot
 * start a voice, and Track enters the source in the AudioSystem's list. PreUpdate advances the
 * listed sources by the frame's time and drops those that have gone silent or no longer exist. The
 * flag tracked_ mirrors membership of that list, and one global flag pauses the whole step.
 */
#include "engine/audio/audio.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/scene/field_traits.h"

using engine::ClipKind;
TRIFORM_ENUM_NAMES(ClipKind, "Tone", "Noise", "File");

namespace engine {
namespace {

// Game time is summed frame by frame; a clip that ends "exactly" on a frame must end there.
constexpr double kEndSlack = 1e-6;

bool g_paused = false;

void ResetPause() {
    g_paused = false;
}

// Moves a voice on; false once a voice that does not loop has reached its end.
bool AdvanceVoice(double& time, double step, double length, bool looping) {
    time += step;
    // Ten steps of 0.1 add up to slightly less than 1.0 in floating point; the slack still ends a
    // one-second clip on the tenth.
    if (time + kEndSlack < length) return true;
    if (!looping) return false;
    // The overshoot carries into the next pass: 2.5 s in a 1 s loop becomes 0.5. A zero length is
    // handled apart because fmod by zero gives NaN.
    time = length > 0 ? std::fmod(time, length) : 0.0;
    return true;
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::Tone(std::string name, float length, float frequency) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->type = ClipKind::Tone;
    clip->length = length;
    clip->frequency = frequency;
    return clip;
}

// ---------------------------------------------------------------- AudioSource

void AudioSource::Play() {
    // OnDisable silences a source once, so a sound started while it is off would break the rule
    // that such a source has no voices.
    if (!isActiveAndEnabled()) {
        Log::Warning("AudioSource on " + name() + " is switched off and cannot play");
        return;
    }
    // Without a clip this returns before any state changes, so a sound started earlier plays on.
    if (!clip) return;
    mainClip_ = clip;
    mainTime_ = 0.0;
    mainPlaying_ = true;
    Track();
}

// The source stays listed and tracked_ stays set. The next unpaused PreUpdate removes it, and a
// Play before then adds no second entry.
void AudioSource::Stop() {
    mainPlaying_ = false;
    mainTime_ = 0.0;
    mainClip_.reset();
    oneShots_.clear();
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> oneShot) {
    if (!oneShot) {
        Log::Warning("AudioSource on " + name() + ": PlayOneShot without a clip");
        return;
    }
    if (!isActiveAndEnabled()) {
        Log::Warning("AudioSource on " + name() + " is switched off and cannot play");
        return;
    }
    // Each one-shot has its own clock, so the same clip can overlap itself.
    oneShots_.push_back({std::move(oneShot), 0.0});
    Track();
}

bool AudioSource::isPlaying() const {
    return mainPlaying_ || !oneShots_.empty();
}

std::vector<std::shared_ptr<AudioClip>> AudioSource::playingClips() const {
    std::vector<std::shared_ptr<AudioClip>> out;
    if (mainPlaying_) out.push_back(mainClip_);
    for (const Voice& v : oneShots_) out.push_back(v.clip);
    return out;
}

std::vector<AudioSource::PlayingVoice> AudioSource::playingVoices() const {
    std::vector<PlayingVoice> out;
    if (mainPlaying_) out.push_back({mainClip_, mainTime_});
    for (const Voice& v : oneShots_) out.push_back({v.clip, v.time});
    return out;
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::Advance(double seconds) {
    // Only the size of the pitch counts: at -2 a frame of 0.02 s advances the voices by 0.04 s. At
    // pitch 0 they stand still and do not end.
    const double step = seconds * std::fabs(double(pitch));
    if (step <= 0) return;
    // mainPlaying_ is tested first because mainClip_ is null when nothing plays. The loop flag is
    // read each step, so clearing it during playback lets the clip finish its current pass.
    if (mainPlaying_ && !AdvanceVoice(mainTime_, step, mainClip_->length, loop)) {
        mainPlaying_ = false;
        mainTime_ = 0.0;
        mainClip_.reset();
    }
    // The predicate also moves each voice on, which works because erase_if applies it exactly once
    // per element.
    std::erase_if(oneShots_,
                  [&](Voice& v) { return !AdvanceVoice(v.time, step, v.clip->length, false); });
}

void AudioSource::Track() {
    // A second entry would advance the source twice per frame and play it at double speed.
    if (tracked_) return;
    tracked_ = true;
    Engine::Get().System<AudioSystem>().Add(*this);
}

// ---------------------------------------------------------------- AudioListener

void AudioListener::SetPause(bool paused) {
    // Hands over ResetPause, the function that puts the static flag back to unpaused.
    Singletons::Register("AudioListener.pause", &ResetPause);
    g_paused = paused;
}

bool AudioListener::IsPaused() {
    return g_paused;
}

// ---------------------------------------------------------------- AudioSystem

void AudioSystem::Add(AudioSource& source) {
    playing_.emplace_back(&source);
}

void AudioSystem::PreUpdate() {
    if (g_paused || playing_.empty()) return;
    const double dt = Engine::Get().deltaTime();
    std::erase_if(playing_, [&](const Ref<AudioSource>& ref) {
        AudioSource* s = ref.Get();
        if (!s) return true;
        s->Advance(dt);
        if (s->isPlaying()) return false;
        // Cleared as the entry is dropped; left set, it would make Track skip the source at its
        // next Play, and that sound would never advance or end.
        s->tracked_ = false;
        return true;
    });
}

// ---------------------------------------------------------------- field tables

TRIFORM_DEFINE_TYPE(AudioClip, t) {
    TRIFORM_FIELDS(t, AudioClip, type, length, frequency, attack, release, path);
    t.Help("length", "seconds; a WAV file's own length when left out")
        .Help("frequency", "of a tone, Hz")
        .Help("attack", "seconds the sound takes to rise")
        .Help("release", "seconds the sound takes to fade")
        .Help("path", "a WAV file, relative to the assets folder");
}

TRIFORM_DEFINE_TYPE(AudioSource, t) {
    TRIFORM_FIELDS(t, AudioSource, clip, volume, pitch, priority, loop, playOnAwake)
        .Method("Play", &AudioSource::Play)
        .Method("Stop", &AudioSource::Stop);
    t.Help("priority", "0 most important .. 256 least");
}

// The table is empty because the pause is static, shared by all listeners.
TRIFORM_DEFINE_TYPE(AudioListener, t) {}

}  // namespace engine
