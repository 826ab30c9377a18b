// A model file as it may be found: any bytes, as .gltf text or a .glb container. Reading it
// never crashes, never reads past a buffer and never opens a file outside its folder; what it
// refuses it names.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/render/model.h"
#include "fuzz/scratch_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const bool binary =
        size >= 4 && data[0] == 'g' && data[1] == 'l' && data[2] == 'T' && data[3] == 'F';
    const std::string file = fuzz::PutFile(binary ? "model.glb" : "model.gltf", data, size);
    // A buffer beside the model, for the inputs that name one.
    static const std::string beside = [] {
        const std::uint8_t zeros[64] = {};
        return fuzz::PutFile("buffer.bin", zeros, sizeof zeros);
    }();
    (void)beside;
    // Small bounds, so that the fuzzer finds the limits rather than the machine's memory.
    engine::ModelLimits limits;
    limits.fileBytes = 1 << 20;
    limits.elements = 1 << 20;
    limits.corners = 1 << 19;
    limits.keys = 1 << 18;
    std::string error;
    std::vector<std::string> warnings;
    auto model = engine::ReadModel(file, error, warnings, fuzz::ScratchFolder(), limits);
    if (!model && error.find(file) == std::string::npos) {
        std::fprintf(stderr, "a refusal does not name the file: %s\n", error.c_str());
        std::abort();
    }
    if (model) {
        // What the renderer relies on: parents before children, surfaces for every part.
        std::vector<bool> seen(model->nodes.size(), false);
        for (int i : model->order) {
            const int parent = model->nodes[static_cast<std::size_t>(i)].parent;
            if (parent >= 0 && !seen[static_cast<std::size_t>(parent)]) std::abort();
            seen[static_cast<std::size_t>(i)] = true;
            for (const auto& t : model->nodes[static_cast<std::size_t>(i)].meshes)
                if (t.surface < 0 || t.surface >= static_cast<int>(model->surfaces.size()) ||
                    t.positions.size() != t.uvs.size() || t.positions.size() % 3 != 0)
                    std::abort();
        }
        for (const auto& clip : model->clips)
            for (const auto& c : clip.channels) {
                const std::size_t width = c.path == engine::ChannelPath::Rotation ? 4 : 3;
                if (c.times.empty() || c.values.size() != c.times.size() * width) std::abort();
            }
    }
    return 0;
}
