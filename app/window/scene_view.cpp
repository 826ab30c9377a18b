#include "app/window/scene_view.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/fx/gun_effects.h"
#include "engine/physics/physics_system.h"
#include "engine/render/scene_lighting.h"
#include "engine/render/static_batch.h"
#include "engine/render/terrain.h"

namespace app::window {
namespace {

using engine::Color;
using engine::Vector2;
using engine::Vector3;

// Mid grey, so that UI text shows whether a scene writes it dark or light.
constexpr Color kNoCamera{0.30f, 0.32f, 0.36f, 1.0f};

// The switch has no default, so a compiler can warn when a new enumerator is left out.
engine::MeshPrimitive MeshOf(engine::Primitive p) {
    switch (p) {
        case engine::Primitive::Box:
            return engine::MeshPrimitive::Box;
        case engine::Primitive::Sphere:
            return engine::MeshPrimitive::Sphere;
        case engine::Primitive::Cylinder:
            return engine::MeshPrimitive::Cylinder;
        case engine::Primitive::Capsule:
            return engine::MeshPrimitive::Capsule;
        case engine::Primitive::Plane:
            return engine::MeshPrimitive::Plane;
    }
    // Reached when the value matches none of the cases; such a primitive is drawn as a box.
    return engine::MeshPrimitive::Box;
}

// Texture coordinates by projecting along the face's main axis, in the mesh's own space scaled
// to 0..1, so a texture covers each side of a box and the whole of a plane once.
Vector2 FaceUv(Vector3 local, Vector3 size, Vector3 normal) {
    // Expects a mesh centred on its origin: with extent 4, v = -2 gives 0, -1 gives 0.25 and 2
    // gives 1. A flat axis has extent 0 and gets the middle instead of a division by zero.
    auto unit = [](float v, float extent) { return extent != 0 ? v / extent + 0.5f : 0.5f; };
    const float ax = std::fabs(normal.x), ay = std::fabs(normal.y), az = std::fabs(normal.z);
    // Ties go to y, then to x. The sign of the normal plays no part, so opposite sides share one
    // projection.
    if (ay >= ax && ay >= az) return {unit(local.x, size.x), unit(local.z, size.z)};
    if (ax >= az) return {unit(local.z, size.z), unit(local.y, size.y)};
    return {unit(local.x, size.x), unit(local.y, size.y)};
}

}  // namespace

SceneLight DefaultLight() {
    const engine::SceneLighting defaults;
    SceneLight light;
    light.toSun = defaults.sunDirection.Normalized();
    light.sun = defaults.sunColor;
    light.ambient = defaults.ambient;
    light.shadows = defaults.shadows;
    light.shadowStrength = defaults.shadowStrength;
    return light;
}

// Built at the first request for this exact kind and size, then shared by all renderers that ask
// for the same. The object's scale is not in the key, since it is applied to the vertices
// afterwards.
const engine::PrimitiveMesh& SceneBuilder::Mesh(engine::Primitive primitive, Vector3 size) {
    auto key = std::make_tuple(static_cast<int>(primitive), size.x, size.y, size.z);
    auto it = meshes_.find(key);
    if (it == meshes_.end())
        it = meshes_.emplace(key, engine::MakePrimitiveMesh(MeshOf(primitive), size)).first;
    return it->second;
}

// Appends the run to the frame as one batch and leaves it empty. An empty run adds no batch, so
// callers need not check whether they produced anything.
void SceneBuilder::Push(std::vector<SceneVertex>& run, std::shared_ptr<engine::Texture> texture,
                        BatchKind kind, bool twoSided, SceneFrame& frame) {
    if (run.empty()) return;
    SceneBatch batch;
    batch.texture = std::move(texture);
    // Must be read before the run is appended below, as it is the index where the run will start.
    batch.first = static_cast<int>(frame.vertices.size());
    batch.count = static_cast<int>(run.size());
    batch.kind = kind;
    batch.twoSided = twoSided;
    // The nearest corner stands for the run: big floors under small things still go first.
    float nearest = 1e30f;
    // Squared distances are enough to find the smallest; the one root is taken after the loop.
    for (const SceneVertex& v : run)
        nearest = std::min(nearest, (v.position - eye_).SqrMagnitude());
    batch.depth = std::sqrt(nearest);
    frame.vertices.insert(frame.vertices.end(), run.begin(), run.end());
    frame.batches.push_back(std::move(batch));
    // The runs are shared by later objects: left full, these triangles would be drawn again in the
    // next batch.
    run.clear();
}

void SceneBuilder::AddPrimitive(const engine::MeshRenderer& renderer, SceneFrame& frame,
                                BatchKind kind) {
    const engine::PrimitiveMesh& mesh = Mesh(renderer.primitive, renderer.size);
    const engine::Transform& t = renderer.transform();
    world_.clear();
    for (const Vector3& v : mesh.vertices) world_.push_back(t.TransformPoint(v));
    // A mirrored object turns its triangles inside out.
    const Vector3 s = t.lossyScale();
    const float outward = s.x * s.y * s.z < 0 ? -1.0f : 1.0f;

    const engine::Material* material = renderer.material.get();
    const Color tint = material ? material->color : Color::White();
    const Vector2 scale = material ? material->mainTextureScale : Vector2{1, 1};
    const Vector2 offset = material ? material->mainTextureOffset : Vector2{};

    paint_.clear();
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        int idx[3] = {mesh.indices[i], mesh.indices[i + 1], mesh.indices[i + 2]};
        const Vector3& a = world_[static_cast<std::size_t>(idx[0])];
        const Vector3& b = world_[static_cast<std::size_t>(idx[1])];
        const Vector3& c = world_[static_cast<std::size_t>(idx[2])];
        const Vector3 normal = (Vector3::Cross(b - a, c - a) * outward).Normalized();
        const Vector3& la = mesh.vertices[static_cast<std::size_t>(idx[0])];
        const Vector3 localNormal =
            Vector3::Cross(mesh.vertices[static_cast<std::size_t>(idx[1])] - la,
                           mesh.vertices[static_cast<std::size_t>(idx[2])] - la);
        // Outside first, as culling takes it: a mirrored object's corners go the other way.
        if (outward < 0) std::swap(idx[1], idx[2]);
        for (int k = 0; k < 3; ++k) {
            const Vector3& local = mesh.vertices[static_cast<std::size_t>(idx[k])];
            const Vector2 uv = FaceUv(local, renderer.size, localNormal);
            paint_.push_back({world_[static_cast<std::size_t>(idx[k])],
                              {uv.x * scale.x + offset.x, uv.y * scale.y + offset.y},
                              tint,
                              normal});
        }
    }
    Push(paint_, material ? material->mainTexture : nullptr, kind,
         renderer.primitive == engine::Primitive::Plane, frame);
}

