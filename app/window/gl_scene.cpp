#include "app/window/gl_scene.h"

#include <SDL_opengl.h>

#include <algorithm>
#include <cstdint>

namespace app::window {
namespace {

// Everything a pattern texture's pixels depend on.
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

}  // namespace

GlScene::~GlScene() {
    for (auto& [key, t] : textures_) glDeleteTextures(1, &t.id);
}

unsigned GlScene::TextureFor(const std::shared_ptr<engine::Texture>& texture) {
    CachedTexture& cached = textures_[texture.get()];
    std::vector<float> signature = Signature(*texture);
    if (cached.id != 0 && cached.source.lock() == texture && cached.signature == signature)
        return cached.id;
    if (cached.id == 0) glGenTextures(1, &cached.id);
    cached.source = texture;
    cached.signature = std::move(signature);

    // Files are not decoded here; Sample gives their colour until they are.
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
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!frame.hasCamera || frame.vertices.empty()) return;

    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(frame.projection.m.data());
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(frame.view.m.data());
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Planes have one side and the flip of the view turns the winding around: draw both sides.
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);

    const SceneVertex* v = frame.vertices.data();
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(SceneVertex), &v->position);
    glTexCoordPointer(2, GL_FLOAT, sizeof(SceneVertex), &v->uv);
    glColorPointer(4, GL_FLOAT, sizeof(SceneVertex), &v->color);
    for (const SceneBatch& b : frame.batches) {
        if (b.texture) {
            glEnable(GL_TEXTURE_2D);
            glBindTexture(GL_TEXTURE_2D, TextureFor(b.texture));
        } else {
            glDisable(GL_TEXTURE_2D);
        }
        glDrawArrays(GL_TRIANGLES, b.first, b.count);
    }
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);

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
