/*
 * Poses models and measures how much room they take. A pose starts from RestPose, ApplyClip lays
 * clips over it one after another, and NodeMatrices turns the result into matrices in model space.
 * LoadModel runs the same steps once per file to find the bounds at rest and the reach over all
 * clips. ModelCache keeps the outcome of each load, so that work is not repeated.
 */
#include "app/window/model.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace app::window {
namespace {

using engine::Quaternion;
using engine::Vector3;

// A channel's values lie in one flat array, three floats to a key here and four in Key4: key 2
// starts at index 6 or 8.
Vector3 Key3(const ModelChannel& c, std::size_t k) {
    return {c.values[k * 3], c.values[k * 3 + 1], c.values[k * 3 + 2]};
}
// Normalized because Slerp expects unit quaternions, and stored values may be slightly off.
Quaternion Key4(const ModelChannel& c, std::size_t k) {
    return Quaternion(c.values[k * 4], c.values[k * 4 + 1], c.values[k * 4 + 2],
                      c.values[k * 4 + 3])
        .Normalized();
}

}  // namespace

Mat4 TrsMatrix(Vector3 t, Quaternion r, Vector3 s) {
    // Each column is an axis scaled first and then rotated, with the translation as the fourth, so
    // the matrix equals translation * rotation * scale.
    const Vector3 x = r * Vector3(s.x, 0, 0), y = r * Vector3(0, s.y, 0),
                  z = r * Vector3(0, 0, s.z);
    Mat4 m;
    const Vector3 cols[4] = {x, y, z, t};
    for (int c = 0; c < 4; ++c) {
        m.at(0, c) = cols[c].x;
        m.at(1, c) = cols[c].y;
        m.at(2, c) = cols[c].z;
    }
    return m;
}

// Takes the point's fourth coordinate as 1, so translation applies, and does not divide by w: for
// affine matrices only.
Vector3 TransformPoint(const Mat4& m, Vector3 p) {
    return {m.at(0, 0) * p.x + m.at(0, 1) * p.y + m.at(0, 2) * p.z + m.at(0, 3),
            m.at(1, 0) * p.x + m.at(1, 1) * p.y + m.at(1, 2) * p.z + m.at(1, 3),
            m.at(2, 0) * p.x + m.at(2, 1) * p.y + m.at(2, 2) * p.z + m.at(2, 3)};
}

std::shared_ptr<const Model> LoadModel(const std::string& file, std::string& error,
                                       std::vector<std::string>& warnings) {
    std::shared_ptr<Model> model = engine::ReadModel(file, error, warnings);
    if (!model) return nullptr;
    std::vector<NodePose> pose;
    std::vector<Mat4> matrices;
    RestPose(*model, pose);
    NodeMatrices(*model, pose, matrices);
    // Makes the first vertex set both corners; starting from a fixed value such as zero could
    // stretch the box to a point the model never touches. The bounds cover the rest pose only.
    bool first = true;
    for (std::size_t i = 0; i < model->nodes.size(); ++i)
        for (const ModelTriangles& t : model->nodes[i].meshes) {
            for (const Vector3& p : t.positions) {
                const Vector3 w = TransformPoint(matrices[i], p);
                Vector3& lo = model->boundsMin;
                Vector3& hi = model->boundsMax;
                lo = first ? w
                           : Vector3(std::min(lo.x, w.x), std::min(lo.y, w.y), std::min(lo.z, w.z));
                hi = first ? w
                           : Vector3(std::max(hi.x, w.x), std::max(hi.y, w.y), std::max(hi.z, w.z));
                first = false;
            }
        }

    // Every clip at a few moments: far enough apart for what the models do (a robot folding
    // out into a car), and only once per file.
    auto reachOf = [&](const std::vector<NodePose>& p) {
        // Overwrites the matrices the bounds were taken from, so it must run after that loop.
        NodeMatrices(*model, p, matrices);
        float r = 0;
        for (std::size_t i = 0; i < model->nodes.size(); ++i) {
            const ModelNode& node = model->nodes[i];
            if (node.meshes.empty()) continue;
            // The three bits of the number choose min or max per axis: corner 5 (binary 101) is
            // max x, min y, max z. The point of a box farthest from the origin is always a corner,
            // also after an affine transform, so eight points stand in for all the vertices.
            for (int corner = 0; corner < 8; ++corner) {
                const Vector3 c{corner & 1 ? node.meshMax.x : node.meshMin.x,
                                corner & 2 ? node.meshMax.y : node.meshMin.y,
                                corner & 4 ? node.meshMax.z : node.meshMin.z};
                r = std::max(r, TransformPoint(matrices[i], c).Magnitude());
            }
        }
        return r;
    };
    // The rest pose counts too, which gives a model without clips its reach.
    model->reach = reachOf(pose);
    std::vector<NodePose> posed;
    for (const ModelClip& clip : model->clips)
        for (int k = 0; k <= 8; ++k) {
            // Back to rest for each sample, since a clip changes only the nodes it has channels
            // for. A clip of 2 seconds is sampled every 0.25 seconds, both ends included.
            RestPose(*model, posed);
            ApplyClip(clip, clip.length * static_cast<float>(k) / 8.0f, 1.0f, posed);
            model->reach = std::max(model->reach, reachOf(posed));
        }
    return model;
}