namespace {

// The object's own space as a matrix (its transform chain is affine all the way).
Mat4 ObjectMatrix(const engine::Transform& t) {
    // The images of the unit axes, less that of the origin, are the matrix's first three columns,
    // and the origin's image is the fourth. The bottom row is not written here and stays as Mat4
    // starts out.
    const Vector3 o = t.TransformPoint({});
    const Vector3 cols[4] = {t.TransformPoint({1, 0, 0}) - o, t.TransformPoint({0, 1, 0}) - o,
                             t.TransformPoint({0, 0, 1}) - o, o};
    Mat4 m;
    for (int c = 0; c < 4; ++c) {
        m.at(0, c) = cols[c].x;
        m.at(1, c) = cols[c].y;
        m.at(2, c) = cols[c].z;
    }
    return m;
}

// The signed volume scale of the upper 3x3 part: scale (2, 3, 1) gives 6, a mirror gives a
// negative number, and a part flattened along an axis gives 0.
float Determinant3(const Mat4& m) {
    return m.at(0, 0) * (m.at(1, 1) * m.at(2, 2) - m.at(1, 2) * m.at(2, 1)) -
           m.at(0, 1) * (m.at(1, 0) * m.at(2, 2) - m.at(1, 2) * m.at(2, 0)) +
           m.at(0, 2) * (m.at(1, 0) * m.at(2, 1) - m.at(1, 1) * m.at(2, 0));
}

// Starts at the object itself and climbs, so the nearest enabled animator wins; a disabled one
// found on the way is passed over.
const engine::Animator* AnimatorFor(const engine::GameObject& object) {
    for (const engine::Transform* t = &object.transform(); t; t = t->parent())
        if (const auto* a = t->gameObject().GetComponent<engine::Animator>(); a && a->enabled())
            return a;
    return nullptr;
}

// Searches depth first in child order, so a match deep under an early child beats a later direct
// child. depth counts the levels beyond the direct children: 3 looks four levels down.
const engine::Transform* FindBelow(const engine::Transform& t, const std::string& name, int depth) {
    for (int i = 0; i < t.childCount(); ++i) {
        const engine::Transform* c = t.GetChild(i);
        if (c->gameObject().name() == name) return c;
        if (depth > 0)
            if (const engine::Transform* below = FindBelow(*c, name, depth - 1)) return below;
    }
    return nullptr;
}

// Wraps into 0 up to length: Loop(5, 2) is 1 and Loop(-0.5, 2) is 1.5. fmod keeps the sign of its
// first argument, hence the correction, which backward travel needs. A length of zero, below zero
// or NaN gives 0.
float Loop(float time, float length) {
    if (!(length > 0)) return 0.0f;
    const float r = std::fmod(time, length);
    return r < 0 ? r + length : r;
}

}  // namespace

