#include "app/window/gl_scene.h"

#include <SDL_opengl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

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

// The sky: a gradient from the horizon's colour a little above the middle of the view up to the
// top. Drawn after the solid things, on the far plane, so it only fills what they left.
void DrawSky(const SceneFrame& frame) {
    glPushAttrib(GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT | GL_COLOR_BUFFER_BIT);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_CULL_FACE);
    glDisable(GL_FOG);
    glDisable(GL_BLEND);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    constexpr float kFar = 1.0f;
    glBegin(GL_QUADS);
    glColor3f(frame.horizon.r, frame.horizon.g, frame.horizon.b);
    glVertex3f(-1, -1, kFar);
    glVertex3f(1, -1, kFar);
    glVertex3f(1, 0.1f, kFar);
    glVertex3f(-1, 0.1f, kFar);
    glVertex3f(-1, 0.1f, kFar);
    glVertex3f(1, 0.1f, kFar);
    glColor3f(frame.skyTop.r, frame.skyTop.g, frame.skyTop.b);
    glVertex3f(1, 1, kFar);
    glVertex3f(-1, 1, kFar);
    glEnd();
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopClientAttrib();
    glPopAttrib();
}

// A decoded picture with all its smaller copies, sampled between the two nearest (trilinear):
// a ground repeated to the horizon does not shimmer. GL makes the copies as it takes the
// picture.
void UploadPicture(unsigned id, const engine::PngImage& image) {
    glBindTexture(GL_TEXTURE_2D, id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.rgba.data());
}

}  // namespace

GlScene::~GlScene() {
    for (auto& [key, t] : textures_) glDeleteTextures(1, &t.id);
    if (spot_) glDeleteTextures(1, &spot_);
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
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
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
        UploadPicture(cached.id, *texture->image);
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
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return cached.id;
}

void GlScene::Draw(const SceneFrame& frame, int width, int height) {
    glViewport(0, 0, width, height);
    glClearColor(frame.clear.r, frame.clear.g, frame.clear.b, 1.0f);
    glClearDepth(1.0);
    if (!frame.hasCamera) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }
    // The sky covers every pixel the scene leaves, so the colour needs no clearing.
    glClear(GL_DEPTH_BUFFER_BIT);

    if (frame.vertices.empty()) {
        DrawSky(frame);
        return;
    }

    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(frame.projection.m.data());
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(frame.view.m.data());
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_LIGHTING);
    // The view matrix mirrors the engine's left-handed space, so outsides turn clockwise on
    // screen.
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    const float fogColor[4] = {frame.horizon.r, frame.horizon.g, frame.horizon.b, 1.0f};
    glEnable(GL_FOG);
    glFogi(GL_FOG_MODE, GL_LINEAR);
    glFogfv(GL_FOG_COLOR, fogColor);
    glFogf(GL_FOG_START, frame.fogStart);
    glFogf(GL_FOG_END, frame.fogEnd);
    glHint(GL_FOG_HINT, GL_FASTEST);

    const SceneVertex* v = frame.vertices.data();
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(SceneVertex), &v->position);
    glTexCoordPointer(2, GL_FLOAT, sizeof(SceneVertex), &v->uv);
    glColorPointer(4, GL_FLOAT, sizeof(SceneVertex), &v->color);
    BatchKind kind = BatchKind::Opaque;
    glDisable(GL_BLEND);
    bool skyDrawn = false;
    for (const SceneBatch& b : frame.batches) {
        if (b.kind != BatchKind::Opaque && !skyDrawn) {
            DrawSky(frame);
            skyDrawn = true;
        }
        if (b.kind != kind) {
            kind = b.kind;
            // Shadows and glows blend over what is drawn and leave the depth as it is.
            glEnable(GL_BLEND);
            glDepthMask(GL_FALSE);
            if (kind == BatchKind::Shadow)
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            else
                glBlendFunc(GL_ONE, GL_ONE);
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
        } else {
            glDisable(GL_TEXTURE_2D);
        }
        glDrawArrays(GL_TRIANGLES, b.first, b.count);
    }
    if (!skyDrawn) DrawSky(frame);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_FOG);
    glDepthMask(GL_TRUE);
    // The UI is drawn after this with blending on.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    // Drop the textures of engine textures that are gone.
    for (auto it = textures_.begin(); it != textures_.end();)
        if (it->second.source.expired()) {
            glDeleteTextures(1, &it->second.id);
            it = textures_.erase(it);
        } else {
            ++it;
        }
}

}  // namespace app::window
