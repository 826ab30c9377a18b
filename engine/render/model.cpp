/*
 * Turns a glTF or GLB file into a Model of nodes, triangles, surfaces and clips, mirrored into the
 * engine's left-handed space. ReadModel and ReadSharedModel both go through ReadThrough, which has
 * tinygltf open files by way of a FileGate and then converts the result under one Budget. A
 * failure gives null and a reason in the error text, while content that is merely not shown adds a
 * warning. ReadSharedModel also keeps finished models in a map behind a mutex, and hands one out
 * again only after the recorded file answers have been checked anew.
 */
#include "engine/render/model.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

#include "engine/scene/content_paths.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using ContentPaths::Inside;

// glTF is right-handed; the engine is left-handed with the same up and forward.
Vector3 Mirror(Vector3 v) {
    // Only x changes sign, so (1, 2, 3) becomes (-1, 2, 3) and a second call restores it.
    // Positions and translations must both pass through here, or meshes and nodes would end up on
    // opposite sides.
    return {-v.x, v.y, v.z};
}
Quaternion Mirror(Quaternion q) {
    // Mirroring x flips the axis and also reverses the turn, so x is negated twice and stays while
    // y and z change sign. A quarter turn about y, (0, 0.707, 0, 0.707), becomes (0, -0.707, 0,
    // 0.707).
    return {q.x, -q.y, -q.z, q.w};
}

// What is left of each bound while a model is read.
struct Budget {
    // Held by reference, so the limits must outlive the budget.
    const ModelLimits& limits;
    // The counts run over the whole model and never go down, so an accessor used by two meshes is
    // charged twice.
    std::size_t elements = 0, corners = 0, keys = 0;
    // False (and why) when `n` more would pass `limit`.
    static bool Take(std::size_t& used, std::size_t n, std::size_t limit, const char* what,
                     std::string& why) {
        // The sum used + n could wrap, but limit - used cannot, because used never passes limit.
        // With a limit of 100 and 90 used, 10 more is accepted and 11 is refused.
        if (n > limit - used) {
            why = "it grows past " + std::to_string(limit) + " " + what;
            return false;
        }
        used += n;
        return true;
    }
};

// The bytes an accessor covers, checked against its view and the view against its buffer, all
// in arithmetic that cannot wrap. `elementBytes` is one element's size. Null (and why) when any
// of it reaches past what is there; `stride` is the distance between elements.
const unsigned char* AccessorBytes(const tinygltf::Model& gltf, const tinygltf::Accessor& a,
                                   int index, std::size_t elementBytes, std::size_t& stride,
                                   std::string& why) {
    const std::string name = "accessor " + std::to_string(index);
    if (a.bufferView < 0 || a.bufferView >= static_cast<int>(gltf.bufferViews.size())) {
        why = name + " names a buffer view it does not have";
        return nullptr;
    }
    const tinygltf::BufferView& v = gltf.bufferViews[static_cast<std::size_t>(a.bufferView)];
    if (v.buffer < 0 || v.buffer >= static_cast<int>(gltf.buffers.size())) {
        why = "buffer view " + std::to_string(a.bufferView) + " names a buffer it does not have";
        return nullptr;
    }
    const std::vector<unsigned char>& data = gltf.buffers[static_cast<std::size_t>(v.buffer)].data;
    if (v.byteOffset > data.size() || v.byteLength > data.size() - v.byteOffset) {
        why = "buffer view " + std::to_string(a.bufferView) + " reaches past its buffer";
        return nullptr;
    }
    // A stride of 0 means the elements are packed, so the step is then one element's size.
    stride = v.byteStride ? v.byteStride : elementBytes;
    if (stride < elementBytes) {
        why = name + " has elements closer together than their size";
        return nullptr;
    }
    // The last element needs only its own bytes, not a full stride: 3 elements of 12 bytes at
    // stride 16 cover 2 x 16 + 12 = 44. With a count of 0 the span stays 0, and count - 1 is not
    // worked out, as it would wrap.
    std::size_t span = 0;  // (count - 1) x stride + one element
    if (a.count > 0 && (__builtin_mul_overflow(a.count - 1, stride, &span) ||
                        __builtin_add_overflow(span, elementBytes, &span))) {
        why = name + " reaches past its buffer view";
        return nullptr;
    }
    // The offset is tested first so that the subtraction after it cannot wrap.
    if (a.byteOffset > v.byteLength || span > v.byteLength - a.byteOffset) {
        why = name + " reaches past its buffer view";
        return nullptr;
    }
    return data.data() + v.byteOffset + a.byteOffset;
}