// Builds the wanted pose in target_ in layers: rest, Move by distance, the animator's clip or
// Idle, then the turns of child objects. The result, blended with the former pose while a clip
// change is under way, is left in motion.shown.
void SceneBuilder::Pose(const engine::MeshRenderer& renderer, const Model& model, Motion& motion) {
    engine::Engine& engine = engine::Engine::Get();
    const double now = engine.time();
    // True when the renderer was not drawn in the build just before, as after being culled. With
    // drawnAt 41, build 42 carries on and build 43 starts afresh, so the gap is neither taken for
    // a stride nor blended over.
    const bool fresh = motion.drawnAt == 0 || motion.drawnAt + 1 != build_;

    // How far the object went on the ground since the last frame drawn.
    const Vector3 at = renderer.transform().position();
    if (fresh) {
        motion.moveWeight = 0;
    } else if (now > motion.lastTime) {
        // Above zero here, because a clock that stands still skips this branch; the division by dt
        // below relies on that.
        const float dt = static_cast<float>(now - motion.lastTime);
        Vector3 step = at - motion.lastPosition;
        step.y = 0;
        // With dt 0.02 the limit below is 0.9: a step of 0.4 is added to the distance, while one
        // of 5 leaves it as it was.
        const float went = step.Magnitude();
        // A jump of many metres is a placement (a form change), not a stride. Backwards runs
        // the cycle backwards: wheels turn the way the car rolls.
        if (went < 20.0f * dt + 0.5f)
            motion.distance +=
                Vector3::Dot(step, renderer.transform().forward()) < 0 ? -went : went;
        // Above 0.3 units a second the Move clip fades in, otherwise out. At 6 a second, a full
        // change takes a sixth of a second.
        const float goal = went / dt > 0.3f ? 1.0f : 0.0f;
        motion.moveWeight = engine::Mathf::MoveTowards(motion.moveWeight, goal, dt * 6.0f);
    }
    // Stored for a fresh renderer too, so that the next build has a start for its step.
    motion.lastPosition = at;
    motion.lastTime = now;

    // target_ is shared by all models, so it is rebuilt from rest before anything is laid over it.
    RestPose(model, target_);
    // The clip is driven by distance instead of time: its time axis is read as units travelled.
    // With length 2, a distance of 5 shows the clip at 1, so the cycle keeps pace with the ground.
    const ModelClip* move = model.FindClip("Move");
    if (move && motion.moveWeight > 0)
        ApplyClip(*move, Loop(motion.distance, move->length), motion.moveWeight, target_);

    std::string clipName;
    // Below zero means the age is unknown, and a blend then starts at the current time.
    double clipAge = -1;  // how long the clip has played, where an animator says
    if (const engine::Animator* animator = AnimatorFor(renderer.gameObject())) {
        const std::string state = animator->currentState();
        // States are matched to clips by name. Once an animator is found, Idle is not tried, even
        // when its state has no clip; the pose then stays at rest and Move.
        if (const ModelClip* clip = model.FindClip(state)) {
            bool loop = false;
            for (const engine::AnimatorState& s : animator->states)
                if (s.name == state) loop = s.loop;
            const float t = animator->stateTime();
            // A clip that does not loop holds its end. Full weight lets it override Move on the
            // nodes it animates.
            ApplyClip(*clip, loop ? Loop(t, clip->length) : std::min(t, clip->length), 1.0f,
                      target_);
            clipName = state;
            clipAge = t;
        }
    } else if (const ModelClip* idle = model.FindClip("Idle")) {
        // Gives way as movement takes over: full weight when standing, 0.25 when moveWeight is
        // 0.75, none at full movement.
        ApplyClip(*idle, Loop(static_cast<float>(now), idle->length), 1.0f - motion.moveWeight,
                  target_);
        clipName = "Idle";
    }

    // Parts that follow the object's children.
    for (std::size_t i = 0; i < model.nodes.size(); ++i) {
        const std::string& name = model.nodes[i].name;
        // The first node in order has no parent within the model, and the renderer's own transform
        // already moves the whole. For the others, a child object of the same name adds its local
        // rotation on top of the clip's, so an unturned child changes nothing.
        if (name.empty() || i == static_cast<std::size_t>(model.order.front())) continue;
        if (const engine::Transform* child = FindBelow(renderer.transform(), name, 3))
            target_[i].rotation = (target_[i].rotation * child->localRotation()).Normalized();
    }

    if (fresh) {
        motion.fadeStart = -1;
    } else if (clipName != motion.clip) {
        // The blend runs from when the clip began, which may be before this frame was drawn.
        motion.fadeFrom = motion.shown;
        // The pose on screen was saved as the blend's start, even halfway through an earlier
        // blend, so an interrupted change does not jump. A clip already 0.05 seconds old begins
        // its blend that far along.
        motion.fadeStart = clipAge >= 0 ? now - clipAge : now;
    }
    motion.clip = clipName;
    // With no blend running this equals the full blend time, so the test below fails and the
    // target is shown as it is. A saved pose with another node count, as after a change of model,
    // is not blended either.
    const double faded = motion.fadeStart < 0 ? kClipBlend : now - motion.fadeStart;
    if (faded < kClipBlend && motion.fadeFrom.size() == target_.size())
        BlendPoses(motion.fadeFrom, target_, static_cast<float>(faded / kClipBlend), motion.shown);
    else
        motion.shown = target_;
}

bool SceneBuilder::AddModel(const engine::MeshRenderer& renderer, SceneFrame& frame,
                            BatchKind kind) {
    const engine::Mesh& mesh = *renderer.mesh;
    std::shared_ptr<const Model> model = models_.Get(mesh.file);
    if (!model) return false;

    Motion& motion = motions_[&renderer];
    if (motion.renderer.Get() != &renderer) {
        // A new renderer where a gone one was.
        motion = Motion();
        motion.renderer.Reset(const_cast<engine::MeshRenderer*>(&renderer));
    }
    Pose(renderer, *model, motion);
    motion.drawnAt = build_;
    NodeMatrices(*model, motion.shown, matrices_);

    const Mat4 world =
        ObjectMatrix(renderer.transform()) * TrsMatrix(mesh.offset, engine::Quaternion::Identity(),
                                                       {mesh.scale, mesh.scale, mesh.scale});
    const engine::Material* material = renderer.material.get();
    const Color tint = material ? material->color : Color::White();
    const Vector2 scale = material ? material->mainTextureScale : Vector2{1, 1};
    const Vector2 offset = material ? material->mainTextureOffset : Vector2{};

    paint_.clear();
    plain_.clear();
    for (std::size_t n = 0; n < model->nodes.size(); ++n) {
        const ModelNode& node = model->nodes[n];
        if (node.meshes.empty()) continue;
        const Mat4 m = world * matrices_[n];
        // A part scaled to nothing (folded away) is not there.
        const float det = Determinant3(m);
        if (std::fabs(det) < 1e-9f) continue;
        const bool mirrored = det < 0;
        for (const ModelTriangles& tris : node.meshes) {
            const ModelSurface& surface = model->surfaces[static_cast<std::size_t>(tris.surface)];
            const Color base = surface.paint ? tint : surface.color;
            std::vector<SceneVertex>& run = surface.paint ? paint_ : plain_;
            for (std::size_t i = 0; i + 2 < tris.positions.size(); i += 3) {
                std::size_t idx[3] = {i, i + 1, i + 2};
                if (mirrored) std::swap(idx[1], idx[2]);
                Vector3 p[3];
                for (int k = 0; k < 3; ++k) p[k] = TransformPoint(m, tris.positions[idx[k]]);
                const Vector3 normal = Vector3::Cross(p[1] - p[0], p[2] - p[0]).Normalized();
                for (int k = 0; k < 3; ++k) {
                    const Vector2 uv = tris.uvs[idx[k]];
                    run.push_back({p[k],
                                   surface.paint ? Vector2{uv.x * scale.x + offset.x,
                                                           uv.y * scale.y + offset.y}
                                                 : uv,
                                   base, normal});
                }
            }
        }
    }
    Push(paint_, material ? material->mainTexture : nullptr, kind, false, frame);
    Push(plain_, nullptr, kind, false, frame);
    return true;
}

