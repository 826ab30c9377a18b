#pragma once
// Models read from glTF 2.0 files, and their poses.
//
// A model is a tree of nodes (each with a rest translation, rotation and scale) holding
// triangles, a list of surfaces (materials) and named clips of node animation. Files are
// right-handed glTF; on reading, x is mirrored into the engine's left-handed space and the
// triangles are turned round, so a triangle's outward side is cross(b - a, c - a) as on the
// engine's own primitive meshes.
//
// A pose is every node's local translation, rotation and scale. It starts as the rest pose;
// clips are laid over it, each with a weight, on the nodes they animate only.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/window/view_math.h"
#include "engine/core/math.h"

namespace app::window {

struct ModelSurface {
    std::string name;
    engine::Color color = engine::Color::White();
    // Takes the renderer's material (its texture and colour) instead of its own colour.
    bool paint = false;
};

struct ModelTriangles {
    int surface = 0;
    std::vector<engine::Vector3> positions;  // three a triangle, in the node's space
    std::vector<engine::Vector2> uvs;
};

struct ModelNode {
    std::string name;
    int parent = -1;
    engine::Vector3 translation{};
    engine::Quaternion rotation{};
    engine::Vector3 scale{1, 1, 1};
    std::vector<ModelTriangles> meshes;
    // Of the node's own triangles, in its space.
    engine::Vector3 meshMin{}, meshMax{};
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

struct NodePose {
    engine::Vector3 translation{};
    engine::Quaternion rotation{};
    engine::Vector3 scale{1, 1, 1};
};

struct Model {
    std::string file;
    std::vector<ModelNode> nodes;
    std::vector<int> order;  // parents before their children
    std::vector<ModelSurface> surfaces;
    std::vector<ModelClip> clips;
    // Of the rest pose, in the model's space.
    engine::Vector3 boundsMin{}, boundsMax{};
    // How far from the model's origin any of its parts gets, at rest or in any clip.
    float reach = 0.0f;
    int triangleCount = 0;

    const ModelClip* FindClip(const std::string& name) const;
    int FindNode(const std::string& name) const;  // -1 when none
};

// Reads a .gltf (with embedded or neighbouring buffers) or .glb file. nullptr when it cannot be
// read or holds nothing to draw; `error` then says why, naming the file. Things that are read
// but ignored (textures, skins, morph targets, cameras) are added to `warnings`.
std::shared_ptr<const Model> LoadModel(const std::string& file, std::string& error,
                                       std::vector<std::string>& warnings);

void RestPose(const Model& model, std::vector<NodePose>& pose);
// Lays the clip at `time` (clamped to its length) over the pose with `weight` 0..1.
void ApplyClip(const ModelClip& clip, float time, float weight, std::vector<NodePose>& pose);
// Blends `from` toward `to` (both whole poses of one model) by t, into `out`.
void BlendPoses(const std::vector<NodePose>& from, const std::vector<NodePose>& to, float t,
                std::vector<NodePose>& out);
// Each node's matrix in the model's space.
void NodeMatrices(const Model& model, const std::vector<NodePose>& pose,
                  std::vector<Mat4>& matrices);

Mat4 TrsMatrix(engine::Vector3 t, engine::Quaternion r, engine::Vector3 s);
engine::Vector3 TransformPoint(const Mat4& m, engine::Vector3 p);

// Loads each file once and keeps it; a file that fails is logged as an error once (naming it)
// and then stays nullptr, so its renderers draw their primitive without more messages.
class ModelCache {
  public:
    std::shared_ptr<const Model> Get(const std::string& file);

  private:
    std::map<std::string, std::shared_ptr<const Model>> models_;
};

}  // namespace app::window