void RestPose(const Model& model, std::vector<NodePose>& pose) {
    pose.resize(model.nodes.size());
    for (std::size_t i = 0; i < model.nodes.size(); ++i)
        pose[i] = {model.nodes[i].translation, model.nodes[i].rotation, model.nodes[i].scale};
}

void ApplyClip(const ModelClip& clip, float time, float weight, std::vector<NodePose>& pose) {
    // Written as a negation so that a NaN weight is turned away as well.
    if (!(weight > 0)) return;
    weight = std::min(weight, 1.0f);
    for (const ModelChannel& c : clip.channels) {
        if (c.node < 0 || c.node >= static_cast<int>(pose.size())) continue;
        // The key at or before the time, and how far it is toward the next one.
        const auto next = std::upper_bound(c.times.begin(), c.times.end(), time);
        // With keys at 0, 1 and 2 and time 1.5, k1 is 2, k0 is 1 and u becomes 0.5. Before the
        // first key both are 0; past the last, k1 is pulled back onto k0, so the end keys hold.
        std::size_t k1 = static_cast<std::size_t>(next - c.times.begin());
        std::size_t k0 = k1 == 0 ? 0 : k1 - 1;
        if (k1 >= c.times.size()) k1 = c.times.size() - 1;
        float u = 0;
        // A step channel keeps u at 0 and so holds key k0 until the next key's time.
        if (k1 != k0 && !c.step) {
            const float span = c.times[k1] - c.times[k0];
            u = span > 0 ? std::clamp((time - c.times[k0]) / span, 0.0f, 1.0f) : 0.0f;
        }
        NodePose& p = pose[static_cast<std::size_t>(c.node)];
        switch (c.path) {
            case ChannelPath::Translation:
                // The inner Lerp finds the clip's value, the outer one moves the pose toward it by
                // weight. The order of clips therefore counts: a later clip at weight 1 replaces
                // what earlier ones did to the same part of a node.
                p.translation = Vector3::Lerp(p.translation,
                                              Vector3::Lerp(Key3(c, k0), Key3(c, k1), u), weight);
                break;
            case ChannelPath::Scale:
                p.scale =
                    Vector3::Lerp(p.scale, Vector3::Lerp(Key3(c, k0), Key3(c, k1), u), weight);
                break;
            case ChannelPath::Rotation:
                p.rotation = Quaternion::Slerp(
                    p.rotation, Quaternion::Slerp(Key4(c, k0), Key4(c, k1), u), weight);
                break;
        }
    }
}

void BlendPoses(const std::vector<NodePose>& from, const std::vector<NodePose>& to, float t,
                std::vector<NodePose>& out) {
    out.resize(to.size());
    for (std::size_t i = 0; i < to.size(); ++i) {
        // Nodes that `from` lacks have nothing to blend with and take `to` as it is; an empty
        // `from` gives a copy of `to`.
        if (i >= from.size()) {
            out[i] = to[i];
            continue;
        }
        out[i].translation = Vector3::Lerp(from[i].translation, to[i].translation, t);
        out[i].rotation = Quaternion::Slerp(from[i].rotation, to[i].rotation, t);
        out[i].scale = Vector3::Lerp(from[i].scale, to[i].scale, t);
    }
}

void NodeMatrices(const Model& model, const std::vector<NodePose>& pose,
                  std::vector<Mat4>& matrices) {
    matrices.resize(model.nodes.size());
    // model.order must list parents before their children, because a child reads its parent's
    // matrix from this same pass. The pose needs an entry for every node listed.
    for (int i : model.order) {
        const std::size_t n = static_cast<std::size_t>(i);
        const NodePose& p = pose[n];
        const Mat4 local = TrsMatrix(p.translation, p.rotation, p.scale);
        const int parent = model.nodes[n].parent;
        matrices[n] = parent < 0 ? local : matrices[static_cast<std::size_t>(parent)] * local;
    }
}

std::shared_ptr<const Model> ModelCache::Get(const std::string& file) {
    // Tests whether the file has an entry, not whether its pointer is set, so a stored nullptr
    // also counts as found and is not loaded again.
    if (auto it = models_.find(file); it != models_.end()) return it->second;
    std::string error;
    std::vector<std::string> warnings;
    std::shared_ptr<const Model> model = LoadModel(file, error, warnings);
    if (!model) engine::Log::Error(error);
    for (const std::string& w : warnings) engine::Log::Warning("model file '" + file + "': " + w);
    models_.emplace(file, model);
    return model;
}

}  // namespace app::window