void SceneBuilder::AddRenderer(const engine::MeshRenderer& renderer, SceneFrame& frame,
                               BatchKind kind) {
    if (renderer.mesh && !renderer.mesh->file.empty() && AddModel(renderer, frame, kind)) return;
    AddPrimitive(renderer, frame, kind);
}

namespace {

// A steady pseudo-random number in 0..1 for particle i of an effect.
float Hash01(std::uint32_t seed, std::uint32_t i) {
    // Unsigned arithmetic wraps by definition, so the same seed and i give the same number in each
    // build and particles need no stored state.
    std::uint32_t h = seed ^ (i * 0x9E3779B9u);
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    // The low 24 bits fit a float exactly, so both 0 and 1 can occur.
    return static_cast<float>(h & 0xFFFFFFu) / static_cast<float>(0xFFFFFF);
}

}  // namespace

void SceneBuilder::AddParticles(const engine::ParticleSystem& effect,
                                engine::Quaternion cameraRotation, SceneFrame& frame) {
    constexpr int kCount = 24;
    const float duration = effect.duration > 0.01f ? effect.duration : 0.01f;
    const float time = effect.time();
    const Vector3 origin = effect.transform().position();
    const Vector3 right = cameraRotation * Vector3::Right();
    const Vector3 up = cameraRotation * Vector3::Up();
    const float size = effect.startSize > 0 ? effect.startSize : 1.0f;
    std::uint32_t seed = 2166136261u;
    for (char c : effect.gameObject().name())
        seed = (seed ^ static_cast<unsigned char>(c)) * 16777619u;
    const Color c = effect.startColor;
    // A short burst that does not loop is a flash from a muzzle; a longer one a blast all round.
    const bool flash = !effect.loop && effect.duration <= 0.3f;
    const Vector3 forward = effect.transform().forward();
    const Vector3 side = effect.transform().right();
    const Vector3 lift = effect.transform().up();
    for (int i = 0; i < kCount; ++i) {
        const std::uint32_t u = static_cast<std::uint32_t>(i);
        // A looping effect keeps giving off particles, each living one duration; a burst gives
        // them all at once.
        float age = time;
        if (effect.loop) {
            const float born = duration * float(i) / kCount;
            if (time < born) continue;
            age = Loop(time - born, duration);
        }
        const float life = age / duration;
        if (life >= 1.0f) continue;
        const float yaw = 2 * engine::kPi * Hash01(seed, u * 3);
        const float rise = Hash01(seed, u * 3 + 1);
        float speed = (0.6f + Hash01(seed, u * 3 + 2)) * std::sqrt(size) * 2.0f;
        Vector3 dir = Vector3(std::cos(yaw) * (1 - rise * 0.6f), 0.3f + rise,
                              std::sin(yaw) * (1 - rise * 0.6f));
        if (flash) {
            // Out of the muzzle: a narrow cone along the effect's forward.
            dir = (forward + (side * std::cos(yaw) + lift * std::sin(yaw)) * (0.35f * rise))
                      .Normalized();
            speed *= 4.0f;
        } else if (effect.loop) {
            // A glow drifts up slowly.
            dir = Vector3(dir.x * 0.3f, 1.0f, dir.z * 0.3f);
            speed *= 0.3f;
        }
        const Vector3 at = origin + dir * (speed * age);
        const float half = size * 0.35f * (1.0f - 0.6f * life);
        // Light adds up where particles cross: each gives a share, so a cloud glows rather
        // than burning white.
        const float alpha = 0.6f * c.a * (1.0f - life);
        const Color tint{c.r * alpha, c.g * alpha, c.b * alpha, alpha};
        const Vector3 r = right * half, v = up * half;
        const Vector3 q[4] = {at - r - v, at + r - v, at + r + v, at - r + v};
        const Vector2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int k : {0, 1, 2, 0, 2, 3}) plain_.push_back({q[k], uv[k], tint, {}});
    }
    Push(plain_, nullptr, BatchKind::Glow, true, frame);
}

namespace {

// A flat strip from `a` to `b`, `width` across, turned to face the eye; its texture coordinates
// run across it in u and along it in v, so the soft spot makes a streak of it.
void Strip(Vector3 a, Vector3 b, float width, Color tint, Vector3 eye,
           std::vector<SceneVertex>& out) {
    const Vector3 along = b - a;
    Vector3 side = Vector3::Cross(along, eye - (a + b) * 0.5f);
    if (side.SqrMagnitude() < 1e-10f) return;
    side = side.Normalized() * (width * 0.5f);
    const Vector3 q[4] = {a - side, a + side, b + side, b - side};
    const Vector2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int k : {0, 1, 2, 0, 2, 3}) out.push_back({q[k], uv[k], tint, {}});
}

Color Scaled(Color c, float by) {
    return {c.r * by, c.g * by, c.b * by, c.a};
}

}  // namespace

