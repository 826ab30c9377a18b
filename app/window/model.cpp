/*
 * Reads a glTF file into a Model in the engine's left-handed space and poses it for drawing.
 * LoadModel checks and converts meshes, nodes and clips in turn, then uses the posing functions
 * below it to measure the result. A pose is filled by RestPose, changed in place by ApplyClip or
 * mixed by BlendPoses, and turned into model-space matrices by NodeMatrices, which relies on the
 * parents-first order made while loading. Broken data fails the whole load with one error, while
 * content that is merely not shown adds a warning. ModelCache keeps the outcome for each file
 * name, failures included.
 */
#include "app/window/model.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <functional>

#include "engine/core/log.h"

namespace app::window {
namespace {

using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

// 16,777,216 elements; for the widest rows read here, four floats, that is at most 256 MiB for one
// accessor.
constexpr std::size_t kMaxElements = std::size_t{1} << 24;

// glTF is right-handed; the engine is left-handed with the same up and forward.
Vector3 Mirror(Vector3 v) {
    return {-v.x, v.y, v.z};
}
// A mirror in x keeps turns about x and reverses turns about y and z. A quarter turn about y, (0,
// 0.707, 0, 0.707), becomes (0, -0.707, 0, 0.707). Points and rotations must both be mirrored, or
// the parts of a model would turn the wrong way about their joints.
Quaternion Mirror(Quaternion q) {
    return {q.x, -q.y, -q.z, q.w};
}

// Reads an accessor's elements as floats, `width` a row; false when it is not floats of that
// shape.
bool ReadFloats(const tinygltf::Model& gltf, int index, int width, std::vector<float>& out,
                std::string& why) {
    // Indices come straight from the file, so each one is checked before it is used to look
    // anything up.
    if (index < 0 || index >= static_cast<int>(gltf.accessors.size())) {
        why = "an accessor index is out of range";
        return false;
    }
    const tinygltf::Accessor& a = gltf.accessors[static_cast<std::size_t>(index)];
    const int components = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(a.type));
    if (a.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT || components != width) {
        why =
            "accessor " + std::to_string(index) + " is not of " + std::to_string(width) + " floats";
        return false;
    }
    // A count no buffer could hold is a broken file, not a reason to run out of memory.
    if (a.count > kMaxElements) {
        why = "accessor " + std::to_string(index) + " claims " + std::to_string(a.count) +
              " elements";
        return false;
    }
    // The size is settled and zeroed here, before the buffer is looked at, so an accessor without
    // a view is already complete.
    out.assign(a.count * static_cast<std::size_t>(width), 0.0f);
    if (a.bufferView < 0) return true;  // all zeros, as the format says
    if (a.bufferView >= static_cast<int>(gltf.bufferViews.size())) {
        why = "a buffer view index is out of range";
        return false;
    }
    const tinygltf::BufferView& v = gltf.bufferViews[static_cast<std::size_t>(a.bufferView)];
    if (v.buffer < 0 || v.buffer >= static_cast<int>(gltf.buffers.size())) {
        why = "a buffer index is out of range";
        return false;
    }
    const std::vector<unsigned char>& data = gltf.buffers[static_cast<std::size_t>(v.buffer)].data;
    const std::size_t row = sizeof(float) * static_cast<std::size_t>(width);
    // A stride of 0 means the rows are packed. Interleaved data has a larger one: three floats
    // beside other attributes may take 12 bytes out of every 32.
    const std::size_t stride = v.byteStride ? v.byteStride : row;
    const std::size_t start = v.byteOffset + a.byteOffset;
    // The last row needs only its own bytes, not a full stride: 10 rows of 12 bytes at stride 32
    // end at 32 * 9 + 12 = 300. The test for a count above 0 comes first because count - 1 would
    // wrap round on an empty accessor. The rows must fit both the buffer and the view.
    if (a.count > 0 && (start + stride * (a.count - 1) + row > data.size() ||
                        a.byteOffset + stride * (a.count - 1) + row > v.byteLength)) {
        why = "accessor " + std::to_string(index) + " reaches past its buffer";
        return false;
    }
    // Copied as bytes, since a row in the buffer need not be aligned for a float.
    for (std::size_t i = 0; i < a.count; ++i)
        std::memcpy(&out[i * static_cast<std::size_t>(width)], &data[start + i * stride], row);
    return true;
}

// Widens 1, 2 or 4 byte indices to 32 bits. Unlike ReadFloats it refuses an accessor without a
// buffer view. Whether the values name existing corners is left to ReadMesh, which knows how many
// there are.
bool ReadIndices(const tinygltf::Model& gltf, int index, std::vector<std::uint32_t>& out,
                 std::string& why) {
    if (index < 0 || index >= static_cast<int>(gltf.accessors.size())) {
        why = "an index accessor is out of range";
        return false;
    }
    const tinygltf::Accessor& a = gltf.accessors[static_cast<std::size_t>(index)];
    const int size = a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE    ? 1
                     : a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT ? 2
                     : a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT   ? 4
                                                                                 : 0;
    if (size == 0 || a.type != TINYGLTF_TYPE_SCALAR || a.bufferView < 0 ||
        a.bufferView >= static_cast<int>(gltf.bufferViews.size())) {
        why = "index accessor " + std::to_string(index) + " is not of whole numbers";
        return false;
    }
    const tinygltf::BufferView& v = gltf.bufferViews[static_cast<std::size_t>(a.bufferView)];
    if (v.buffer < 0 || v.buffer >= static_cast<int>(gltf.buffers.size())) {
        why = "a buffer index is out of range";
        return false;
    }
    const std::vector<unsigned char>& data = gltf.buffers[static_cast<std::size_t>(v.buffer)].data;
    if (a.count > kMaxElements) {
        why = "index accessor " + std::to_string(index) + " claims " + std::to_string(a.count) +
              " elements";
        return false;
    }
    const std::size_t stride = v.byteStride ? v.byteStride : static_cast<std::size_t>(size);
    const std::size_t start = v.byteOffset + a.byteOffset;
    if (a.count > 0 &&
        start + stride * (a.count - 1) + static_cast<std::size_t>(size) > data.size()) {
        why = "index accessor " + std::to_string(index) + " reaches past its buffer";
        return false;
    }
    out.resize(a.count);
    for (std::size_t i = 0; i < a.count; ++i) {
        const unsigned char* p = &data[start + i * stride];
        std::uint32_t value = 0;
        if (size == 1) value = p[0];
        if (size == 2) {
            std::uint16_t s = 0;
            std::memcpy(&s, p, 2);
            value = s;
        }
        if (size == 4) std::memcpy(&value, p, 4);
        out[i] = value;
    }
    return true;
}

// Fills the node's transform from a matrix if there is one, otherwise from the separate parts; a
// part the file leaves out keeps the value the node already has. Translation and rotation are
// mirrored but scale is not, because flipping x before and after a scale along the axes cancels
// out.
void ReadNodeTransform(const tinygltf::Node& n, ModelNode& node) {
    if (n.matrix.size() == 16) {
        // Column-major; taken apart into translation, rotation and scale (no shear).
        auto col = [&](int c) {
            return Vector3(static_cast<float>(n.matrix[static_cast<std::size_t>(c * 4)]),
                           static_cast<float>(n.matrix[static_cast<std::size_t>(c * 4 + 1)]),
                           static_cast<float>(n.matrix[static_cast<std::size_t>(c * 4 + 2)]));
        };
        const Vector3 x = col(0), y = col(1), z = col(2);
        node.translation = Mirror(col(3));
        // The length of each column is the scale along that axis; dividing it out leaves the pure
        // rotation used below.
        node.scale = {x.Magnitude(), y.Magnitude(), z.Magnitude()};
        const Vector3 fx = x.Normalized(), fy = y.Normalized(), fz = z.Normalized();
        // Rotation from its matrix (Shepperd's method, the larger-trace branch).
        const float trace = fx.x + fy.y + fz.z;
        Quaternion q;
        // Each branch takes the square root for a component that is large enough to divide by. A
        // half turn about y has the diagonal -1, 1, -1 and trace -1, so the y branch runs: s =
        // sqrt(4) * 2 = 4 and q = (0, 1, 0, 0). The trace formula would divide by zero there.
        if (trace > 0) {
            const float s = std::sqrt(trace + 1.0f) * 2;
            q = {(fy.z - fz.y) / s, (fz.x - fx.z) / s, (fx.y - fy.x) / s, 0.25f * s};
        } else if (fx.x > fy.y && fx.x > fz.z) {
            const float s = std::sqrt(1.0f + fx.x - fy.y - fz.z) * 2;
            q = {0.25f * s, (fy.x + fx.y) / s, (fz.x + fx.z) / s, (fy.z - fz.y) / s};
        } else if (fy.y > fz.z) {
            const float s = std::sqrt(1.0f + fy.y - fx.x - fz.z) * 2;
            q = {(fy.x + fx.y) / s, 0.25f * s, (fz.y + fy.z) / s, (fz.x - fx.z) / s};
        } else {
            const float s = std::sqrt(1.0f + fz.z - fx.x - fy.y) * 2;
            q = {(fz.x + fx.z) / s, (fz.y + fy.z) / s, 0.25f * s, (fx.y - fy.x) / s};
        }
        // Mirrored only now, because the columns above are still in glTF's space.
        node.rotation = Mirror(q.Normalized());
        return;
    }
    if (n.translation.size() == 3)
        node.translation = Mirror(Vector3(static_cast<float>(n.translation[0]),
                                          static_cast<float>(n.translation[1]),
                                          static_cast<float>(n.translation[2])));
    if (n.rotation.size() == 4)
        node.rotation =
            Mirror(Quaternion(static_cast<float>(n.rotation[0]), static_cast<float>(n.rotation[1]),
                              static_cast<float>(n.rotation[2]), static_cast<float>(n.rotation[3]))
                       .Normalized());
    if (n.scale.size() == 3)
        node.scale = {static_cast<float>(n.scale[0]), static_cast<float>(n.scale[1]),
                      static_cast<float>(n.scale[2])};
}

// Appends one ModelTriangles to the node for each usable primitive, with the indices expanded so
// that every three positions make a triangle. Parts that cannot be shown are skipped with a
// warning; false means the data contradicts itself and the load must stop. A mesh used by two
// nodes is read into both.
bool ReadMesh(const tinygltf::Model& gltf, const tinygltf::Mesh& mesh, ModelNode& node,
              std::vector<std::string>& warnings, std::string& why) {
    for (const tinygltf::Primitive& p : mesh.primitives) {
        // A mode of -1 is one that was not set, and counts as triangles.
        if (p.mode != -1 && p.mode != TINYGLTF_MODE_TRIANGLES) {
            warnings.push_back("mesh '" + mesh.name + "' has a part that is not triangles");
            continue;
        }
        if (!p.targets.empty())
            warnings.push_back("mesh '" + mesh.name + "' has morph targets, which are not shown");
        auto at = p.attributes.find("POSITION");
        if (at == p.attributes.end()) {
            warnings.push_back("mesh '" + mesh.name + "' has a part without positions");
            continue;
        }
        std::vector<float> positions, uvs;
        if (!ReadFloats(gltf, at->second, 3, positions, why)) return false;
        const std::size_t count = positions.size() / 3;
        if (auto uv = p.attributes.find("TEXCOORD_0"); uv != p.attributes.end()) {
            if (!ReadFloats(gltf, uv->second, 2, uvs, why)) return false;
            // One index picks both the position and the texture coordinate, so the two lists must
            // be equally long.
            if (uvs.size() / 2 != count) {
                why = "mesh '" + mesh.name + "' has texture coordinates for other corners";
                return false;
            }
        }
        std::vector<std::uint32_t> indices;
        if (p.indices >= 0) {
            if (!ReadIndices(gltf, p.indices, indices, why)) return false;
        } else {
            // Without indices the corners are used in file order, through the same loop as indexed
            // ones.
            indices.resize(count);
            for (std::size_t i = 0; i < count; ++i) indices[i] = static_cast<std::uint32_t>(i);
        }
        ModelTriangles tris;
        // May be -1 or out of range here; LoadModel puts in a valid surface after this returns.
        tris.surface = p.material;
        // One or two indices left over at the end are dropped: 7 indices give two triangles, and
        // the last is ignored. Indices 4, 5, 6 go out as 4, 6, 5.
        for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
            // Mirrored, so each triangle goes round the other way.
            for (std::size_t k : {i, i + 2, i + 1}) {
                const std::uint32_t v = indices[k];
                if (v >= count) {
                    why = "mesh '" + mesh.name + "' names a corner it does not have";
                    return false;
                }
                // Positions and uvs grow together, also when the mesh has no texture coordinates,
                // so one index serves both lists.
                tris.positions.push_back(
                    Mirror(Vector3(positions[v * 3], positions[v * 3 + 1], positions[v * 3 + 2])));
                // glTF's v runs down the image; ours runs up.
                tris.uvs.push_back(uvs.empty() ? Vector2{}
                                               : Vector2{uvs[v * 2], 1.0f - uvs[v * 2 + 1]});
            }
        }
        if (!tris.positions.empty()) node.meshes.push_back(std::move(tris));
    }
    return true;
}

