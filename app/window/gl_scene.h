#pragma once
// Draws a SceneFrame with OpenGL 2 (fixed function, client arrays). Keeps one GL texture per
// engine texture, built from its pattern (rebuilt when the pattern or its colours change) or
// from its decoded PNG file, with smaller copies for trilinear filtering. Needs the window's GL
// context to be current for its whole life.

#include <map>
#include <memory>
#include <vector>

#include "app/window/scene_view.h"

namespace app::window {

class GlScene {
  public:
    GlScene() = default;
    ~GlScene();
    GlScene(const GlScene&) = delete;
    GlScene& operator=(const GlScene&) = delete;

    // Clears the framebuffer (width x height pixels) and draws the frame.
    void Draw(const SceneFrame& frame, int width, int height);

  private:
    struct CachedTexture {
        std::weak_ptr<engine::Texture> source;
        std::vector<float> signature;
        std::shared_ptr<const engine::PngImage> picture;  // a file's pixels never change
        unsigned id = 0;
    };
    unsigned TextureFor(const std::shared_ptr<engine::Texture>& texture);
    // A soft round spot that particles are drawn with.
    unsigned Spot();
    unsigned spot_ = 0;
    std::map<const engine::Texture*, CachedTexture> textures_;
};

}  // namespace app::window
