#pragma once
// The 3D view of one frame as plain data: the showing camera's matrices and every mesh renderer
// that is switched on and in view, as world-space triangles (its model where it names one that
// loads, else its primitive), flat shaded by one sun and tinted with the material's colour,
// with texture coordinates for the material's texture; blob shadows under models; the
// particles of the effects that play. The GL side (gl_scene.h) only uploads and draws it.
//
// The engine's space has +Z forward and OpenGL's camera looks down -Z: the view matrix takes
// care of the flip, so the triangles stay in the engine's own coordinates.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "app/window/model.h"
#include "app/window/view_math.h"
#include "engine/core/math.h"
#include "engine/fx/particle_system.h"
#include "engine/physics/primitive_mesh.h"
#include "engine/render/render.h"

namespace app::window {

struct SceneVertex {
    engine::Vector3 position;  // world
    engine::Vector2 uv;        // with the material's texture scale and offset applied
    engine::Color color;       // material colour x light
};

// How a run of triangles is drawn: solid surfaces write depth; shadows darken what is under
// them; glows (particles) add their light and hide nothing.
enum class BatchKind { Opaque, Shadow, Glow };

// One renderer's run of triangles in SceneFrame::vertices.
struct SceneBatch {
    std::shared_ptr<engine::Texture> texture;  // null: plain colour
    int first = 0;
    int count = 0;  // vertices, three a triangle
    BatchKind kind = BatchKind::Opaque;
    // Open surfaces (planes) show both sides and lie on what they cover; closed shapes show
    // their outside only.
    bool twoSided = false;
    float depth = 0;  // from the camera, for the drawing order
};

struct SceneFrame {
    bool hasCamera = false;
    Mat4 projection;
    Mat4 view;
    engine::Color clear;
    // The sky fades from the horizon up; far things fade into the horizon's colour.
    engine::Color skyTop, horizon;
    float fogStart = 0, fogEnd = 0;
    std::vector<SceneVertex> vertices;
    // Opaque ones first, nearest first; then shadows, then glows.
    std::vector<SceneBatch> batches;
    int culled = 0;  // renderers outside the view, not drawn
};

// Light on a face whose outward normal is `normal`: 1 facing the light, never below the
// ambient share.
float FaceLight(engine::Vector3 normal);

// What a model shows of its clips, for one renderer: the state of the nearest animator on the
// object or above it plays the clip of the same name (looping as the state loops); an object
// without one plays the model's "Idle" clip, if it has one. "Move" clips run on the distance
// the object went, in metres, fading in while it moves. A change of clip blends over
// kClipBlend seconds instead of jumping. A model node named like a child object of the
// renderer's object (at any depth) is also turned by that object's local rotation, so game
// code that aims a gun body or spins a barrel moves the model's part.
constexpr float kClipBlend = 0.2f;

class SceneBuilder {
  public:
    // The frame as the showing camera sees it in a viewport of this shape (width / height).
    void Build(float aspect, SceneFrame& frame);
    // Adds one renderer's triangles (whatever its object's state), and its shadow if it
    // draws a model.
    void AddRenderer(const engine::MeshRenderer& renderer, SceneFrame& frame);
    // Adds the particles of a playing effect, as quads facing a camera turned this way.
    void AddParticles(const engine::ParticleSystem& effect, engine::Quaternion cameraRotation,
                      SceneFrame& frame);
    ModelCache& models() { return models_; }

  private:
    struct Motion {
        engine::Ref<engine::MeshRenderer> renderer;
        std::uint64_t drawnAt = 0;
        engine::Vector3 lastPosition{};
        double lastTime = 0;
        float distance = 0;
        float moveWeight = 0;
        std::string clip;
        double fadeStart = -1;
        std::vector<NodePose> shown, fadeFrom;
    };
    const engine::PrimitiveMesh& Mesh(engine::Primitive primitive, engine::Vector3 size);
    void AddPrimitive(const engine::MeshRenderer& renderer, SceneFrame& frame);
    bool AddModel(const engine::MeshRenderer& renderer, SceneFrame& frame);
    void Pose(const engine::MeshRenderer& renderer, const Model& model, Motion& motion);
    // Under the model as posed: lo and hi bound it in the model's space.
    void AddShadow(const engine::MeshRenderer& renderer, engine::Vector3 lo, engine::Vector3 hi,
                   const Mat4& world, SceneFrame& frame);
    void Push(std::vector<SceneVertex>& run, std::shared_ptr<engine::Texture> texture,
              BatchKind kind, bool twoSided, SceneFrame& frame);

    std::map<std::tuple<int, float, float, float>, engine::PrimitiveMesh> meshes_;
    ModelCache models_;
    std::map<const engine::MeshRenderer*, Motion> motions_;
    std::uint64_t build_ = 0;
    engine::Vector3 eye_{};
    std::array<std::array<float, 4>, 6> planes_{};
    bool cullToView_ = false;
    // Scratch, reused between renderers.
    std::vector<engine::Vector3> world_;
    std::vector<SceneVertex> paint_, plain_;
    std::vector<NodePose> target_;
    std::vector<Mat4> matrices_;
};

}  // namespace app::window