const tinygltf::Accessor* FindAccessor(const tinygltf::Model& gltf, int index, std::string& why) {
    if (index < 0 || index >= static_cast<int>(gltf.accessors.size())) {
        why = "an accessor index is out of range";
        return nullptr;
    }
    return &gltf.accessors[static_cast<std::size_t>(index)];
}

// Reads an accessor's elements as floats, `width` a row; false when it is not floats of that
// shape, reaches past its data or passes the budget.
bool ReadFloats(const tinygltf::Model& gltf, int index, int width, Budget& budget,
                std::vector<float>& out, std::string& why) {
    const tinygltf::Accessor* a = FindAccessor(gltf, index, why);
    if (!a) return false;
    // The shape is judged by its number of components: callers ask for 1 for key times, 2 for
    // texture coordinates, 3 for positions and 4 for rotations. Integer data is refused, not
    // converted.
    const int components = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(a->type));
    if (a->componentType != TINYGLTF_COMPONENT_TYPE_FLOAT || components != width) {
        why =
            "accessor " + std::to_string(index) + " is not of " + std::to_string(width) + " floats";
        return false;
    }
    // Zeros without a buffer are memory all the same.
    if (!Budget::Take(budget.elements, a->count, budget.limits.elements, "accessor elements", why))
        return false;
    const std::size_t row = sizeof(float) * static_cast<std::size_t>(width);
    if (a->bufferView < 0) {
        out.assign(a->count * static_cast<std::size_t>(width), 0.0f);  // as the format says
        return true;
    }
    std::size_t stride = 0;
    const unsigned char* p = AccessorBytes(gltf, *a, index, row, stride, why);
    if (!p) return false;
    // The rows are packed in the output whatever the stride was, so element 2 of width 3 lands at
    // floats 6 to 8.
    out.resize(a->count * static_cast<std::size_t>(width));
    // Copying bytes avoids reading a float from an address that may not be aligned for one.
    for (std::size_t i = 0; i < a->count; ++i)
        std::memcpy(&out[i * static_cast<std::size_t>(width)], p + i * stride, row);
    return true;
}

// Widens indices of 1, 2 or 4 bytes to 32 bits. Unlike ReadFloats, it has no case for an accessor
// without a buffer view, so AccessorBytes refuses that one.
bool ReadIndices(const tinygltf::Model& gltf, int index, Budget& budget,
                 std::vector<std::uint32_t>& out, std::string& why) {
    const tinygltf::Accessor* a = FindAccessor(gltf, index, why);
    if (!a) return false;
    const std::size_t size = a->componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE    ? 1
                             : a->componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT ? 2
                             : a->componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT   ? 4
                                                                                          : 0;
    if (size == 0 || a->type != TINYGLTF_TYPE_SCALAR) {
        why = "index accessor " + std::to_string(index) + " is not of whole numbers";
        return false;
    }
    // The count is charged before the resize below, so a huge count in the file is turned down
    // before memory is taken for it.
    if (!Budget::Take(budget.elements, a->count, budget.limits.elements, "accessor elements", why))
        return false;
    std::size_t stride = 0;
    const unsigned char* p = AccessorBytes(gltf, *a, index, size, stride, why);
    if (!p) return false;
    out.resize(a->count);
    for (std::size_t i = 0; i < a->count; ++i, p += stride) {
        if (size == 1) out[i] = p[0];
        if (size == 2) {
            std::uint16_t s = 0;
            std::memcpy(&s, p, 2);
            out[i] = s;
        }
        if (size == 4) std::memcpy(&out[i], p, 4);
    }
    return true;
}

// A number from the file's text, as a float; 0 where it is none or out of range.
float Finite(double v) {
    // A NaN fails this comparison and becomes 0, as do infinities and numbers such as 1e39 that a
    // float cannot hold.
    return std::fabs(v) <= FLT_MAX ? static_cast<float>(v) : 0.0f;
}

