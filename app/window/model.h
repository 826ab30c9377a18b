#pragma once
// Models (read by the engine, engine/render/model.h) and their poses.
//
// A pose is every node's local translation, rotation and scale. It starts as the rest pose;
// clips are laid over it, each with a weight, on the nodes they animate only.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/window/view_math.h"
#include "engine/core/math.h"
#include "engine/render/model.h"

namespace app::window {

using engine::ChannelPath;
using engine::Model;
using engine::ModelChannel;
using engine::ModelClip;
using engine::ModelNode;
using engine::ModelSurface;
using engine::ModelTriangles;

struct NodePose {
    engine::Vector3 translation{};
    engine::Quaternion rotation{};
    engine::Vector3 scale{1, 1, 1};
};

// Reads a model through the engine's reader (engine::ReadModel) and adds what takes matrices:
// its bounds and reach. nullptr when it cannot be read; `error` then says why, naming the file.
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
