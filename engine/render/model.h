#pragma once
// Models read from glTF 2.0 files (.gltf with embedded or neighbouring buffers, or .glb).
//
// A model is a tree of nodes (each with a rest translation, rotation and scale) holding
// triangles, a list of surfaces (materials) and named clips of node animation. Files are
// right-handed glTF; on reading, x is mirrored into the engine's left-handed space and the
// triangles are turned round, so a triangle's outward side is cross(b - a, c - a) as on the
// engine's own primitive meshes.
//
// The reader is the one every part of the game uses: a mesh asset reads its model when its
// scene loads (so `run` and `validate` see a broken file), and the window draws what it read.
// Files come from modders and from hand: every offset, stride and count is checked against its
// buffer, the node tree is walked without recursion, what a model may grow to is bounded
// (ModelLimits), and every file it names must lie inside the content folder.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {

struct ModelSurface {
    std::string name;
    Color color = Color::White();
    // Takes the renderer's material (its texture and colour) instead of its own colour.
    bool paint = false;
};

struct ModelTriangles {
    int surface = 0;
    std::vector<Vector3> positions;  // three a triangle, in the node's space
    std::vector<Vector2> uvs;
};

struct ModelNode {
    std::string name;
    int parent = -1;
    Vector3 translation{};
    Quaternion rotation{};
    Vector3 scale{1, 1, 1};
    std::vector<ModelTriangles> meshes;
    // Of the node's own triangles, in its space.
    Vector3 meshMin{}, meshMax{};
};

enum class ChannelPath { Translation, Rotation, Scale };

struct ModelChannel {
    int node = 0;
    ChannelPath path = ChannelPath::Translation;
    bool step = false;          // holds each key until the next, instead of blending
    std::vector<float> times;   // ascending
    std::vector<float> values;  // 3 (translation, scale) or 4 (rotation) a key
};

struct ModelClip {
    std::string name;
    float length = 0.0f;  // the last key's time
    std::vector<ModelChannel> channels;
};

struct Model {
    std::string file;
    std::vector<ModelNode> nodes;
    std::vector<int> order;  // parents before their children
    std::vector<ModelSurface> surfaces;
    std::vector<ModelClip> clips;
    int triangleCount = 0;
    // Filled by the front end that poses the model (the reader has no matrices): of the rest
    // pose, in the model's space, and how far from the origin any part gets in any clip.
    Vector3 boundsMin{}, boundsMax{};
    float reach = 0.0f;

    const ModelClip* FindClip(const std::string& name) const;
    int FindNode(const std::string& name) const;  // -1 when none
};

// What one model may grow to once read. A file past any of these is refused, before the
// memory is taken: a few hundred bytes can declare gigabytes of zeros.
struct ModelLimits {
    std::size_t fileBytes = std::size_t{64} << 20;  // the model file and each file it names
    std::size_t nodes = std::size_t{1} << 18;
    // Accessor elements read, summed over the model (a mesh used by two nodes counts twice).
    std::size_t elements = std::size_t{1} << 23;
    std::size_t corners = std::size_t{1} << 22;  // triangle corners, over all nodes
    std::size_t keys = std::size_t{1} << 22;     // animation keys, over all clips
};

// Reads a model. nullptr when it cannot be read, breaks a limit or holds nothing to draw;
// `error` then says why, naming the file. Things that are read but not shown (textures, skins,
// morph targets, cameras) are added to `warnings`. Every file the model names must lie inside
// `root` (by resolved path); an empty root is the content folder (above the assets folder) when
// the file is in it, else the file's own folder.
std::shared_ptr<Model> ReadModel(const std::string& file, std::string& error,
                                 std::vector<std::string>& warnings, const std::string& root = {},
                                 const ModelLimits& limits = {});

// As ReadModel with the default root and limits, for models nobody changes once read: a model
// this process read before from files that still hold the same bytes (and the same files still
// missing) is handed out again, with its warnings, instead of being read anew.
std::shared_ptr<const Model> ReadSharedModel(const std::string& file, std::string& error,
                                             std::vector<std::string>& warnings);

}  // namespace engine