// Turns an animation into channels with one value per key, already in the engine's space. A bad
// node or sampler index fails the load, whereas a path the player cannot show only drops that
// channel.
bool ReadClip(const tinygltf::Model& gltf, const tinygltf::Animation& a, int nodeCount,
              ModelClip& clip, std::vector<std::string>& warnings, std::string& why) {
    clip.name = a.name;
    for (const tinygltf::AnimationChannel& c : a.channels) {
        if (c.target_node < 0 || c.target_node >= nodeCount || c.sampler < 0 ||
            c.sampler >= static_cast<int>(a.samplers.size())) {
            why = "clip '" + a.name + "' animates a node or uses a sampler it does not have";
            return false;
        }
        ModelChannel ch;
        ch.node = c.target_node;
        // Floats per key: three for translation and scale, four for a rotation. It sets both the
        // accessor shape asked for and the spacing of keys in ch.values.
        int width = 3;
        if (c.target_path == "translation") {
            ch.path = ChannelPath::Translation;
        } else if (c.target_path == "rotation") {
            ch.path = ChannelPath::Rotation;
            width = 4;
        } else if (c.target_path == "scale") {
            ch.path = ChannelPath::Scale;
        } else {
            warnings.push_back("clip '" + a.name + "' animates " + c.target_path +
                               ", which is not shown");
            continue;
        }
        const tinygltf::AnimationSampler& s = a.samplers[static_cast<std::size_t>(c.sampler)];
        // Each channel reads its own copy of the sampler's data. Two channels may share a sampler,
        // and the sign changes below would otherwise be applied to it twice.
        if (!ReadFloats(gltf, s.input, 1, ch.times, why) ||
            !ReadFloats(gltf, s.output, width, ch.values, why))
            return false;
        const bool cubic = s.interpolation == "CUBICSPLINE";
        if (cubic) {
            // In-tangent, value, out-tangent a key: only the values are kept.
            warnings.push_back("clip '" + a.name + "' uses cubic keys; they are blended linearly");
            std::vector<float> values;
            for (std::size_t k = 0; k * 3 * width < ch.values.size(); ++k)
                for (int i = 0; i < width; ++i)
                    values.push_back(ch.values[(k * 3 + 1) * static_cast<std::size_t>(width) +
                                               static_cast<std::size_t>(i)]);
            ch.values = std::move(values);
        }
        ch.step = s.interpolation == "STEP";
        // ApplyClip depends on all three conditions: it takes the last key without asking whether
        // there is one, reads a value for every time, and finds keys by binary search. Equal times
        // in a row are allowed.
        if (ch.times.empty() ||
            ch.values.size() != ch.times.size() * static_cast<std::size_t>(width) ||
            !std::is_sorted(ch.times.begin(), ch.times.end())) {
            why = "clip '" + a.name + "' has keys that do not match their times";
            return false;
        }
        // The same sign changes as the two Mirror functions, made in place; scale keys stay as
        // they are.
        for (std::size_t k = 0; k < ch.times.size(); ++k) {
            float* v = &ch.values[k * static_cast<std::size_t>(width)];
            if (ch.path == ChannelPath::Translation) v[0] = -v[0];
            if (ch.path == ChannelPath::Rotation) {
                v[1] = -v[1];
                v[2] = -v[2];
            }
        }
        // The longest channel sets the length of the clip. Channels that end sooner hold their
        // last key until then.
        clip.length = std::max(clip.length, ch.times.back());
        clip.channels.push_back(std::move(ch));
    }
    return true;
}