// A matrix of 16 numbers wins over the separate translation, rotation and scale. Where there is
// none, a part that is absent or has the wrong count of numbers leaves the node's default in
// place.
void ReadNodeTransform(const tinygltf::Node& n, ModelNode& node) {
    if (n.matrix.size() == 16) {
        // Column-major; taken apart into translation, rotation and scale (no shear).
        auto col = [&](int c) {
            // Column c starts at c x 4 and its fourth number is skipped, so the translation in
            // col(3) comes from entries 12 to 14.
            return Vector3(Finite(n.matrix[static_cast<std::size_t>(c * 4)]),
                           Finite(n.matrix[static_cast<std::size_t>(c * 4 + 1)]),
                           Finite(n.matrix[static_cast<std::size_t>(c * 4 + 2)]));
        };
        const Vector3 x = col(0), y = col(1), z = col(2);
        node.translation = Mirror(col(3));
        // The column lengths are the scale. It is not mirrored, because negating x before and
        // after scaling along the axes cancels out.
        node.scale = {x.Magnitude(), y.Magnitude(), z.Magnitude()};
        const Vector3 fx = x.Normalized(), fy = y.Normalized(), fz = z.Normalized();
        // Rotation from its matrix (Shepperd's method, the larger-trace branch).
        const float trace = fx.x + fy.y + fz.z;
        // The branches divide by a component that is large in each case, which keeps the divisor
        // well away from 0. A half turn about x has the diagonal 1, -1, -1 and trace -1, so the
        // second branch gives s = 4 and q = (1, 0, 0, 0).
        Quaternion q;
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
        // The branches work in glTF's own axes, so the mirroring comes last.
        node.rotation = Mirror(q.Normalized());
        return;
    }
    if (n.translation.size() == 3)
        node.translation = Mirror(
            Vector3(Finite(n.translation[0]), Finite(n.translation[1]), Finite(n.translation[2])));
    if (n.rotation.size() == 4)
        node.rotation = Mirror(Quaternion(Finite(n.rotation[0]), Finite(n.rotation[1]),
                                          Finite(n.rotation[2]), Finite(n.rotation[3]))
                                   .Normalized());
    if (n.scale.size() == 3)
        node.scale = {Finite(n.scale[0]), Finite(n.scale[1]), Finite(n.scale[2])};
}

// Adds one ModelTriangles to the node for each part with triangles to draw. A part that cannot be
// drawn is skipped with a warning, whereas false means broken data or a spent budget and fails the
// whole model. It runs once for each node that names a mesh, so a mesh shared by two nodes is
// copied and charged twice.
bool ReadMesh(const tinygltf::Model& gltf, const tinygltf::Mesh& mesh, Budget& budget,
              ModelNode& node, std::vector<std::string>& warnings, std::string& why) {
    for (const tinygltf::Primitive& p : mesh.primitives) {
        // A mode of -1 is one that was not set, and glTF's default is triangles.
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
        if (!ReadFloats(gltf, at->second, 3, budget, positions, why)) return false;
        const std::size_t count = positions.size() / 3;
        if (auto uv = p.attributes.find("TEXCOORD_0"); uv != p.attributes.end()) {
            if (!ReadFloats(gltf, uv->second, 2, budget, uvs, why)) return false;
            // One index picks both the position and the texture coordinate below, so the two lists
            // must be equally long.
            if (uvs.size() / 2 != count) {
                why = "mesh '" + mesh.name + "' has texture coordinates for other corners";
                return false;
            }
        }
        std::vector<std::uint32_t> indices;
        if (p.indices >= 0) {
            if (!ReadIndices(gltf, p.indices, budget, indices, why)) return false;
        } else {
            // Without an index list the corners are used in file order, so numbering them 0, 1, 2
            // and on lets the loop below serve both cases.
            indices.resize(count);
            for (std::size_t i = 0; i < count; ++i) indices[i] = static_cast<std::uint32_t>(i);
        }
        // Leftover corners that make no full triangle are dropped, so 8 indices give 6 corners.
        const std::size_t corners = indices.size() - indices.size() % 3;
        if (!Budget::Take(budget.corners, corners, budget.limits.corners, "triangle corners", why))
            return false;
        ModelTriangles tris;
        // This may be -1 or name no surface; ReadThrough puts a plain surface in its place.
        tris.surface = p.material;
        tris.positions.reserve(corners);
        tris.uvs.reserve(corners);
        // The triangles are written out corner by corner without an index list. The first one
        // takes indices 0, 2, 1 and the next 3, 5, 4.
        for (std::size_t i = 0; i < corners; i += 3) {
            // Mirrored, so each triangle goes round the other way.
            for (std::size_t k : {i, i + 2, i + 1}) {
                const std::uint32_t v = indices[k];
                // This must come before v is used to look into positions and uvs. With 24
                // positions, 0 to 23 are allowed.
                if (v >= count) {
                    why = "mesh '" + mesh.name + "' names a corner it does not have";
                    return false;
                }
                tris.positions.push_back(
                    Mirror(Vector3(positions[v * 3], positions[v * 3 + 1], positions[v * 3 + 2])));
                // glTF's v runs down the image; ours runs up.
                tris.uvs.push_back(uvs.empty() ? Vector2{}
                                               : Vector2{uvs[v * 2], 1.0f - uvs[v * 2 + 1]});
            }
        }
        // A part with fewer than three indices adds nothing, but it does not fail the model.
        if (!tris.positions.empty()) node.meshes.push_back(std::move(tris));
    }
    return true;
}

