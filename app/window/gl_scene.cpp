#include "app/window/gl_scene.h"

#define GL_GLEXT_PROTOTYPES 1
#include <SDL_opengl.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "app/window/png_writer.h"
#include "engine/core/log.h"

namespace app::window {
namespace {

// Everything a pattern texture's pixels depend on (with the picture, for a file).
std::vector<float> Signature(const engine::Texture& t) {
    return {static_cast<float>(t.pattern),
            t.color.r,
            t.color.g,
            t.color.b,
            t.color.a,
            t.color2.r,
            t.color2.g,
            t.color2.b,
            t.color2.a,
            static_cast<float>(t.cells),
            static_cast<float>(t.width),
            static_cast<float>(t.height)};
}

std::uint8_t Byte(float v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// Lit surfaces: the sun's light, shaded where its depth map says something stands between,
// plus the ambient light (a little more on faces that look up), and the fog. A face's normal is
// the same at its three corners, so all of its light but the shadow is worked out at the
// corners: per pixel there is the texture, one look into the depth map and a blend.
//
// What the lit vertex shader hands its fragment shader, put ahead of both (after the defines).
// The colour is base * (vLit + vSunlit * lit) + vFogged, lit 1 in the sun and 0 in shadow.
// Each kind hands on only what its pixels read: untextured (base 1) the fog is in vLit, and
// where no shadow falls so is the sun's light.
constexpr const char* kLitVaryings = R"(
varying vec3 vLit;
#ifndef UNSHADOWED
varying vec3 vSunlit;
varying vec3 vShadow;
#endif
#ifdef TEXTURED
varying vec3 vFogged;
varying vec2 vUv;
#endif
#ifdef POINT_LIGHTS
varying vec3 vNormal;
varying vec3 vWorld;
varying vec3 vColor;
#endif
)";

constexpr const char* kLitVertex = R"(
uniform mat4 uSun;
uniform vec3 uEye;
uniform float uTwoSided;
uniform float uShadows;
uniform float uShadowStrength;
uniform float uTexel;
uniform vec3 uToSun;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform vec3 uFog;
uniform vec2 uFogRange;
// A see-through colour over the whole view: its colour times its alpha, and 1 - alpha.
uniform vec4 uShade;
void main() {
    vec4 eye = gl_ModelViewMatrix * gl_Vertex;
    gl_Position = gl_ProjectionMatrix * eye;
    // An open surface seen from below is lit on the side that shows; a plane shows the same
    // side at every corner.
    vec3 n = gl_Normal;
    if (uTwoSided > 0.5 && dot(n, uEye - gl_Vertex.xyz) < 0.0) n = -n;
    float facing = dot(n, uToSun);
    float diffuse = max(facing, 0.0);
    float fog = clamp((uFogRange.y - length(eye.xyz)) / (uFogRange.y - uFogRange.x), 0.0, 1.0);
    vec3 base = gl_Color.rgb * fog;
    vec3 sun = uSunColor * diffuse;
    float shade = uShadowStrength * uShadows;
    vec3 lit = base * (uAmbient * (0.85 + 0.15 * n.y) + sun * (1.0 - shade)) * uShade.w;
    vec3 sunlit = base * sun * shade * uShade.w;
    vec3 fogged = uFog * (1.0 - fog) * uShade.w + uShade.rgb;
#ifdef UNSHADOWED
    lit += sunlit;
#else
    vSunlit = sunlit;
    vec4 c = uSun * gl_Vertex;
    // Steep faces need a larger bias than faces that look at the sun.
    vShadow = c.xyz * 0.5 + 0.5 - vec3(0.0, 0.0, uTexel * (1.0 + 2.0 * (1.0 - facing)));
#endif
#ifdef TEXTURED
    vFogged = fogged;
    vUv = gl_MultiTexCoord0.st;
#else
    lit += fogged;
#endif
    vLit = lit;
#ifdef POINT_LIGHTS
    vNormal = n;
    vWorld = gl_Vertex.xyz;
    vColor = base * uShade.w;
#endif
}
)";

// Built in eight kinds, with and without TEXTURED, POINT_LIGHTS and UNSHADOWED (for what lies
// wholly outside the sun's depth map): the rasteriser runs both sides of a branch, so what a
// surface does not need is left out rather than skipped.
constexpr const char* kLitFragment = R"(
uniform sampler2D uTexture;
uniform sampler2DShadow uShadowMap;
// Lights of their own (a muzzle's): position and range (0: none), colour.
uniform vec4 uPointPos[4];
uniform vec3 uPointColor[4];
#ifdef POINT_LIGHTS
// Fades to nothing at the light's range; a face turned away still gets a little of it.
vec3 PointLit(vec3 n) {
    vec3 sum = vec3(0.0);
    for (int i = 0; i < 4; ++i) {
        if (uPointPos[i].w <= 0.0) continue;
        vec3 d = uPointPos[i].xyz - vWorld;
        float dist = length(d);
        float fall = clamp(1.0 - dist / uPointPos[i].w, 0.0, 1.0);
        float facing = dist > 0.001 ? max(dot(n, d / dist), 0.0) : 1.0;
        sum += uPointColor[i] * (fall * fall * (0.3 + 0.7 * facing));
    }
    return sum;
}
#endif

void main() {
    vec3 light = vLit;
#ifndef UNSHADOWED
    // One filtered look: the map's linear filter blends the four texels' answers. Toward its
    // edges the shadow fades out rather than stopping at a line, and past them (or beyond its
    // depth) all is lit.
    vec2 edge = abs(vShadow.xy - 0.5) * 2.0;
    float reach = max(max(edge.x, edge.y), step(1.0, vShadow.z));
    light += vSunlit * mix(shadow2D(uShadowMap, vShadow).r, 1.0, smoothstep(0.85, 1.0, reach));
#endif
#ifdef TEXTURED
    vec3 base = texture2D(uTexture, vUv).rgb;
    vec3 colour = base * light + vFogged;
#else
    vec3 base = vec3(1.0);
    vec3 colour = light;
#endif
#ifdef POINT_LIGHTS
    colour += base * vColor * PointLit(vNormal);
#endif
    // Only solid things are drawn so: nothing reads the alpha.
    gl_FragColor = vec4(colour, 1.0);
}
)";