void SceneBuilder::AddGunEffects(Vector3 eye, engine::Quaternion cameraRotation,
                                 SceneFrame& frame) {
    engine::Engine& engine = engine::Engine::Get();
    const float now = engine::Time::time();
    const engine::PhysicsSystem* physics = engine::PhysicsSystem::Find();
    std::vector<ScenePointLight> lights;
    plain_.clear();
    for (const engine::Tracer* t : engine.FindObjectsOfType<engine::Tracer>()) {
        if (!t->firing()) continue;
        const Vector3 origin = t->transform().position();
        const Vector3 dir = t->transform().forward();
        // The rounds stop at the first solid thing ahead (not at the gun's own range sphere).
        float reach = t->length;
        engine::RaycastHit hit;
        constexpr float kClear = 0.3f;  // start clear of the gun itself
        const bool struck =
            physics && physics->Raycast(origin + dir * kClear, dir, t->length - kClear, &hit);
        if (struck) reach = hit.distance + kClear;
        const int rounds = std::min(t->rounds, 16);
        const float speed = std::max(t->speed, 1.0f);
        for (int i = 0; i < rounds; ++i) {
            const float head = Loop(now * speed + reach * float(i) / float(rounds), reach);
            const float tail = std::max(0.0f, head - t->streak);
            Strip(origin + dir * tail, origin + dir * head, t->width, t->color, eye, plain_);
        }
        if (struck) {
            // A flash where the rounds strike, flickering, and its light on what is hit.
            const float flicker = 0.75f + 0.25f * std::sin(now * 90.0f);
            const float half = 0.9f * flicker;
            const Vector3 r = cameraRotation * Vector3::Right() * half;
            const Vector3 u = cameraRotation * Vector3::Up() * half;
            const Vector3 at = hit.point - dir * 0.2f;
            const Vector3 q[4] = {at - r - u, at + r - u, at + r + u, at - r + u};
            const Vector2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            const Color flash{1.0f, 0.9f, 0.6f, 1.0f};
            for (int k : {0, 1, 2, 0, 2, 3}) plain_.push_back({q[k], uv[k], flash, {}});
            lights.push_back({at, Scaled(Color{1.0f, 0.6f, 0.25f, 1.0f}, 1.6f * flicker), 6.0f});
        }
    }
    Push(plain_, nullptr, BatchKind::Glow, true, frame);
    for (const engine::PointLight* l : engine.FindObjectsOfType<engine::PointLight>())
        if (l->lit())
            lights.push_back({l->transform().position(), Scaled(l->color, l->intensity), l->range});
    // The nearest few light the frame.
    std::stable_sort(
        lights.begin(), lights.end(), [&](const ScenePointLight& a, const ScenePointLight& b) {
            return (a.position - eye).SqrMagnitude() < (b.position - eye).SqrMagnitude();
        });
    if (lights.size() > static_cast<std::size_t>(kMaxPointLights))
        lights.resize(static_cast<std::size_t>(kMaxPointLights));
    frame.pointLights = std::move(lights);
}

void SceneBuilder::Light(const engine::Camera& camera, SceneFrame& frame) {
    SceneLight& light = frame.light;
    light = DefaultLight();
    const engine::SceneLighting defaults;
    const engine::SceneLighting* lighting = engine::SceneLighting::Active();
    const engine::SceneLighting& l = lighting ? *lighting : defaults;
    if (l.sunDirection.SqrMagnitude() > 1e-8f) light.toSun = l.sunDirection.Normalized();
    light.sun = l.sunColor;
    light.ambient = l.ambient;
    light.shadows = l.shadows;
    light.shadowStrength = std::clamp(l.shadowStrength, 0.0f, 1.0f);
    frame.skyTop = l.skyTop;
    frame.horizon = l.horizon;
    frame.fog = l.fogColor;
    frame.clear = l.horizon;
    frame.fogStart = std::max(0.0f, l.fogStart);
    frame.fogEnd = std::max(frame.fogStart + 0.01f, l.fogEnd);

    // The sun's box: square across the light, centred a little ahead of the camera on the
    // ground it looks at, snapped to whole texels so that shadow edges stay put as it moves.
    // It moves in steps of kShadowStep texels (and as far along the light): the box of a
    // camera that moves a little is the same box, so the map of the still world is kept.
    const Vector3 toSun = light.toSun;
    const Vector3 up = std::fabs(toSun.y) < 0.99f ? Vector3::Up() : Vector3::Forward();
    const Vector3 across = Vector3::Cross(up, toSun).Normalized();
    const Vector3 along = Vector3::Cross(toSun, across);
    Vector3 ahead = camera.transform().forward();
    ahead.y = 0;
    ahead = ahead.SqrMagnitude() > 1e-6f ? ahead.Normalized() : Vector3{};
    Vector3 centre = eye_ + ahead * (kShadowReach * 0.55f);
    const float step = 2.0f * kShadowReach / static_cast<float>(kShadowMapSize) * kShadowStep;
    const float cx = std::round(Vector3::Dot(centre, across) / step) * step;
    const float cy = std::round(Vector3::Dot(centre, along) / step) * step;
    const float cz = std::round(Vector3::Dot(centre, toSun) / step) * step;
    // Depth: what stands up to this far toward the sun from the centre casts, and the
    // ground this far below it receives.
    constexpr float kAbove = 120.0f, kBelow = 60.0f;
    Mat4& m = light.sunMatrix;
    m = Mat4();
    const Vector3 rows[3] = {across * (1.0f / kShadowReach), along * (1.0f / kShadowReach),
                             toSun * (-2.0f / (kAbove + kBelow))};
    const float offsets[3] = {-cx / kShadowReach, -cy / kShadowReach,
                              (2.0f * cz + kAbove - kBelow) / (kAbove + kBelow)};
    for (int r = 0; r < 3; ++r) {
        m.at(r, 0) = rows[r].x;
        m.at(r, 1) = rows[r].y;
        m.at(r, 2) = rows[r].z;
        m.at(r, 3) = offsets[r];
    }
}