// Fills the clip with one ModelChannel for each animated translation, rotation or scale. Other
// paths are skipped with a warning, while a bad index or keys that do not fit fail the model.
bool ReadClip(const tinygltf::Model& gltf, const tinygltf::Animation& a, int nodeCount,
              Budget& budget, ModelClip& clip, std::vector<std::string>& warnings,
              std::string& why) {
    clip.name = a.name;
    for (const tinygltf::AnimationChannel& c : a.channels) {
        if (c.target_node < 0 || c.target_node >= nodeCount || c.sampler < 0 ||
            c.sampler >= static_cast<int>(a.samplers.size())) {
            why = "clip '" + a.name + "' animates a node or uses a sampler it does not have";
            return false;
        }
        ModelChannel ch;
        ch.node = c.target_node;
        // Floats in one value: three for a translation or scale, four for a rotation.
        std::size_t width = 3;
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
        if (!ReadFloats(gltf, s.input, 1, budget, ch.times, why) ||
            !ReadFloats(gltf, s.output, static_cast<int>(width), budget, ch.values, why))
            return false;
        // Keys have a bound of their own, on top of the elements that ReadFloats has already
        // charged for the times and values.
        if (!Budget::Take(budget.keys, ch.times.size(), budget.limits.keys, "animation keys", why))
            return false;
        const bool cubic = s.interpolation == "CUBICSPLINE";
        // Cubic keys hold an in-tangent, the value and an out-tangent each.
        const std::size_t perKey = cubic ? 3 : 1;
        // Five rotation keys need 20 floats, or 60 when cubic. Equal times in a row pass, since
        // the order only has to be non-descending. Refusing an empty list is also what lets
        // times.back() be read below.
        if (ch.times.empty() || ch.values.size() != ch.times.size() * width * perKey ||
            !std::is_sorted(ch.times.begin(), ch.times.end()) ||
            !std::all_of(ch.times.begin(), ch.times.end(),
                         [](float t) { return std::isfinite(t); })) {
            why = "clip '" + a.name + "' has keys that do not match their times";
            return false;
        }
        if (cubic) {
            // Only the values are kept.
            warnings.push_back("clip '" + a.name + "' uses cubic keys; they are blended linearly");
            // The value is the middle of each key's three rows. For width 3, key 1 is taken from
            // floats 12 to 14 and stored at 3 to 5.
            std::vector<float> values(ch.times.size() * width);
            for (std::size_t k = 0; k < ch.times.size(); ++k)
                for (std::size_t i = 0; i < width; ++i)
                    values[k * width + i] = ch.values[(k * 3 + 1) * width + i];
            ch.values = std::move(values);
        }
        ch.step = s.interpolation == "STEP";
        // The same sign changes as in Mirror, made in place, with scale left alone. This has to
        // follow the cubic step, because it expects exactly one value of `width` floats for each
        // key.
        for (std::size_t k = 0; k < ch.times.size(); ++k) {
            float* v = &ch.values[k * width];
            if (ch.path == ChannelPath::Translation) v[0] = -v[0];
            if (ch.path == ChannelPath::Rotation) {
                v[1] = -v[1];
                v[2] = -v[2];
            }
        }
        // The clip lasts until the latest key among the channels that are kept; skipped channels
        // do not lengthen it. The time is read here, before the channel is moved away.
        clip.length = std::max(clip.length, ch.times.back());
        clip.channels.push_back(std::move(ch));
    }
    return true;
}