// The sky: along each pixel's view ray, from the horizon's colour up to the top, the fog's
// colour below the horizon, and a glow round the sun.
constexpr const char* kSkyVertex = R"(
varying vec3 vRay;
void main() {
    gl_Position = gl_Vertex;
    vRay = gl_MultiTexCoord0.xyz;
}
)";

constexpr const char* kSkyFragment = R"(
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uFog;
uniform vec3 uToSun;
uniform vec3 uSunColor;
uniform vec4 uShade;
varying vec3 vRay;
void main() {
    vec3 d = normalize(vRay);
    float up = d.y;
    vec3 sky = mix(uHorizon, uTop, pow(clamp(up, 0.0, 1.0), 0.55));
    sky = mix(sky, uFog, clamp(-up * 6.0, 0.0, 1.0));
    // The sun's disc is s to the 900th, by squaring: 900 = 512 + 256 + 128 + 4.
    float s = max(dot(d, uToSun), 0.0);
    float s4 = s * s;
    s4 *= s4;
    float s16 = s4 * s4;
    s16 *= s16;
    float s128 = s16 * s16;
    s128 *= s128;
    s128 *= s128;
    float s256 = s128 * s128;
    float disc = s256 * s256 * s256 * s128 * s4;
    sky += uSunColor * (0.9 * disc + 0.22 * s16) * step(-0.02, up);
    gl_FragColor = vec4(sky * uShade.w + uShade.rgb, 1.0);
}
)";