// k must be below the number of keys; ReadClip has made sure that each key has its full set of
// values.
Vector3 Key3(const ModelChannel& c, std::size_t k) {
    return {c.values[k * 3], c.values[k * 3 + 1], c.values[k * 3 + 2]};
}
// Normalized because Slerp expects unit rotations and the file's values may be slightly off.
Quaternion Key4(const ModelChannel& c, std::size_t k) {
    return Quaternion(c.values[k * 4], c.values[k * 4 + 1], c.values[k * 4 + 2],
                      c.values[k * 4 + 3])
        .Normalized();
}

}  // namespace

// If names repeat, the first clip wins. The pointer leads into the model, so it must not outlive
// it.
const ModelClip* Model::FindClip(const std::string& name) const {
    for (const ModelClip& c : clips)
        if (c.name == name) return &c;
    return nullptr;
}

// Gives the index used by nodes, poses and matrices alike, or -1; the first of several equal names
// wins.
int Model::FindNode(const std::string& name) const {
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].name == name) return static_cast<int>(i);
    return -1;
}

// Scales, then rotates, then moves. The first three columns are where the scaled axes end up and
// the fourth is the translation. With scale 2 along x, no rotation and translation (5, 0, 0), the
// point (1, 0, 0) lands at x = 7.
Mat4 TrsMatrix(Vector3 t, Quaternion r, Vector3 s) {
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

// Treats p as a place, not a direction: the translation column is added in full. The bottom row is
// not read.
Vector3 TransformPoint(const Mat4& m, Vector3 p) {
    return {m.at(0, 0) * p.x + m.at(0, 1) * p.y + m.at(0, 2) * p.z + m.at(0, 3),
            m.at(1, 0) * p.x + m.at(1, 1) * p.y + m.at(1, 2) * p.z + m.at(1, 3),
            m.at(2, 0) * p.x + m.at(2, 1) * p.y + m.at(2, 2) * p.z + m.at(2, 3)};
}

// Returns null with `error` filled when the file cannot be used. Warnings are added as they are
// found, so some may be there even after a failure.
std::shared_ptr<const Model> LoadModel(const std::string& file, std::string& error,
                                       std::vector<std::string>& warnings) {
    tinygltf::TinyGLTF reader;
    // Images are not drawn; they need not be decoded (or even be there).
    reader.SetImageLoader([](tinygltf::Image*, const int, std::string*, std::string*, int, int,
                             const unsigned char*, int, void*) { return true; },
                          nullptr);
    tinygltf::Model gltf;
    std::string err, warn;
    auto fail = [&](const std::string& why) {
        error = "cannot read model file '" + file + "': " + why;
        return nullptr;
    };
    // The ending alone chooses between the binary and the text reader, and its case counts.
    const bool binary = file.ends_with(".glb");
    bool ok = false;
    // The reader is not ours: whatever it throws at a file is that file's fault.
    try {
        ok = binary ? reader.LoadBinaryFromFile(&gltf, &err, &warn, file)
                    : reader.LoadASCIIFromFile(&gltf, &err, &warn, file);
    } catch (const std::exception& e) {
        return fail(e.what());
    }
    if (!ok) {
        while (!err.empty() && (err.back() == '\n' || err.back() == ' ')) err.pop_back();
        return fail(err.empty() ? "not a glTF file" : err);
    }
    if (!warn.empty()) warnings.push_back(warn);

    auto model = std::make_shared<Model>();
    model->file = file;
    for (const tinygltf::Material& m : gltf.materials) {
        ModelSurface s;
        s.name = m.name;
        const auto& f = m.pbrMetallicRoughness.baseColorFactor;
        if (f.size() == 4)
            s.color = {static_cast<float>(f[0]), static_cast<float>(f[1]), static_cast<float>(f[2]),
                       static_cast<float>(f[3])};
        // The name alone marks a paint surface: "PaintBody" is one, "Body Paint" is not. A texture
        // on it raises no warning.
        s.paint = m.name.starts_with("Paint");
        if (m.pbrMetallicRoughness.baseColorTexture.index >= 0 && !s.paint)
            warnings.push_back("surface '" + m.name + "' has a texture, which is not shown");
        model->surfaces.push_back(std::move(s));
    }
    if (!gltf.skins.empty()) warnings.push_back("skins are not shown");

    const int nodeCount = static_cast<int>(gltf.nodes.size());
    std::string why;
    // Sized in full before the loop, since a node may set the parent of a child that comes later
    // in the list.
    model->nodes.resize(gltf.nodes.size());
    for (int i = 0; i < nodeCount; ++i) {
        const tinygltf::Node& n = gltf.nodes[static_cast<std::size_t>(i)];
        ModelNode& node = model->nodes[static_cast<std::size_t>(i)];
        node.name = n.name;
        ReadNodeTransform(n, node);
        // A negative mesh index is a node without a mesh, such as a pure joint, and is fine.
        if (n.mesh >= static_cast<int>(gltf.meshes.size()))
            return fail("a node names a missing mesh");
        if (n.mesh >= 0 &&
            !ReadMesh(gltf, gltf.meshes[static_cast<std::size_t>(n.mesh)], node, warnings, why))
            return fail(why);
        for (ModelTriangles& t : node.meshes)
            if (t.surface < 0 || t.surface >= static_cast<int>(model->surfaces.size())) {
                // Parts without a surface of their own get a plain one.
                t.surface = static_cast<int>(model->surfaces.size());
                model->surfaces.push_back({"", engine::Color(0.8f, 0.8f, 0.8f, 1), false});
            }
        for (int child : n.children) {
            // Refuses a second parent, a child listed twice and a node that is its own child.
            // After this loop every node has at most one parent, which the walk below needs in
            // order to end.
            if (child < 0 || child >= nodeCount || child == i ||
                model->nodes[static_cast<std::size_t>(child)].parent >= 0)
                return fail("node '" + n.name + "' has children that are not a tree");
            model->nodes[static_cast<std::size_t>(child)].parent = i;
        }
    }
    // Parents before children; a loop of parents leaves nodes out and is refused.
    std::function<void(int)> visit = [&](int i) {
        // Added before its children are visited, which gives the order NodeMatrices needs.
        model->order.push_back(i);
        for (int child : gltf.nodes[static_cast<std::size_t>(i)].children) visit(child);
    };
    // Starts only from nodes without a parent. If nodes 0 and 1 are each other's child, both have
    // a parent, neither is visited, and the order holds 0 of 2 nodes, which the next check
    // catches.
    for (int i = 0; i < nodeCount; ++i)
        if (model->nodes[static_cast<std::size_t>(i)].parent < 0) visit(i);
    if (static_cast<int>(model->order.size()) != nodeCount)
        return fail("its nodes go round in a loop");

    for (const tinygltf::Animation& a : gltf.animations) {
        ModelClip clip;
        if (!ReadClip(gltf, a, nodeCount, clip, warnings, why)) return fail(why);
        model->clips.push_back(std::move(clip));
    }

    // Boxes each node's corners in the node's own space, so the box stays valid however the node
    // is posed. The first corner sets both ends; otherwise the starting values would count as a
    // point of the mesh.
    for (ModelNode& node : model->nodes) {
        bool any = false;
        for (const ModelTriangles& t : node.meshes)
            for (const Vector3& p : t.positions) {
                Vector3& lo = node.meshMin;
                Vector3& hi = node.meshMax;
                lo = any ? Vector3(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z))
                         : p;
                hi = any ? Vector3(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z))
                         : p;
                any = true;
            }
    }

    std::vector<NodePose> pose;
    std::vector<Mat4> matrices;
    // Bounds are for the rest pose in model space, so the nodes have to be placed before the
    // corners are measured.
    RestPose(*model, pose);
    NodeMatrices(*model, pose, matrices);
    bool first = true;
    for (std::size_t i = 0; i < model->nodes.size(); ++i)
        for (const ModelTriangles& t : model->nodes[i].meshes) {
            model->triangleCount += static_cast<int>(t.positions.size() / 3);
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
    // Comes after the count over all nodes, so a file whose parts were all skipped is refused here
    // too.
    if (model->triangleCount == 0) return fail("it has no triangles to draw");

    // Every clip at a few moments: far enough apart for what the models do (a robot folding
    // out into a car), and only once per file.
    auto reachOf = [&](const std::vector<NodePose>& p) {
        NodeMatrices(*model, p, matrices);
        // The distance from the model's origin to the farthest corner of any posed box. A box
        // holds its whole mesh, so the result can be too large for that pose but not too small,
        // and eight points stand in for every corner of the mesh.
        float r = 0;
        for (std::size_t i = 0; i < model->nodes.size(); ++i) {
            const ModelNode& node = model->nodes[i];
            if (node.meshes.empty()) continue;
            for (int corner = 0; corner < 8; ++corner) {
                // The bits of the number choose low or high on each axis: corner 5 is binary 101,
                // so high x, low y, high z.
                const Vector3 c{corner & 1 ? node.meshMax.x : node.meshMin.x,
                                corner & 2 ? node.meshMax.y : node.meshMin.y,
                                corner & 4 ? node.meshMax.z : node.meshMin.z};
                r = std::max(r, TransformPoint(matrices[i], c).Magnitude());
            }
        }
        return r;
    };
    model->reach = reachOf(pose);
    std::vector<NodePose> posed;
    // Nine moments, both ends included: a clip of 2 seconds is tried at 0, 0.25, 0.5 and so on up
    // to 2.
    for (const ModelClip& clip : model->clips)
        for (int k = 0; k <= 8; ++k) {
            // Started afresh each time, because ApplyClip touches only the nodes its clip
            // animates; the others would keep what the last clip did to them.
            RestPose(*model, posed);
            ApplyClip(clip, clip.length * static_cast<float>(k) / 8.0f, 1.0f, posed);
            model->reach = std::max(model->reach, reachOf(posed));
        }
    return model;
}