// The files the glTF reader opens go through here: each must lie inside the root, be a
// regular file, and be no larger than the limit. The first refusal is kept so that a file
// tinygltf would only warn about (an image) still fails the model.
struct FileGate {
    std::string root;
    // Bytes allowed in one file, not in all of them together.
    std::size_t limit = 0;
    // Empty as long as nothing has been refused.
    std::string refused;
    // What the reader was told, in order: whether a file is there, or what it holds. The same
    // answers make the same model, so a model read before can be handed out again once each
    // of them still holds.
    struct Answer {
        std::string path;
        bool read = false;  // a read; else a question whether the file is there
        bool yes = false;   // the file is there / was read
        // A full copy of what was read, empty for a question or a failed read. A shared model
        // therefore keeps its files' bytes in memory for comparison.
        std::vector<unsigned char> bytes;
    };
    std::vector<Answer> answers;
};

// The user pointer is the FileGate passed to SetFsCallbacks. An error while looking counts as the
// file not being there.
bool GateExists(const std::string& path, void* user) {
    std::error_code ec;
    const bool there = fs::exists(path, ec);
    static_cast<FileGate*>(user)->answers.push_back({path, false, there, {}});
    return there;
}

std::string GateExpand(const std::string& path, void*) {
    // The path is passed on as it stands, so a home sign or variable in it is not expanded.
    return path;
}

// Reads a whole file into `out` once it passes the gate's tests. It records no answer, so
// StillHolds can use it for checking too; `err` may be null, as it is there, but `out` may not.
bool GateReadFile(std::vector<unsigned char>* out, std::string* err, const std::string& path,
                  FileGate& gate) {
    auto refuse = [&](const std::string& why) {
        if (gate.refused.empty()) gate.refused = why;
        if (err) *err += why + "\n";
        return false;
    };
    std::error_code ec;
    // The root is tested first, so a path outside it is refused before its kind, size or content
    // is looked at.
    if (!Inside(path, gate.root)) return refuse("'" + path + "' is outside the content folder");
    if (fs::is_directory(path, ec)) return refuse("'" + path + "' is a folder, not a file");
    if (!fs::is_regular_file(path, ec)) return refuse("'" + path + "' is not a file");
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec) return refuse("cannot read '" + path + "'");
    // Tested before the resize, so a file over the limit takes no memory. One of exactly the limit
    // passes.
    if (size > gate.limit)
        return refuse("'" + path + "' is larger than " + std::to_string(gate.limit) + " bytes");
    std::ifstream in(path, std::ios::binary);
    out->resize(static_cast<std::size_t>(size));
    // An empty file counts as read, with no bytes. A file that has shrunk since its size was taken
    // gives a short read and is refused.
    if (!in || (size > 0 &&
                !in.read(reinterpret_cast<char*>(out->data()), static_cast<std::streamsize>(size))))
        return refuse("cannot read '" + path + "'");
    return true;
}

bool GateRead(std::vector<unsigned char>* out, std::string* err, const std::string& path,
              void* user) {
    FileGate& gate = *static_cast<FileGate*>(user);
    const bool read = GateReadFile(out, err, path, gate);
    // The answer is recorded after the attempt, whichever way it went, since a failed read is also
    // something the reader was told.
    gate.answers.push_back({path, true, read, read ? *out : std::vector<unsigned char>{}});
    return read;
}

bool GateWrite(std::string*, const std::string&, const std::vector<unsigned char>&, void*) {
    return false;  // the reader writes nothing
}