// `defines`: lines of "#define" put ahead of the source.
unsigned Compile(GLenum kind, const char* source, const char* name, const char* defines) {
    const GLuint shader = glCreateShader(kind);
    const char* parts[3] = {"#version 120\n", defines, source};
    glShaderSource(shader, 3, parts, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        engine::Log::Warning(std::string("play: the ") + name + " shader does not compile: " + log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

unsigned Link(const char* vertex, const char* fragment, const char* name,
              const char* defines = "") {
    const GLuint vs = Compile(GL_VERTEX_SHADER, vertex, name, defines);
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment, name, defines);
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        engine::Log::Warning(std::string("play: the ") + name + " shaders do not link: " + log);
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

bool HasExtension(const char* name) {
    const char* all = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!all) return false;
    const std::size_t length = std::strlen(name);
    for (const char* at = std::strstr(all, name); at; at = std::strstr(at + 1, name))
        if ((at == all || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0')) return true;
    return false;
}

void Uniform(unsigned program, const char* name, engine::Color c) {
    glUniform3f(glGetUniformLocation(program, name), c.r, c.g, c.b);
}
void Uniform(unsigned program, const char* name, engine::Vector3 v) {
    glUniform3f(glGetUniformLocation(program, name), v.x, v.y, v.z);
}
void Uniform(unsigned program, const char* name, float v) {
    glUniform1f(glGetUniformLocation(program, name), v);
}

// The box that `count` corners from `v` on fall in on the sun's map (-1..1 across it); lo
// above hi where there are none.
void MapBox(const Mat4& sun, const SceneVertex* v, int count, float lo[2], float hi[2]) {
    lo[0] = lo[1] = 1;
    hi[0] = hi[1] = -1;
    for (int i = 0; i < count; ++i) {
        const engine::Vector3& p = v[i].position;
        for (int r = 0; r < 2; ++r) {
            const float c =
                sun.at(r, 0) * p.x + sun.at(r, 1) * p.y + sun.at(r, 2) * p.z + sun.at(r, 3);
            lo[r] = i == 0 ? c : std::min(lo[r], c);
            hi[r] = i == 0 ? c : std::max(hi[r], c);
        }
    }
}

// The fixed function's sky: a gradient from the horizon's colour a little above the middle
// of the view up to the top.
void DrawFlatSky(const SceneFrame& frame) {
    glBegin(GL_QUADS);
    glColor3f(frame.horizon.r, frame.horizon.g, frame.horizon.b);
    glVertex3f(-1, -1, 1);
    glVertex3f(1, -1, 1);
    glVertex3f(1, 0.1f, 1);
    glVertex3f(-1, 0.1f, 1);
    glVertex3f(-1, 0.1f, 1);
    glVertex3f(1, 0.1f, 1);
    glColor3f(frame.skyTop.r, frame.skyTop.g, frame.skyTop.b);
    glVertex3f(1, 1, 1);
    glVertex3f(-1, 1, 1);
    glEnd();
}

}  // namespace

ShadowCover::ShadowCover() : marked_(static_cast<std::size_t>(kCells * kCells), 0) {}

void ShadowCover::Clear() {
    std::fill(marked_.begin(), marked_.end(), std::uint8_t{0});
    summed_ = false;
}

bool ShadowCover::Cells(float x0, float y0, float x1, float y1, int cells[4]) {
    // The filtered look at a point reads the texel under it and its neighbours; a triangle
    // drawn into the map covers texels whose centres lie in it. Two texels more all round
    // hold both, and the rounding of the corners on either side.
    constexpr float kReach = 2.0f;
    const float n = static_cast<float>(kShadowMapSize);
    const float box[4] = {x0, y0, x1, y1};
    for (int k = 0; k < 4; ++k) {
        const float texel = (box[k] * 0.5f + 0.5f) * n + (k < 2 ? -kReach : kReach);
        if (!(texel == texel)) return false;  // NaN: nothing to go by
        cells[k] = static_cast<int>(std::floor(std::clamp(texel, -1.0f, n + 1.0f) / kCellTexels));
    }
    if (cells[2] < 0 || cells[3] < 0 || cells[0] >= kCells || cells[1] >= kCells) return false;
    for (int k = 0; k < 4; ++k) cells[k] = std::clamp(cells[k], 0, kCells - 1);
    return cells[0] <= cells[2] && cells[1] <= cells[3];
}

void ShadowCover::Add(float x0, float y0, float x1, float y1) {
    int c[4];
    if (!Cells(x0, y0, x1, y1, c)) return;
    for (int y = c[1]; y <= c[3]; ++y)
        std::fill_n(marked_.begin() + y * kCells + c[0], c[2] - c[0] + 1, std::uint8_t{1});
    summed_ = false;
}

bool ShadowCover::Touches(float x0, float y0, float x1, float y1) const {
    int c[4];
    if (!Cells(x0, y0, x1, y1, c)) return false;
    constexpr int kRow = kCells + 1;
    if (!summed_) {
        sums_.assign(static_cast<std::size_t>(kRow * kRow), 0);
        for (int y = 0; y < kCells; ++y) {
            int row = 0;
            for (int x = 0; x < kCells; ++x) {
                row += marked_[static_cast<std::size_t>(y * kCells + x)];
                sums_[static_cast<std::size_t>((y + 1) * kRow + x + 1)] =
                    sums_[static_cast<std::size_t>(y * kRow + x + 1)] + row;
            }
        }
        summed_ = true;
    }
    auto at = [&](int x, int y) { return sums_[static_cast<std::size_t>(y * kRow + x)]; };
    return at(c[2] + 1, c[3] + 1) - at(c[0], c[3] + 1) - at(c[2] + 1, c[1]) + at(c[0], c[1]) > 0;
}

namespace {
// How the bound texture is read: its filters for shrinking and growing, and its edges.
void SetSampling(GLint shrink, GLint grow, GLint wrap) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, shrink);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, grow);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}
}  // namespace

// A decoded picture with all its smaller copies, sampled from the one nearest in size and
// filtered within it: a ground repeated to the horizon does not shimmer, and each pixel reads
// one copy rather than blending two. GL makes the copies as it takes the picture.
void UploadPicture(unsigned id, const engine::PngImage& image, bool repeat) {
    glBindTexture(GL_TEXTURE_2D, id);
    SetSampling(GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.rgba.data());
}

std::string SaveFramebuffer(const std::string& path, int width, int height) {
    std::vector<std::uint8_t> bottomUp(static_cast<std::size_t>(width) * height * 4);
    glFinish();
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    // OpenGL's rows start at the bottom; a PNG's at the top. The window has no see-through.
    std::vector<std::uint8_t> rgba(bottomUp.size());
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height; ++y)
        std::copy_n(&bottomUp[static_cast<std::size_t>(height - 1 - y) * row], row,
                    &rgba[static_cast<std::size_t>(y) * row]);
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return WritePng(path, width, height, rgba);
}

GlScene::~GlScene() {
    for (auto& [key, t] : textures_) glDeleteTextures(1, &t.id);
    for (auto& [key, b] : buffers_) glDeleteBuffers(1, &b.id);
    if (spot_) glDeleteTextures(1, &spot_);
    if (prepared_ > 0) DeletePrograms();
}

void GlScene::DeletePrograms() {
    for (unsigned p : programs_.lit)
        if (p) glDeleteProgram(p);
    if (programs_.sky) glDeleteProgram(programs_.sky);
    if (programs_.shadowFrame) glDeleteFramebuffers(1, &programs_.shadowFrame);
    if (programs_.shadowMap) glDeleteTextures(1, &programs_.shadowMap);
    if (programs_.stillFrame) glDeleteFramebuffers(1, &programs_.stillFrame);
    if (programs_.stillMap) glDeleteTextures(1, &programs_.stillMap);
    programs_ = {};
}