// Overwrites every entry, so one vector can be used again from frame to frame.
void RestPose(const Model& model, std::vector<NodePose>& pose) {
    pose.resize(model.nodes.size());
    for (std::size_t i = 0; i < model.nodes.size(); ++i)
        pose[i] = {model.nodes[i].translation, model.nodes[i].rotation, model.nodes[i].scale};
}

// Pulls the pose it is given toward the clip, so the pose must be filled first and the order of
// several clips matters. A node at x = 0 whose key says 4 ends at x = 1 with weight 0.25; weight 1
// replaces what was there. Nodes without a channel are left alone.
void ApplyClip(const ModelClip& clip, float time, float weight, std::vector<NodePose>& pose) {
    // Written this way round so that a NaN weight is turned away as well.
    if (!(weight > 0)) return;
    weight = std::min(weight, 1.0f);
    for (const ModelChannel& c : clip.channels) {
        if (c.node < 0 || c.node >= static_cast<int>(pose.size())) continue;
        // The key at or before the time, and how far it is toward the next one.
        const auto next = std::upper_bound(c.times.begin(), c.times.end(), time);
        // With keys at 0, 1 and 2, time 1.25 gives k1 = 2 and k0 = 1, and u becomes 0.25. Before
        // the first key both are 0; from the last key on, k1 is pulled back to k0. Either way the
        // end key is held.
        std::size_t k1 = static_cast<std::size_t>(next - c.times.begin());
        std::size_t k0 = k1 == 0 ? 0 : k1 - 1;
        if (k1 >= c.times.size()) k1 = c.times.size() - 1;
        // Stays 0 for a step channel, which therefore keeps the earlier key until the next one is
        // reached.
        float u = 0;
        if (k1 != k0 && !c.step) {
            const float span = c.times[k1] - c.times[k0];
            u = span > 0 ? std::clamp((time - c.times[k0]) / span, 0.0f, 1.0f) : 0.0f;
        }
        NodePose& p = pose[static_cast<std::size_t>(c.node)];
        switch (c.path) {
            case ChannelPath::Translation:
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

// Mixes two whole poses, from `from` at t = 0 to `to` at t = 1. The result is as long as `to`, and
// nodes missing in `from` are taken from `to` unmixed, so an empty `from` simply gives `to`.
void BlendPoses(const std::vector<NodePose>& from, const std::vector<NodePose>& to, float t,
                std::vector<NodePose>& out) {
    out.resize(to.size());
    for (std::size_t i = 0; i < to.size(); ++i) {
        if (i >= from.size()) {
            out[i] = to[i];
            continue;
        }
        out[i].translation = Vector3::Lerp(from[i].translation, to[i].translation, t);
        out[i].rotation = Quaternion::Slerp(from[i].rotation, to[i].rotation, t);
        out[i].scale = Vector3::Lerp(from[i].scale, to[i].scale, t);
    }
}

// Gives each node's matrix from its own space to the model's. The pose needs an entry for every
// node.
void NodeMatrices(const Model& model, const std::vector<NodePose>& pose,
                  std::vector<Mat4>& matrices) {
    matrices.resize(model.nodes.size());
    // Follows model.order rather than the index, since a parent may have the higher index and its
    // matrix must be ready first.
    for (int i : model.order) {
        const std::size_t n = static_cast<std::size_t>(i);
        const NodePose& p = pose[n];
        const Mat4 local = TrsMatrix(p.translation, p.rotation, p.scale);
        const int parent = model.nodes[n].parent;
        // The parent stands on the left, so the node's own transform applies first. With
        // unrotated, unscaled nodes, a parent at x = 5 and a child at x = 2 put the child's origin
        // at 7.
        matrices[n] = parent < 0 ? local : matrices[static_cast<std::size_t>(parent)] * local;
    }
}

// Loads a file the first time it is asked for and shares that model afterwards. The key is the
// text of the path, so two spellings of one path are loaded separately.
std::shared_ptr<const Model> ModelCache::Get(const std::string& file) {
    if (auto it = models_.find(file); it != models_.end()) return it->second;
    std::string error;
    std::vector<std::string> warnings;
    std::shared_ptr<const Model> model = LoadModel(file, error, warnings);
    if (!model) engine::Log::Error(error);
    for (const std::string& w : warnings) engine::Log::Warning("model file '" + file + "': " + w);
    // A null result is stored too, so a broken file is read and reported once and then keeps
    // giving null.
    models_.emplace(file, model);
    return model;
}

}  // namespace app::window