// A URI that names a file by an absolute path or with a scheme of its own.
bool AbsoluteUri(const std::string& uri) {
    // A data URI carries its bytes in itself and an empty one names no file, so neither counts as
    // absolute.
    if (uri.empty() || uri.starts_with("data:")) return false;
    if (uri.front() == '/' || uri.front() == '\\') return true;
    const std::size_t colon = uri.find(':');
    // A colon ahead of the first slash marks a scheme or drive. When there is no slash, find gives
    // npos, the largest value, so "C:x" counts too, while "textures/a:b.png" does not.
    return colon != std::string::npos && uri.find('/') > colon;  // "file:..", "C:\.."
}

// A file within the content folder may use all of that folder; any other may use only its own. A
// bare name such as "car.glb" has no parent path, so its root is ".".
std::string DefaultRoot(const std::string& file) {
    const std::string content = ContentPaths::ContentDirectory();
    if (Inside(file, content)) return content;
    const fs::path folder = fs::path(file).parent_path();
    return folder.empty() ? "." : folder.string();
}

}  // namespace

// The first of several clips with the same name wins. The pointer goes into `clips`, so it holds
// only while that list is left unchanged.
const ModelClip* Model::FindClip(const std::string& name) const {
    for (const ModelClip& c : clips)
        if (c.name == name) return &c;
    return nullptr;
}

int Model::FindNode(const std::string& name) const {
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].name == name) return static_cast<int>(i);
    return -1;
}