void GlScene::UseLit(bool textured, bool twoSided, bool shaded) {
    if (prepared_ <= 0) return;
    const int kind = (textured ? kTextured : 0) | pointLit_ | (shaded ? 0 : kUnshadowed);
    glUseProgram(programs_.lit[kind]);
    glUniform1f(programs_.twoSided[kind], twoSided ? 1.0f : 0.0f);
}

unsigned GlScene::Spot() {
    if (spot_) return spot_;
    constexpr int kSize = 32;
    std::vector<std::uint8_t> pixels(kSize * kSize * 4);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const float dx = (x + 0.5f) / kSize * 2 - 1, dy = (y + 0.5f) / kSize * 2 - 1;
            const float d = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
            const std::uint8_t v = Byte(d * d * (3 - 2 * d));
            std::uint8_t* p = &pixels[static_cast<std::size_t>((y * kSize + x) * 4)];
            p[0] = p[1] = p[2] = p[3] = v;
        }
    glGenTextures(1, &spot_);
    glBindTexture(GL_TEXTURE_2D, spot_);
    SetSampling(GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kSize, kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 pixels.data());
    return spot_;
}

unsigned GlScene::TextureFor(const std::shared_ptr<engine::Texture>& texture) {
    CachedTexture& cached = textures_[texture.get()];
    std::vector<float> signature = Signature(*texture);
    if (cached.id != 0 && cached.source.lock() == texture && cached.signature == signature &&
        cached.picture == texture->image)
        return cached.id;
    if (cached.id == 0) glGenTextures(1, &cached.id);
    cached.source = texture;
    cached.signature = std::move(signature);
    cached.picture = texture->image;

    if (texture->pattern == engine::TexturePattern::File && texture->image) {
        UploadPicture(cached.id, *texture->image, true);
        return cached.id;
    }
    // A file that failed to decode samples as its colour.
    const int w = std::clamp(texture->width, 1, 256), h = std::clamp(texture->height, 1, 256);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w * h * 4));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const engine::Color c = texture->Sample({(x + 0.5f) / w, (y + 0.5f) / h});
            std::uint8_t* p = &pixels[static_cast<std::size_t>((y * w + x) * 4)];
            p[0] = Byte(c.r);
            p[1] = Byte(c.g);
            p[2] = Byte(c.b);
            p[3] = Byte(c.a);
        }
    glBindTexture(GL_TEXTURE_2D, cached.id);
    // No smaller copies: choosing among them costs every textured pixel more than the
    // shimmer of a far floor is worth, and the fog hides most of it.
    SetSampling(GL_NEAREST, GL_NEAREST, GL_REPEAT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return cached.id;
}

unsigned GlScene::BufferFor(const std::shared_ptr<const StaticMesh>& mesh) {
    StaticBuffer& buffer = buffers_[mesh->id];
    if (buffer.id != 0) return buffer.id;
    buffer.source = mesh;
    glGenBuffers(1, &buffer.id);
    glBindBuffer(GL_ARRAY_BUFFER, buffer.id);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh->vertices.size() * sizeof(SceneVertex)),
                 mesh->vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return buffer.id;
}

void GlScene::DropStaticBuffers() {
    for (auto it = buffers_.begin(); it != buffers_.end();)
        if (it->second.source.expired()) {
            glDeleteBuffers(1, &it->second.id);
            it = buffers_.erase(it);
        } else {
            ++it;
        }
}

void GlScene::DrawStatics(const SceneFrame& frame, bool depthOnly) {
    if (frame.statics.empty()) return;
    auto at = [](std::size_t offset) { return reinterpret_cast<const void*>(offset); };
    if (!depthOnly) {
        glEnable(GL_CULL_FACE);
        glDisable(GL_POLYGON_OFFSET_FILL);
    }
    for (const StaticDraw& d : frame.statics) {
        const StaticMesh& mesh = *d.mesh;
        if (mesh.vertices.empty()) continue;
        if (depthOnly ? !d.shadow : d.kind != BatchKind::Opaque) continue;
        glBindBuffer(GL_ARRAY_BUFFER, BufferFor(d.mesh));
        glVertexPointer(3, GL_FLOAT, sizeof(SceneVertex), at(offsetof(SceneVertex, position)));
        if (!depthOnly) {
            glTexCoordPointer(2, GL_FLOAT, sizeof(SceneVertex), at(offsetof(SceneVertex, uv)));
            glColorPointer(4, GL_FLOAT, sizeof(SceneVertex), at(offsetof(SceneVertex, color)));
            glNormalPointer(GL_FLOAT, sizeof(SceneVertex), at(offsetof(SceneVertex, normal)));
            if (mesh.texture) {
                glEnable(GL_TEXTURE_2D);
                glBindTexture(GL_TEXTURE_2D, TextureFor(mesh.texture));
            } else {
                glDisable(GL_TEXTURE_2D);
            }
            // What is not in the map itself may lie where nothing else is either.
            if (d.shaded && !d.shadow && prepared_ > 0 && frame.light.shadows) {
                DrawReceiver(mesh, frame.light.sunMatrix);
                continue;
            }
            UseLit(mesh.texture != nullptr, false, d.shaded);
        }
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(mesh.vertices.size()));
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Back to the frame's own triangles for whatever is drawn next.
    const SceneVertex* v = frame.vertices.data();
    glVertexPointer(3, GL_FLOAT, sizeof(SceneVertex), &v->position);
    if (!depthOnly) {
        glTexCoordPointer(2, GL_FLOAT, sizeof(SceneVertex), &v->uv);
        glColorPointer(4, GL_FLOAT, sizeof(SceneVertex), &v->color);
        glNormalPointer(GL_FLOAT, sizeof(SceneVertex), &v->normal);
    }
}