// A thin upright thing (a pole, a post, a beacon) that the camera stands in, or all but
// touches: drawn, it would fill the view with its inside. Only primitives are judged (a model
// has no box of its own here), and only thin ones, so floors, walls and buildings stay.
bool SceneBuilder::PassesThroughEye(const engine::MeshRenderer& renderer) const {
    constexpr float kClearance = 0.4f;  // metres round the eye
    constexpr float kThin = 1.5f;       // metres across, at most, in both flat directions
    if (renderer.mesh && !renderer.mesh->file.empty()) return false;
    const engine::Transform& t = renderer.transform();
    const Vector3 s = t.lossyScale();
    const Vector3 extent{std::fabs(renderer.size.x * s.x), std::fabs(renderer.size.y * s.y),
                         std::fabs(renderer.size.z * s.z)};
    if (extent.x > kThin || extent.z > kThin || extent.y <= std::max(extent.x, extent.z))
        return false;
    const Vector3 local = t.InverseTransformPoint(eye_);
    const auto inside = [&](float v, float size, float scale) {
        const float margin = scale != 0 ? kClearance / std::fabs(scale) : 0.0f;
        return std::fabs(v) <= 0.5f * std::fabs(size) + margin;
    };
    return inside(local.x, renderer.size.x, s.x) && inside(local.y, renderer.size.y, s.y) &&
           inside(local.z, renderer.size.z, s.z);
}

namespace {

std::uint64_t NextStaticId() {
    static std::uint64_t next = 0;
    return ++next;
}

// What a static mesh's look hangs on, as plain numbers.
struct Signature {
    std::vector<std::uint64_t>& out;
    void Add(float v) { out.push_back(std::bit_cast<std::uint32_t>(v)); }
    void Add(Vector3 v) {
        Add(v.x);
        Add(v.y);
        Add(v.z);
    }
    void Add(Color c) {
        Add(c.r);
        Add(c.g);
        Add(c.b);
        Add(c.a);
    }
    void Add(const void* p) { out.push_back(reinterpret_cast<std::uintptr_t>(p)); }
    void Add(const engine::Material* m) {
        Add(static_cast<const void*>(m));
        if (!m) return;
        Add(static_cast<const void*>(m->mainTexture.get()));
        Add(m->color);
        Add(Vector3{m->mainTextureScale.x, m->mainTextureScale.y, m->mainTextureOffset.x});
        Add(m->mainTextureOffset.y);
    }
};

void Bound(StaticMesh& mesh) {
    if (mesh.vertices.empty()) return;
    Vector3 lo = mesh.vertices.front().position, hi = lo;
    for (const SceneVertex& v : mesh.vertices) {
        lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y),
              std::min(lo.z, v.position.z)};
        hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y),
              std::max(hi.z, v.position.z)};
    }
    mesh.centre = (lo + hi) * 0.5f;
    mesh.radius = (hi - lo).Magnitude() * 0.5f;
}

void Below(const engine::Transform& t, std::vector<const engine::MeshRenderer*>& out) {
    if (!t.gameObject().activeInHierarchy()) return;
    if (const auto* r = t.gameObject().GetComponent<engine::MeshRenderer>(); r && r->enabled())
        out.push_back(r);
    for (int i = 0; i < t.childCount(); ++i) Below(*t.GetChild(i), out);
}

}  // namespace

void SceneBuilder::BuildTerrain(const engine::Terrain& terrain,
                                std::vector<std::shared_ptr<StaticMesh>>& out) {
    out.clear();
    terrain.Triangles(world_);
    if (world_.empty()) return;
    const engine::Material* material = terrain.material.get();
    const Color ground = material ? material->color : Color::White();
    const Color hill = terrain.hillColor;
    const Vector2 scale = material ? material->mainTextureScale : Vector2{1, 1};
    const Vector2 offset = material ? material->mainTextureOffset : Vector2{};
    const Vector3 at = terrain.transform().position();
    const float x0 = at.x - terrain.size.x * 0.5f, z0 = at.z - terrain.size.y * 0.5f;
    // Pieces of fifty metres: the ground behind the camera is left out, and what lies wholly
    // outside the sun's box (about twice as wide) is drawn without looking for shadow. Where
    // the fog ends, four pieces at a time are left out, so the ground reaches as far toward the
    // horizon as it does in hundred-metre pieces.
    constexpr float kPiece = 50.0f;
    std::map<std::pair<int, int>, std::shared_ptr<StaticMesh>> pieces;
    std::map<std::pair<int, int>, std::pair<Vector3, Vector3>> fourBounds;
    auto fourOf = [](std::pair<int, int> key) {
        // Floor division: the four pieces of a square share one key.
        auto half = [](int v) { return v >= 0 ? v / 2 : -((1 - v) / 2); };
        return std::pair<int, int>{half(key.first), half(key.second)};
    };
    for (std::size_t i = 0; i + 2 < world_.size(); i += 3) {
        const Vector3* p = &world_[i];
        const Vector3 normal = Vector3::Cross(p[1] - p[0], p[2] - p[0]).Normalized();
        const Vector3 mid = (p[0] + p[1] + p[2]) * (1.0f / 3.0f);
        const std::pair<int, int> key{static_cast<int>(std::floor((mid.x - x0) / kPiece)),
                                      static_cast<int>(std::floor((mid.z - z0) / kPiece))};
        auto& piece = pieces[key];
        const auto bound = fourBounds.try_emplace(fourOf(key), p[0], p[0]).first;
        for (int k = 0; k < 3; ++k) {
            Vector3& lo = bound->second.first;
            Vector3& hi = bound->second.second;
            lo = {std::min(lo.x, p[k].x), std::min(lo.y, p[k].y), std::min(lo.z, p[k].z)};
            hi = {std::max(hi.x, p[k].x), std::max(hi.y, p[k].y), std::max(hi.z, p[k].z)};
        }
        if (!piece) piece = std::make_shared<StaticMesh>();
        for (int k = 0; k < 3; ++k) {
            // Higher up, the ground turns to the hills' colour; steep faces turn first.
            const float rise = terrain.Rise(p[k].x, p[k].z);
            const float t = std::clamp(rise * 2.2f + (1.0f - normal.y) * 1.5f, 0.0f, 1.0f);
            // Patches keep a wide ground from looking painted on.
            const float shade = 0.84f + 0.32f * terrain.Patch(p[k].x, p[k].z);
            const Color c{(ground.r + (hill.r - ground.r) * t) * shade,
                          (ground.g + (hill.g - ground.g) * t) * shade,
                          (ground.b + (hill.b - ground.b) * t) * shade, ground.a};
            const Vector2 uv{(p[k].x - x0) / terrain.size.x, (p[k].z - z0) / terrain.size.y};
            piece->vertices.push_back(
                {p[k], {uv.x * scale.x + offset.x, uv.y * scale.y + offset.y}, c, normal});
        }
    }
    for (auto& [key, piece] : pieces) {
        piece->texture = material ? material->mainTexture : nullptr;
        piece->casts = false;
        piece->id = NextStaticId();
        Bound(*piece);
        const auto& [lo, hi] = fourBounds.at(fourOf(key));
        piece->fogCentre = (lo + hi) * 0.5f;
        piece->fogRadius = (hi - lo).Magnitude() * 0.5f;
        out.push_back(std::move(piece));
    }
}