namespace {

// The model in `file`, every file it names going through `gate`.
std::shared_ptr<Model> ReadThrough(FileGate& gate, const std::string& file, std::string& error,
                                   std::vector<std::string>& warnings, const ModelLimits& limits) {
    // Returning nullptr lets each failing line set the error and give back an empty shared_ptr in
    // one statement.
    auto fail = [&](const std::string& why) {
        error = "cannot read model file '" + file + "': " + why;
        return nullptr;
    };
    if (!Inside(file, gate.root)) return fail("it is outside the content folder");

    tinygltf::TinyGLTF reader;
    // The reader keeps the gate's address, so the gate must outlive the loading. Its refusal and
    // answers fill up as the reader asks for files.
    reader.SetFsCallbacks({&GateExists, &GateExpand, &GateRead, &GateWrite, &gate});
    // Images are not drawn; they need not be decoded (or even be there).
    reader.SetImageLoader([](tinygltf::Image*, const int, std::string*, std::string*, int, int,
                             const unsigned char*, int, void*) { return true; },
                          nullptr);
    tinygltf::Model gltf;
    std::string err, warn;
    const bool binary = file.ends_with(".glb");
    bool ok = false;
    // The reader is not ours: whatever it throws at a file is that file's fault.
    try {
        if (binary) {
            // The container is read here, under the same gate as every other file.
            std::vector<unsigned char> bytes;
            std::string why;
            if (!GateRead(&bytes, &why, file, &gate)) return fail(gate.refused);
            // Relative file names inside the container are resolved against this folder.
            const std::string base = fs::path(file).parent_path().string();
            ok = reader.LoadBinaryFromMemory(&gltf, &err, &warn, bytes.data(),
                                             static_cast<unsigned int>(bytes.size()), base);
        } else {
            ok = reader.LoadASCIIFromFile(&gltf, &err, &warn, file);
        }
    } catch (const std::exception& e) {
        return fail(e.what());
    }
    // Tested before `ok`, so the gate's own reason is reported in place of the reader's more
    // general one.
    if (!gate.refused.empty()) return fail(gate.refused);
    if (!ok) {
        while (!err.empty() && (err.back() == '\n' || err.back() == ' ')) err.pop_back();
        return fail(err.empty() ? "not a glTF file" : err);
    }
    // A name is judged as it was written, so an absolute one is refused even if its file was found
    // and loaded.
    for (const tinygltf::Buffer& b : gltf.buffers)
        if (AbsoluteUri(b.uri)) return fail("buffer '" + b.uri + "' is named by an absolute path");
    for (const tinygltf::Image& i : gltf.images)
        if (AbsoluteUri(i.uri)) return fail("image '" + i.uri + "' is named by an absolute path");
    if (!warn.empty()) warnings.push_back(warn);
    if (gltf.nodes.size() > limits.nodes)
        return fail("it has " + std::to_string(gltf.nodes.size()) + " nodes, more than " +
                    std::to_string(limits.nodes));

    auto model = std::make_shared<Model>();
    model->file = file;
    for (const tinygltf::Material& m : gltf.materials) {
        ModelSurface s;
        s.name = m.name;
        const auto& f = m.pbrMetallicRoughness.baseColorFactor;
        if (f.size() == 4) s.color = {Finite(f[0]), Finite(f[1]), Finite(f[2]), Finite(f[3])};
        // A name such as "PaintRed" marks the surface as paint, and a texture on it then raises no
        // warning.
        s.paint = m.name.starts_with("Paint");
        if (m.pbrMetallicRoughness.baseColorTexture.index >= 0 && !s.paint)
            warnings.push_back("surface '" + m.name + "' has a texture, which is not shown");
        model->surfaces.push_back(std::move(s));
    }
    if (!gltf.skins.empty()) warnings.push_back("skins are not shown");

    // One budget serves every node and clip below, so the limits hold for the model as a whole.
    Budget budget{limits};
    const int nodeCount = static_cast<int>(gltf.nodes.size());
    std::string why;
    // All nodes exist before the loop because a node writes itself into its children as their
    // parent, and a child may come earlier or later in the list. For the same reason the loop must
    // not replace a whole node, which would lose a parent already set.
    model->nodes.resize(gltf.nodes.size());
    for (int i = 0; i < nodeCount; ++i) {
        const tinygltf::Node& n = gltf.nodes[static_cast<std::size_t>(i)];
        ModelNode& node = model->nodes[static_cast<std::size_t>(i)];
        node.name = n.name;
        ReadNodeTransform(n, node);
        if (n.mesh >= static_cast<int>(gltf.meshes.size()))
            return fail("a node names a missing mesh");
        if (n.mesh >= 0 && !ReadMesh(gltf, gltf.meshes[static_cast<std::size_t>(n.mesh)], budget,
                                     node, warnings, why))
            return fail(why);
        for (ModelTriangles& t : node.meshes)
            if (t.surface < 0 || t.surface >= static_cast<int>(model->surfaces.size())) {
                // Parts without a surface of their own get a plain one.
                t.surface = static_cast<int>(model->surfaces.size());
                // The index was taken before this push: with 2 surfaces the part gets index 2, and
                // the list then holds 3.
                model->surfaces.push_back({"", Color(0.8f, 0.8f, 0.8f, 1), false});
            }
        for (int child : n.children) {
            // A child that already has a parent is refused, which covers both two parents sharing
            // it and one parent listing it twice. Longer loops pass here and are caught by the
            // count after the walk.
            if (child < 0 || child >= nodeCount || child == i ||
                model->nodes[static_cast<std::size_t>(child)].parent >= 0)
                return fail("node '" + n.name + "' has children that are not a tree");
            model->nodes[static_cast<std::size_t>(child)].parent = i;
        }
    }
    // Parents before children, walked with a stack of our own (chains may be very deep); a
    // loop of parents leaves nodes out and is refused.
    model->order.reserve(gltf.nodes.size());
    std::vector<int> stack;
    for (int i = 0; i < nodeCount; ++i) {
        // Only nodes without a parent start a walk; the rest are reached through theirs.
        if (model->nodes[static_cast<std::size_t>(i)].parent >= 0) continue;
        stack.push_back(i);
        while (!stack.empty()) {
            const int at = stack.back();
            stack.pop_back();
            model->order.push_back(at);
            const std::vector<int>& children = gltf.nodes[static_cast<std::size_t>(at)].children;
            // Pushed in reverse so that the first child is popped first: node 0 with children 1
            // and 2 gives the order 0, 1, 2.
            stack.insert(stack.end(), children.rbegin(), children.rend());
        }
    }
    // Each node has at most one parent, so the walk cannot visit one twice and a short count means
    // a loop. If 1 and 2 are each other's parent, neither is a root and neither is reached.
    if (static_cast<int>(model->order.size()) != nodeCount)
        return fail("its nodes go round in a loop");

    for (const tinygltf::Animation& a : gltf.animations) {
        ModelClip clip;
        if (!ReadClip(gltf, a, nodeCount, budget, clip, warnings, why)) return fail(why);
        model->clips.push_back(std::move(clip));
    }

    for (ModelNode& node : model->nodes) {
        // The first corner sets both ends of the box, so the default bounds do not stretch it. The
        // box is in the node's own space, and a node without triangles keeps its defaults.
        bool any = false;
        for (const ModelTriangles& t : node.meshes) {
            model->triangleCount += static_cast<int>(t.positions.size() / 3);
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
    }
    // A file with only nodes or clips counts as a failure, not as an empty model.
    if (model->triangleCount == 0) return fail("it has no triangles to draw");
    return model;
}

// Models this process read, by file and root, with what the reader was told while it read
// each one.
struct SharedModel {
    std::vector<FileGate::Answer> answers;
    std::shared_ptr<const Model> model;
    // Kept so that a caller served from the map gets the same warnings as the one whose call read
    // the file.
    std::vector<std::string> warnings;
};
struct SharedModels {
    std::mutex mutex;
    // The root is part of the key because it decides which files may be opened, and so what the
    // read can give.
    std::map<std::pair<std::string, std::string>, SharedModel> models;
};
SharedModels& Shared() {
    // Made on first use, which the language guarantees happens once even when several threads
    // arrive together.
    static SharedModels shared;
    return shared;
}

// Whether every file the reader looked at still answers as it did.
bool StillHolds(const std::vector<FileGate::Answer>& answers, const std::string& root,
                std::size_t limit) {
    std::vector<unsigned char> bytes;
    for (const FileGate::Answer& a : answers) {
        if (!a.read) {
            std::error_code ec;
            if (fs::exists(a.path, ec) != a.yes) return false;
            continue;
        }
        // A new gate for each answer, with the same root and limit as the first reading, puts the
        // file through the same tests again.
        FileGate gate{root, limit, {}, {}};
        bytes.clear();
        // Both the outcome and every byte must match. Handing out a kept model therefore still
        // costs reading its files, but not parsing and converting them.
        if (GateReadFile(&bytes, nullptr, a.path, gate) != a.yes || bytes != a.bytes) return false;
    }
    return true;
}

}  // namespace

// Reads the file anew on each call, so the caller gets a model of its own to change. An empty root
// means the one DefaultRoot picks.
std::shared_ptr<Model> ReadModel(const std::string& file, std::string& error,
                                 std::vector<std::string>& warnings, const std::string& root,
                                 const ModelLimits& limits) {
    FileGate gate{root.empty() ? DefaultRoot(file) : root, limits.fileBytes, {}, {}};
    return ReadThrough(gate, file, error, warnings, limits);
}

// Gives out a model that other callers may hold as well, hence the const.
std::shared_ptr<const Model> ReadSharedModel(const std::string& file, std::string& error,
                                             std::vector<std::string>& warnings) {
    // These are always the default limits, so they need no place in the key.
    const ModelLimits limits;
    FileGate gate{DefaultRoot(file), limits.fileBytes, {}, {}};
    SharedModels& shared = Shared();
    const auto key = std::make_pair(file, gate.root);
    {
        // The lock stays held while the files are compared, because the entry being read lives in
        // the map. Other callers wait for that time.
        std::lock_guard lock(shared.mutex);
        auto it = shared.models.find(key);
        if (it != shared.models.end() && Inside(file, gate.root) &&
            StillHolds(it->second.answers, gate.root, gate.limit)) {
            warnings.insert(warnings.end(), it->second.warnings.begin(), it->second.warnings.end());
            return it->second.model;
        }
    }
    // The reading itself runs without the lock, so two threads may read the same file at once. The
    // later one replaces the entry, and the earlier model lives on for whoever holds it.
    std::vector<std::string> seen;
    std::shared_ptr<const Model> model = ReadThrough(gate, file, error, seen, limits);
    if (model) {
        std::lock_guard lock(shared.mutex);
        // This also replaces an entry whose files have changed. A failed read is not stored, so
        // the next call tries again.
        shared.models[key] = {std::move(gate.answers), model, seen};
    }
    // The warnings are passed on after a failure too, when `model` is null.
    warnings.insert(warnings.end(), seen.begin(), seen.end());
    return model;
}

}  // namespace engine