bool GlScene::shaded() {
    return Prepare();
}

bool GlScene::Prepare() {
    if (prepared_ != 0) return prepared_ > 0;
    prepared_ = -1;
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const bool fbo = HasExtension("GL_ARB_framebuffer_object") ||
                     (version && version[0] >= '3' && version[0] <= '9');
    if (!version || version[0] < '2' || !fbo || !HasExtension("GL_ARB_depth_texture")) {
        engine::Log::Info("play: no shaders or framebuffer objects here; lit without shadows");
        return false;
    }
    bool linked = true;
    for (int i = 0; i < kLitKinds; ++i) {
        std::string defines;
        if (i & kTextured) defines += "#define TEXTURED\n";
        if (i & kPointLit) defines += "#define POINT_LIGHTS\n";
        if (i & kUnshadowed) defines += "#define UNSHADOWED\n";
        defines += kLitVaryings;
        programs_.lit[i] = Link(kLitVertex, kLitFragment, "lit surface", defines.c_str());
        linked = linked && programs_.lit[i];
        if (programs_.lit[i])
            programs_.twoSided[i] = glGetUniformLocation(programs_.lit[i], "uTwoSided");
    }
    programs_.sky = Link(kSkyVertex, kSkyFragment, "sky");
    if (!linked || !programs_.sky) {
        DeletePrograms();
        return false;
    }
    // The map the lit shader reads, and the still world's alone that it starts from.
    auto depthTarget = [](unsigned& texture, unsigned& frame) {
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        SetSampling(GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_R_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glTexParameteri(GL_TEXTURE_2D, GL_DEPTH_TEXTURE_MODE, GL_LUMINANCE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowMapSize, kShadowMapSize, 0,
                     GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
        glBindTexture(GL_TEXTURE_2D, 0);
        glGenFramebuffers(1, &frame);
        glBindFramebuffer(GL_FRAMEBUFFER, frame);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture, 0);
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        // The draw and read buffers set above are the depth map's own; the window's stay.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return complete;
    };
    const bool complete = depthTarget(programs_.shadowMap, programs_.shadowFrame) &&
                          depthTarget(programs_.stillMap, programs_.stillFrame);
    stillKey_.clear();
    if (!complete) {
        engine::Log::Info("play: the sun's depth map cannot be drawn here; lit without shadows");
        DeletePrograms();
        return false;
    }
    prepared_ = 1;
    return true;
}

void GlScene::DrawShadowMap(const SceneFrame& frame) {
    if (!frame.light.shadows) {
        glBindFramebuffer(GL_FRAMEBUFFER, programs_.shadowFrame);
        glViewport(0, 0, kShadowMapSize, kShadowMapSize);
        glClear(GL_DEPTH_BUFFER_BIT);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // The map no longer holds the still world's.
        stillKey_.clear();
        stillCover_.Clear();
        cover_.Clear();
        return;
    }
    glUseProgram(0);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(frame.light.sunMatrix.m.data());
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_FOG);
    glDisable(GL_LIGHTING);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    glEnableClientState(GL_VERTEX_ARRAY);
    glViewport(0, 0, kShadowMapSize, kShadowMapSize);

    // The still world's map is drawn again only when the sun's box or what casts in it changes.
    stillScratch_.clear();
    for (const float v : frame.light.sunMatrix.m)
        stillScratch_.push_back(std::bit_cast<std::uint32_t>(v));
    for (const StaticDraw& d : frame.statics)
        if (d.shadow) stillScratch_.push_back(d.mesh->id);
    bool whole = false;
    if (stillScratch_ != stillKey_) {
        stillKey_.swap(stillScratch_);
        glBindFramebuffer(GL_FRAMEBUFFER, programs_.stillFrame);
        glClear(GL_DEPTH_BUFFER_BIT);
        DrawStatics(frame, true);
        whole = true;
    }
    // Floors and other open surfaces lie on the ground: what they would shade is under them.
    auto casts = [](const SceneBatch& b) { return b.kind != BatchKind::Glow && !b.twoSided; };
    if (whole) CoverStill(frame);
    // Where what moves lands in the map, a texel wider all round than its corners; and each of
    // its triangles, for what it can shade.
    const Mat4& sun = frame.light.sunMatrix;
    float lo[2] = {1, 1}, hi[2] = {-1, -1};
    cover_ = stillCover_;
    for (const SceneBatch& b : frame.batches) {
        if (!casts(b)) continue;
        for (int i = b.first; i + 3 <= b.first + b.count; i += 3) {
            float tlo[2], thi[2];
            MapBox(sun, &frame.vertices[static_cast<std::size_t>(i)], 3, tlo, thi);
            cover_.Add(tlo[0], tlo[1], thi[0], thi[1]);
            for (int r = 0; r < 2; ++r) {
                lo[r] = std::min(lo[r], tlo[r]);
                hi[r] = std::max(hi[r], thi[r]);
            }
        }
    }
    int moved[4] = {0, 0, 0, 0};
    if (lo[0] <= hi[0]) {
        auto texel = [](float c, int by) {
            const float t = std::floor((c * 0.5f + 0.5f) * kShadowMapSize) + static_cast<float>(by);
            return static_cast<int>(std::clamp(t, 0.0f, static_cast<float>(kShadowMapSize)));
        };
        moved[0] = texel(lo[0], -1);
        moved[1] = texel(lo[1], -1);
        moved[2] = texel(hi[0], 2);
        moved[3] = texel(hi[1], 2);
    }
    // The map is the still world's but for where moving things were drawn on it last time:
    // only there (and where they go now) does it take the still map again.
    int copy[4] = {0, 0, kShadowMapSize, kShadowMapSize};
    if (!whole) {
        const bool was = movedRect_[0] < movedRect_[2], is = moved[0] < moved[2];
        for (int k = 0; k < 4; ++k) {
            const int a = movedRect_[k], b = moved[k];
            copy[k] = !was ? b : !is ? a : k < 2 ? std::min(a, b) : std::max(a, b);
        }
    }
    std::copy_n(moved, 4, movedRect_);
    if (copy[0] < copy[2] && copy[1] < copy[3]) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, programs_.stillFrame);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, programs_.shadowFrame);
        glBlitFramebuffer(copy[0], copy[1], copy[2], copy[3], copy[0], copy[1], copy[2], copy[3],
                          GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, programs_.shadowFrame);
    glVertexPointer(3, GL_FLOAT, sizeof(SceneVertex), &frame.vertices.data()->position);
    // Runs of one kind lie next to each other: draw them in as few calls as they allow.
    int first = 0, count = 0;
    for (const SceneBatch& b : frame.batches) {
        if (!casts(b)) continue;
        if (count > 0 && b.first == first + count) {
            count += b.count;
            continue;
        }
        if (count > 0) glDrawArrays(GL_TRIANGLES, first, count);
        first = b.first;
        count = b.count;
    }
    if (count > 0) glDrawArrays(GL_TRIANGLES, first, count);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GlScene::CoverStill(const SceneFrame& frame) {
    stillCover_.Clear();
    for (const StaticDraw& d : frame.statics) {
        if (!d.shadow) continue;
        const std::vector<SceneVertex>& v = d.mesh->vertices;
        for (std::size_t i = 0; i + 3 <= v.size(); i += 3) {
            float lo[2], hi[2];
            MapBox(frame.light.sunMatrix, &v[i], 3, lo, hi);
            stillCover_.Add(lo[0], lo[1], hi[0], hi[1]);
        }
    }
}