void SceneBuilder::BuildGroup(const std::vector<const engine::MeshRenderer*>& renderers,
                              float chunk, std::vector<std::shared_ptr<StaticMesh>>& out) {
    out.clear();
    if (!(chunk > 1.0f)) chunk = 1.0f;
    std::map<std::tuple<int, int, const engine::Texture*>, std::shared_ptr<StaticMesh>> chunks;
    SceneFrame scratch;
    for (const engine::MeshRenderer* r : renderers) {
        scratch.vertices.clear();
        scratch.batches.clear();
        AddRenderer(*r, scratch);
        const Vector3 p = r->transform().position();
        const int cx = static_cast<int>(std::floor(p.x / chunk));
        const int cz = static_cast<int>(std::floor(p.z / chunk));
        for (const SceneBatch& b : scratch.batches) {
            auto& mesh = chunks[{cx, cz, b.texture.get()}];
            if (!mesh) {
                mesh = std::make_shared<StaticMesh>();
                mesh->texture = b.texture;
            }
            mesh->vertices.insert(mesh->vertices.end(), scratch.vertices.begin() + b.first,
                                  scratch.vertices.begin() + b.first + b.count);
        }
    }
    for (auto& [key, mesh] : chunks) {
        mesh->id = NextStaticId();
        Bound(*mesh);
        out.push_back(std::move(mesh));
    }
}

void SceneBuilder::UpdateStatics() {
    grouped_.clear();
    engine::Engine& engine = engine::Engine::Get();
    std::vector<std::uint64_t> signature;
    for (const engine::Terrain* t : engine.FindObjectsOfType<engine::Terrain>()) {
        if (!t->enabled()) continue;
        signature.clear();
        Signature s{signature};
        s.Add(t->transform().position());
        s.Add(Vector3{t->size.x, t->size.y, t->flat.x});
        s.Add(Vector3{t->flat.y, t->cell, t->bank});
        s.Add(Vector3{t->bankWidth, t->hills, t->hillScale});
        signature.push_back(static_cast<std::uint64_t>(static_cast<std::uint32_t>(t->seed)));
        s.Add(t->hillColor);
        s.Add(t->material.get());
        StaticSet& set = statics_[t];
        if (set.signature != signature || set.meshes.empty()) {
            set.signature = signature;
            BuildTerrain(*t, set.meshes);
        }
        set.seenAt = build_;
    }
    std::vector<const engine::MeshRenderer*> renderers;
    for (const engine::StaticBatch* b : engine.FindObjectsOfType<engine::StaticBatch>()) {
        if (!b->enabled()) continue;
        renderers.clear();
        Below(b->transform(), renderers);
        signature.clear();
        Signature s{signature};
        s.Add(b->chunk);
        for (const engine::MeshRenderer* r : renderers) {
            const engine::Transform& t = r->transform();
            s.Add(static_cast<const void*>(r));
            s.Add(t.position());
            s.Add(t.lossyScale());
            const engine::Quaternion q = t.rotation();
            s.Add(Vector3{q.x, q.y, q.z});
            s.Add(q.w);
            s.Add(r->size);
            signature.push_back(static_cast<std::uint64_t>(r->primitive));
            s.Add(static_cast<const void*>(r->mesh.get()));
            s.Add(r->material.get());
        }
        StaticSet& set = statics_[b];
        if (set.signature != signature) {
            set.signature = signature;
            BuildGroup(renderers, b->chunk, set.meshes);
        }
        set.seenAt = build_;
        grouped_.insert(grouped_.end(), renderers.begin(), renderers.end());
    }
    std::erase_if(statics_, [&](const auto& e) { return e.second.seenAt != build_; });
    std::sort(grouped_.begin(), grouped_.end());
}

