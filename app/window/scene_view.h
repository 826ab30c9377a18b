#pragma once
// The 3D view of one frame as plain data: the showing camera's matrices, the light of the
// place, and every mesh renderer that is switched on and in view (or whose shadow may fall in
// view), as world-space triangles (its model where it names one that loads, else its
// primitive) with their face's outward normal, the material's colour and texture coordinates
// for the material's texture; the particles of the effects that play. The GL side
// (gl_scene.h) only uploads, lights and draws it.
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

namespace engine {
class StaticBatch;
class Terrain;
}  // namespace engine

namespace app::window {

struct SceneVertex {
    engine::Vector3 position;  // world
    engine::Vector2 uv;        // with the material's texture scale and offset applied
    engine::Color color;       // the material's (a glow's: its light)
    engine::Vector3 normal;    // the face's, outward, of unit length (none on glows)
};

// How a run of triangles is drawn: solid surfaces write depth and cast shadows; casters are
// out of view and only cast; glows (particles) add their light and hide nothing.
enum class BatchKind { Opaque, Caster, Glow };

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

// Triangles that stay as they are from frame to frame (a place's ground, a forest), merged
// once by area and kept until what they were made of changes. The GL side keeps each in a
// buffer of its own, so a frame only says which of them to draw.
struct StaticMesh {
    std::vector<SceneVertex> vertices;
    std::shared_ptr<engine::Texture> texture;  // null: plain colour
    engine::Vector3 centre{};
    float radius = 0;   // of a ball round every corner
    bool casts = true;  // the ground does not shade itself
    // The ball by which it is left out where the fog ends; a radius below 0: its own.
    engine::Vector3 fogCentre{};
    float fogRadius = -1;
    std::uint64_t id = 0;  // new for every mesh made
};

// One static mesh drawn in this frame, as `kind` (Opaque or Caster).
struct StaticDraw {
    std::shared_ptr<const StaticMesh> mesh;
    BatchKind kind = BatchKind::Opaque;
    float depth = 0;      // from the camera to the nearest point of its ball
    bool shadow = false;  // goes into the sun's depth map: it casts, and may cast into view
    bool shaded = true;   // may lie in the sun's depth map, where it can be in shadow
};

// The sun's shadow covers the ground this far (metres) around a point a little ahead of the
// camera, in a depth map this many texels square.
constexpr float kShadowReach = 48.0f;
constexpr int kShadowMapSize = 1024;
// The box moves in steps of this many texels (some 3 metres).
constexpr int kShadowStep = 32;

// The light of the place: from its active SceneLighting, or the defaults of one.
struct SceneLight {
    engine::Vector3 toSun{0, 1, 0};  // of unit length
    engine::Color sun, ambient;
    bool shadows = true;
    float shadowStrength = 0;
    // World to the sun's depth map: x and y -1..1 across it, z -1 (nearest the sun) to 1.
    Mat4 sunMatrix;
};

// A light of its own near the camera (a muzzle's, a round's strike): it lights surfaces up to
// `range` metres away, fading to nothing there. A frame keeps the nearest few.
struct ScenePointLight {
    engine::Vector3 position;
    engine::Color color;  // with its intensity
    float range = 0;
};
constexpr int kMaxPointLights = 4;

struct SceneFrame {
    bool hasCamera = false;
    Mat4 projection;
    Mat4 view;
    engine::Color clear;
    SceneLight light;
    // The sky fades from the horizon up, along the view rays through the corners of the
    // screen (bottom left, bottom right, top right, top left); far things fade into the fog.
    engine::Color skyTop, horizon, fog;
    std::array<engine::Vector3, 4> skyRays{};
    float fogStart = 0, fogEnd = 0;
    std::vector<SceneVertex> vertices;
    // Opaque ones first, nearest first; then casters, then glows.
    std::vector<SceneBatch> batches;
    // Drawn after the opaque batches, nearest first; casters among them only cast.
    std::vector<StaticDraw> statics;
    int culled = 0;                            // renderers outside the view, not drawn
    std::vector<ScenePointLight> pointLights;  // nearest the camera first
};

// What a frame is lit with when the scene says nothing.
SceneLight DefaultLight();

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
    // Adds one renderer's triangles (whatever its object's state), as `kind`.
    void AddRenderer(const engine::MeshRenderer& renderer, SceneFrame& frame,
                     BatchKind kind = BatchKind::Opaque);
    // Adds the particles of a playing effect, as quads facing a camera turned this way.
    void AddParticles(const engine::ParticleSystem& effect, engine::Quaternion cameraRotation,
                      SceneFrame& frame);
    // Adds the rounds of the tracers that fire, the flash where each strikes, and the point
    // lights that are lit, as a camera at `eye` turned this way sees them.
    void AddGunEffects(engine::Vector3 eye, engine::Quaternion cameraRotation, SceneFrame& frame);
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
    void AddPrimitive(const engine::MeshRenderer& renderer, SceneFrame& frame, BatchKind kind);
    bool AddModel(const engine::MeshRenderer& renderer, SceneFrame& frame, BatchKind kind);
    void Pose(const engine::MeshRenderer& renderer, const Model& model, Motion& motion);
    void Light(const engine::Camera& camera, SceneFrame& frame);
    bool PassesThroughEye(const engine::MeshRenderer& renderer) const;
    // Brings the merged meshes of every ground and static group up to date.
    void UpdateStatics();
    void BuildTerrain(const engine::Terrain& terrain,
                      std::vector<std::shared_ptr<StaticMesh>>& out);
    void BuildGroup(const std::vector<const engine::MeshRenderer*>& renderers, float chunk,
                    std::vector<std::shared_ptr<StaticMesh>>& out);
    void Push(std::vector<SceneVertex>& run, std::shared_ptr<engine::Texture> texture,
              BatchKind kind, bool twoSided, SceneFrame& frame);

    std::map<std::tuple<int, float, float, float>, engine::PrimitiveMesh> meshes_;
    ModelCache models_;
    std::map<const engine::MeshRenderer*, Motion> motions_;
    struct StaticSet {
        std::vector<std::uint64_t> signature;
        std::vector<std::shared_ptr<StaticMesh>> meshes;
        std::uint64_t seenAt = 0;
    };
    std::map<const engine::Component*, StaticSet> statics_;
    // Renderers drawn through a static group this frame, not on their own.
    std::vector<const engine::MeshRenderer*> grouped_;
    std::uint64_t build_ = 0;
    engine::Vector3 eye_{};
    std::array<std::array<float, 4>, 6> planes_{};
    // Scratch, reused between renderers.
    std::vector<engine::Vector3> world_;
    std::vector<SceneVertex> paint_, plain_;
    std::vector<NodePose> target_;
    std::vector<Mat4> matrices_;
};

}  // namespace app::window