void GlScene::DrawReceiver(const StaticMesh& mesh, const Mat4& sun) {
    for (int k = 0; k < 2; ++k) {
        runFirst_[k].clear();
        runCount_[k].clear();
    }
    const int n = static_cast<int>(mesh.vertices.size());
    int last = -1;
    for (int i = 0; i + 3 <= n; i += 3) {
        float lo[2], hi[2];
        MapBox(sun, &mesh.vertices[static_cast<std::size_t>(i)], 3, lo, hi);
        const int k = cover_.Touches(lo[0], lo[1], hi[0], hi[1]) ? 1 : 0;
        if (k == last) {
            runCount_[k].back() += 3;
            continue;
        }
        runFirst_[k].push_back(i);
        runCount_[k].push_back(3);
        last = k;
    }
    for (int k = 0; k < 2; ++k) {
        if (runFirst_[k].empty()) continue;
        UseLit(mesh.texture != nullptr, false, k == 1);
        glMultiDrawArrays(GL_TRIANGLES, runFirst_[k].data(), runCount_[k].data(),
                          static_cast<GLsizei>(runFirst_[k].size()));
    }
}

void GlScene::DrawSky(const SceneFrame& frame) {
    glPushAttrib(GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT | GL_COLOR_BUFFER_BIT);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    // Drawn on the far plane after the solid things, so it only fills what they left.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_CULL_FACE);
    glDisable(GL_FOG);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    if (prepared_ > 0) {
        const unsigned p = programs_.sky;
        glUseProgram(p);
        Uniform(p, "uTop", frame.skyTop);
        Uniform(p, "uHorizon", frame.horizon);
        Uniform(p, "uFog", frame.fog);
        Uniform(p, "uToSun", frame.light.toSun);
        Uniform(p, "uSunColor", frame.light.sun);
        glUniform4fv(glGetUniformLocation(p, "uShade"), 1, shade_);
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        glBegin(GL_QUADS);
        for (int i = 0; i < 4; ++i) {
            const engine::Vector3& r = frame.skyRays[static_cast<std::size_t>(i)];
            glTexCoord3f(r.x, r.y, r.z);
            glVertex3f(corners[i][0], corners[i][1], 1);
        }
        glEnd();
        glUseProgram(0);
    } else {
        DrawFlatSky(frame);
    }
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopClientAttrib();
    glPopAttrib();
}