void SceneBuilder::Build(float aspect, SceneFrame& frame) {
    ++build_;
    frame.vertices.clear();
    frame.batches.clear();
    frame.statics.clear();
    frame.culled = 0;
    frame.pointLights.clear();
    const engine::Camera* camera = engine::Camera::Showing();
    frame.hasCamera = camera != nullptr;
    if (!camera) {
        frame.clear = kNoCamera;
        return;
    }
    const engine::Transform& ct = camera->transform();
    eye_ = ct.position();
    frame.projection = Perspective(camera->fieldOfView, aspect, kNearPlane, kFarPlane);
    frame.view = ViewMatrix(eye_, ct.rotation());
    const float tanY = std::tan(camera->fieldOfView * 0.5f * engine::kPi / 180.0f);
    const Vector2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int i = 0; i < 4; ++i)
        frame.skyRays[static_cast<std::size_t>(i)] =
            ct.rotation() * Vector3(corners[i].x * tanY * aspect, corners[i].y * tanY, 1.0f);
    Light(*camera, frame);

    // The view's six planes (left, right, bottom, top, near, far), pointing inward.
    const Mat4 vp = frame.projection * frame.view;
    for (int p = 0; p < 6; ++p) {
        const int row = p / 2;
        const float sign = p % 2 == 0 ? 1.0f : -1.0f;
        std::array<float, 4> plane{};
        for (int c = 0; c < 4; ++c)
            plane[static_cast<std::size_t>(c)] = vp.at(3, c) + sign * vp.at(row, c);
        const float len =
            std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
        if (len > 0)
            for (float& v : plane) v /= len;
        planes_[static_cast<std::size_t>(p)] = plane;
    }
    auto inView = [&](Vector3 centre, float radius) {
        for (const auto& plane : planes_)
            if (plane[0] * centre.x + plane[1] * centre.y + plane[2] * centre.z + plane[3] <
                -radius)
                return false;
        return true;
    };

    // Out of view, a thing may still cast its shadow into it: the sun's box, stretched
    // toward the sun, holds what might.
    const Mat4& sun = frame.light.sunMatrix;
    auto mayCast = [&](Vector3 centre, float radius) {
        if (!frame.light.shadows) return false;
        const ClipPoint c = Apply(sun, centre);
        const float across = radius / kShadowReach;
        return std::fabs(c.x) <= 1 + across && std::fabs(c.y) <= 1 + across && c.z <= 1 + across;
    };

    UpdateStatics();
    for (const auto& [owner, set] : statics_)
        for (const std::shared_ptr<StaticMesh>& mesh : set.meshes) {
            const float depth = std::max(0.0f, (mesh->centre - eye_).Magnitude() - mesh->radius);
            const float fogDepth = mesh->fogRadius < 0
                                       ? depth
                                       : (mesh->fogCentre - eye_).Magnitude() - mesh->fogRadius;
            // The sun's box reaches as far from the sun as what it holds can shade.
            const bool inBox = mayCast(mesh->centre, mesh->radius);
            const bool shadow = mesh->casts && inBox;
            // What lies wholly in the fog shows as the fog's colour, which the sky gives too.
            if (fogDepth < frame.fogEnd && inView(mesh->centre, mesh->radius)) {
                frame.statics.push_back({mesh, BatchKind::Opaque, depth, shadow, inBox});
            } else {
                ++frame.culled;
                if (shadow) frame.statics.push_back({mesh, BatchKind::Caster, 0, true});
            }
        }
    std::stable_sort(frame.statics.begin(), frame.statics.end(),
                     [](const StaticDraw& a, const StaticDraw& b) {
                         if (a.kind != b.kind) return a.kind < b.kind;
                         // The ground last: most of what it covers is drawn by then.
                         if (a.mesh->casts != b.mesh->casts) return a.mesh->casts;
                         return a.depth < b.depth;
                     });

    engine::Engine& engine = engine::Engine::Get();
    for (const engine::MeshRenderer* r : engine.FindObjectsOfType<engine::MeshRenderer>()) {
        if (!r->enabled()) continue;
        if (std::binary_search(grouped_.begin(), grouped_.end(), r)) continue;
        const engine::Transform& t = r->transform();
        const Vector3 s = t.lossyScale();
        const float grow = std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
        float reach = 0.5f * r->size.Magnitude();
        if (r->mesh && !r->mesh->file.empty())
            if (std::shared_ptr<const Model> model = models_.Get(r->mesh->file))
                reach = model->reach * r->mesh->scale + r->mesh->offset.Magnitude();
        const float radius = reach * grow + 0.5f;
        if (PassesThroughEye(*r)) {
            // Seen from inside it would fill the view: it only casts its shadow.
            AddRenderer(*r, frame, BatchKind::Caster);
            continue;
        }
        if (!inView(t.position(), radius)) {
            ++frame.culled;
            if (mayCast(t.position(), radius)) AddRenderer(*r, frame, BatchKind::Caster);
            continue;
        }
        AddRenderer(*r, frame);
    }
    for (const engine::ParticleSystem* p : engine.FindObjectsOfType<engine::ParticleSystem>())
        if (p->isPlaying() && inView(p->transform().position(), 4.0f * p->startSize + 2.0f))
            AddParticles(*p, ct.rotation(), frame);
    AddGunEffects(eye_, ct.rotation(), frame);

    // Solid things nearest first, so the depth test spares the pixels behind them; then what
    // blends over them.
    std::stable_sort(frame.batches.begin(), frame.batches.end(),
                     [](const SceneBatch& a, const SceneBatch& b) {
                         if (a.kind != b.kind) return a.kind < b.kind;
                         if (a.kind != BatchKind::Opaque) return false;
                         // Floors and arenas first: what lies under them then fails the
                         // depth test before it is shaded.
                         if (a.twoSided != b.twoSided) return a.twoSided;
                         return a.depth < b.depth;
                     });
    // Forget renderers that have not been drawn for a while.
    if (build_ % 256 == 0)
        std::erase_if(motions_, [&](const auto& e) { return e.second.drawnAt + 256 < build_; });
}

}  // namespace app::window
