// The audio library's registration and its "audioclip" asset kind; the field tables sit with
// their classes.

#include <nlohmann/json.hpp>

#include "engine/audio/audio.h"
#include "engine/audio/wav.h"
#include "engine/scene/asset.h"
#include "engine/scene/content_paths.h"
#include "engine/scene/field_traits.h"

namespace engine {

namespace {

std::shared_ptr<Asset> LoadClip(const JsonValue& data, LoadContext& ctx) {
    auto clip = std::make_shared<AudioClip>();
    detail::LoadRecordFields(AudioClip::StaticType(), clip.get(), data, ctx, "kind");
    // A file is the natural reading of a clip that names one.
    if (!data.contains("type") && !clip->path.empty()) clip->type = ClipKind::File;
    if (clip->type == ClipKind::File) {
        const std::string problem = detail::CheckAssetFile(clip->path, "RIFF", "WAV");
        auto sound = std::make_shared<WavSound>();
        std::string error;
        const std::string file = ContentPaths::AssetsDirectory() + "/" + clip->path;
        if (!problem.empty())
            ctx.Error(problem);
        else if (!ContentPaths::Inside(file, ContentPaths::ContentDirectory()))
            ctx.Error("the WAV file '" + clip->path + "' is outside the content folder");
        else if (!ReadWav(file, *sound, error))
            ctx.Error(error);
        else
            clip->sound = std::move(sound);
        // A length in the asset wins over the sound's own; a clip that cannot be read is silent
        // for as long as the asset says.
        if (!data.contains("length"))
            clip->length = clip->sound ? static_cast<float>(clip->sound->length()) : 0.0f;
    }
    if (!(clip->length >= 0)) {
        ctx.Error("an audio clip's length cannot be negative");
        clip->length = 0;
    }
    return clip;
}

}  // namespace

void RegisterAudioTypes() {
    TypeRegistry::Add<AudioSource>();
    TypeRegistry::Add<AudioListener>();
    AssetDatabase::RegisterKind("audioclip", &LoadClip, &AudioClip::StaticType());
    // Every run starts with audio unpaused.
    AudioListener::SetPause(false);
}

}  // namespace engine