// The frame's own lights: into the lit program's uniforms, or the fixed function's lights 1 to 4
// (positional, fading with distance) where shaders are missing.
void GlScene::PointLights(const SceneFrame& frame) {
    const std::size_t n = std::min(frame.pointLights.size(), std::size_t{kMaxPointLights});
    if (prepared_ > 0) {
        float pos[4 * kMaxPointLights] = {};
        float colour[3 * kMaxPointLights] = {};
        for (std::size_t i = 0; i < n; ++i) {
            const ScenePointLight& l = frame.pointLights[i];
            pos[4 * i] = l.position.x;
            pos[4 * i + 1] = l.position.y;
            pos[4 * i + 2] = l.position.z;
            pos[4 * i + 3] = l.range;
            colour[3 * i] = l.color.r;
            colour[3 * i + 1] = l.color.g;
            colour[3 * i + 2] = l.color.b;
        }
        pointLit_ = 0;
        for (std::size_t i = 0; i < n; ++i)
            if (frame.pointLights[i].range > 0) pointLit_ = kPointLit;
        for (int kind = 0; kind < kLitKinds; ++kind) {
            if (!(kind & kPointLit)) continue;
            const unsigned p = programs_.lit[kind];
            glUseProgram(p);
            glUniform4fv(glGetUniformLocation(p, "uPointPos"), kMaxPointLights, pos);
            glUniform3fv(glGetUniformLocation(p, "uPointColor"), kMaxPointLights, colour);
        }
        return;
    }
    const float none[4] = {0, 0, 0, 1};
    for (std::size_t i = 0; i < static_cast<std::size_t>(kMaxPointLights); ++i) {
        const GLenum id = static_cast<GLenum>(GL_LIGHT1 + static_cast<int>(i));
        if (i >= n || frame.pointLights[i].range <= 0) {
            glDisable(id);
            continue;
        }
        const ScenePointLight& l = frame.pointLights[i];
        const float at[4] = {l.position.x, l.position.y, l.position.z, 1};
        const float colour[4] = {l.color.r, l.color.g, l.color.b, 1};
        glLightfv(id, GL_POSITION, at);
        glLightfv(id, GL_DIFFUSE, colour);
        glLightfv(id, GL_AMBIENT, none);
        glLightfv(id, GL_SPECULAR, none);
        glLightf(id, GL_CONSTANT_ATTENUATION, 1.0f);
        glLightf(id, GL_LINEAR_ATTENUATION, 0.0f);
        glLightf(id, GL_QUADRATIC_ATTENUATION, 9.0f / (l.range * l.range));
        glEnable(id);
    }
}

void GlScene::DrawScene(const SceneFrame& frame) {
    const bool shaders = prepared_ > 0;
    const SceneLight& light = frame.light;
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(frame.projection.m.data());
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(frame.view.m.data());
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    // The view matrix mirrors the engine's left-handed space, so outsides turn clockwise on
    // screen.
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // The fixed function's fog and light: glows, and everything where shaders are missing.
    const float fogColor[4] = {frame.fog.r, frame.fog.g, frame.fog.b, 1.0f};
    glEnable(GL_FOG);
    glFogi(GL_FOG_MODE, GL_LINEAR);
    glFogfv(GL_FOG_COLOR, fogColor);
    glFogf(GL_FOG_START, frame.fogStart);
    glFogf(GL_FOG_END, frame.fogEnd);
    glHint(GL_FOG_HINT, GL_FASTEST);
    if (shaders) {
        // The camera's place: the view matrix turns the world by R and moves it by t, so the
        // eye is at -R^T t.
        engine::Vector3 eye;
        for (int i = 0; i < 3; ++i) {
            const float t = frame.view.at(i, 3);
            eye.x -= frame.view.at(i, 0) * t;
            eye.y -= frame.view.at(i, 1) * t;
            eye.z -= frame.view.at(i, 2) * t;
        }
        for (const unsigned p : programs_.lit) {
            glUseProgram(p);
            glUniformMatrix4fv(glGetUniformLocation(p, "uSun"), 1, GL_FALSE,
                               light.sunMatrix.m.data());
            glUniform1i(glGetUniformLocation(p, "uTexture"), 0);
            glUniform1i(glGetUniformLocation(p, "uShadowMap"), 1);
            Uniform(p, "uShadows", light.shadows ? 1.0f : 0.0f);
            Uniform(p, "uShadowStrength", light.shadowStrength);
            Uniform(p, "uTexel", 1.0f / static_cast<float>(kShadowMapSize));
            Uniform(p, "uToSun", light.toSun);
            Uniform(p, "uSunColor", light.sun);
            Uniform(p, "uAmbient", light.ambient);
            Uniform(p, "uFog", frame.fog);
            Uniform(p, "uEye", eye);
            glUniform4fv(glGetUniformLocation(p, "uShade"), 1, shade_);
            glUniform2f(glGetUniformLocation(p, "uFogRange"), frame.fogStart, frame.fogEnd);
        }
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, programs_.shadowMap);
        glActiveTexture(GL_TEXTURE0);
        PointLights(frame);
    } else {
        const float toSun[4] = {light.toSun.x, light.toSun.y, light.toSun.z, 0};
        const float sun[4] = {light.sun.r, light.sun.g, light.sun.b, 1};
        const float ambient[4] = {light.ambient.r, light.ambient.g, light.ambient.b, 1};
        const float none[4] = {0, 0, 0, 1};
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, none);
        glLightfv(GL_LIGHT0, GL_POSITION, toSun);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, sun);
        glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
        glLightfv(GL_LIGHT0, GL_SPECULAR, none);
        glEnable(GL_LIGHT0);
        PointLights(frame);
        glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
        glEnable(GL_COLOR_MATERIAL);
        glEnable(GL_LIGHTING);
    }

    const SceneVertex* v = frame.vertices.data();
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(SceneVertex), &v->position);
    glTexCoordPointer(2, GL_FLOAT, sizeof(SceneVertex), &v->uv);
    glColorPointer(4, GL_FLOAT, sizeof(SceneVertex), &v->color);
    glNormalPointer(GL_FLOAT, sizeof(SceneVertex), &v->normal);
    glDisable(GL_BLEND);
    bool skyDrawn = false, staticsDrawn = false;
    for (const SceneBatch& b : frame.batches) {
        if (b.kind == BatchKind::Caster) continue;
        if (b.kind == BatchKind::Glow && !staticsDrawn) {
            DrawStatics(frame, false);
            staticsDrawn = true;
        }
        if (b.kind == BatchKind::Glow && !skyDrawn) {
            DrawSky(frame);
            skyDrawn = true;
            // Glows add their light over what is drawn and leave the depth as it is.
            glUseProgram(0);
            glDisable(GL_LIGHTING);
            glDisableClientState(GL_NORMAL_ARRAY);
            glEnable(GL_BLEND);
            glDepthMask(GL_FALSE);
            // Under a shade they give as much less light as the shade lets through.
            glBlendColor(0, 0, 0, shade_[3]);
            glBlendFunc(GL_CONSTANT_ALPHA, GL_ONE);
        }
        if (b.twoSided) {
            glDisable(GL_CULL_FACE);
            // Flat things lie on what they cover (an arena on the ground): they win the tie.
            glEnable(GL_POLYGON_OFFSET_FILL);
            glPolygonOffset(-1.0f, -2.0f);
        } else {
            glEnable(GL_CULL_FACE);
            glDisable(GL_POLYGON_OFFSET_FILL);
        }
        if (b.kind == BatchKind::Glow) {
            glEnable(GL_TEXTURE_2D);
            glBindTexture(GL_TEXTURE_2D, Spot());
        } else if (b.texture) {
            glEnable(GL_TEXTURE_2D);
            glBindTexture(GL_TEXTURE_2D, TextureFor(b.texture));
            if (!skyDrawn) UseLit(true, b.twoSided, true);
        } else {
            glDisable(GL_TEXTURE_2D);
            if (!skyDrawn) UseLit(false, b.twoSided, true);
        }
        glDrawArrays(GL_TRIANGLES, b.first, b.count);
    }
    if (!staticsDrawn) DrawStatics(frame, false);
    glUseProgram(0);
    if (!skyDrawn) DrawSky(frame);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisable(GL_LIGHTING);
    glDisable(GL_COLOR_MATERIAL);
    for (int i = 0; i < kMaxPointLights; ++i) glDisable(static_cast<GLenum>(GL_LIGHT1 + i));
    if (shaders) {
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, 0);
        glActiveTexture(GL_TEXTURE0);
    }
}

bool GlScene::Draw(const SceneFrame& frame, int width, int height, engine::Color shade) {
    glClearColor(frame.clear.r, frame.clear.g, frame.clear.b, 1.0f);
    glClearDepth(1.0);
    if (!frame.hasCamera) {
        glViewport(0, 0, width, height);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return false;
    }
    const bool shaders = Prepare();
    const float a = shaders ? std::clamp(shade.a, 0.0f, 1.0f) : 0.0f;
    shade_[0] = shade.r * a;
    shade_[1] = shade.g * a;
    shade_[2] = shade.b * a;
    shade_[3] = 1.0f - a;
    const bool anything = !frame.vertices.empty() || !frame.statics.empty();
    if (shaders && anything) DrawShadowMap(frame);
    glViewport(0, 0, width, height);
    // The sky covers every pixel the scene leaves, so the colour needs no clearing.
    glClear(GL_DEPTH_BUFFER_BIT);
    if (!anything)
        DrawSky(frame);
    else
        DrawScene(frame);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_FOG);
    glDepthMask(GL_TRUE);
    // The UI is drawn after this with blending on.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBlendColor(0, 0, 0, 0);

    DropStaticBuffers();
    // Drop the textures of engine textures that are gone.
    for (auto it = textures_.begin(); it != textures_.end();)
        if (it->second.source.expired()) {
            glDeleteTextures(1, &it->second.id);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    return a > 0;
}

}  // namespace app::window
