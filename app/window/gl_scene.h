#pragma once
// Draws a SceneFrame with OpenGL 2.1: the sun's depth map first (a framebuffer object), then
// the scene lit per pixel by GLSL 1.20 shaders that read it, the sky as a dome along the view
// rays, and the glows. Where the context lacks shaders or framebuffer objects, the fixed
// function draws it lit per vertex, without shadows. Keeps one GL texture per engine texture,
// built from its pattern (rebuilt when the pattern or its colours change) or from its decoded
// PNG file, with smaller copies for far surfaces. Needs the window's GL context to be
// current for its whole life.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/window/scene_view.h"

namespace app::window {

// Gives GL texture `id` the decoded picture, with mipmaps; `repeat` tiles it (the world's
// surfaces), otherwise its edges are held (pictures on the HUD). Leaves `id` bound.
void UploadPicture(unsigned id, const engine::PngImage& image, bool repeat);

// Writes what the back buffer of the current context holds (width x height pixels) as a PNG
// file, once everything drawn has finished. An empty string on success, otherwise what went
// wrong.
std::string SaveFramebuffer(const std::string& path, int width, int height);

// Where something is drawn into the sun's depth map, in square cells of a few texels. Away
// from it the map holds only its cleared depth, and the sun lights a surface fully: a triangle
// whose corners all fall where nothing is drawn can be lit without looking into the map, and
// shows the same.
class ShadowCover {
  public:
    static constexpr int kCellTexels = 8;
    static constexpr int kCells = kShadowMapSize / kCellTexels;
    ShadowCover();
    // Nothing drawn.
    void Clear();
    // Something is drawn within this box of the map's coordinates (-1..1 across it, as the
    // sun's matrix gives them).
    void Add(float x0, float y0, float x1, float y1);
    // Whether anything added lies within this box (or a couple of texels from it, which the
    // map's filter reads too).
    bool Touches(float x0, float y0, float x1, float y1) const;

  private:
    // The box in cells, widened by the texels that a filtered look reaches; false where it lies
    // wholly outside the map.
    static bool Cells(float x0, float y0, float x1, float y1, int cells[4]);
    // Cells marked, and the count of marked cells at or below and left of each (one more row
    // and column), rebuilt on the first question after a change.
    std::vector<std::uint8_t> marked_;
    mutable std::vector<int> sums_;
    mutable bool summed_ = false;
};

class GlScene {
  public:
    GlScene() = default;
    ~GlScene();
    GlScene(const GlScene&) = delete;
    GlScene& operator=(const GlScene&) = delete;

    // Clears the framebuffer (width x height pixels) and draws the frame. `shade` is a
    // see-through colour over the whole view (none where its alpha is 0) that the scene takes
    // on as it is drawn, as if it had been blended over it afterwards; true where it did
    // (shaders only).
    bool Draw(const SceneFrame& frame, int width, int height, engine::Color shade = {0, 0, 0, 0});

    // Whether the scene is lit and shadowed by shaders (false: the fixed-function fallback).
    bool shaded();

  private:
    struct Programs {
        // Indexed by kTextured, kPointLit and kUnshadowed, or'd together.
        unsigned lit[8] = {};
        int twoSided[8] = {-1, -1, -1, -1, -1, -1, -1, -1};  // where each one's uTwoSided is
        unsigned sky = 0;
        unsigned shadowMap = 0, shadowFrame = 0;
        unsigned stillMap = 0, stillFrame = 0;  // the still world's casters alone
    };
    static constexpr int kTextured = 1, kPointLit = 2, kUnshadowed = 4, kLitKinds = 8;
    void DeletePrograms();
    // Switches to the lit program for a surface with or without a texture, open to both sides
    // or not, and that may be in the sun's shadow or lies wholly outside its map (where shaders
    // draw).
    void UseLit(bool textured, bool twoSided, bool shaded);
    int pointLit_ = 0;  // kPointLit while the frame has lights of its own
    // Made on the first draw; false where the context cannot do it.
    bool Prepare();
    void DrawShadowMap(const SceneFrame& frame);
    void DrawSky(const SceneFrame& frame);
    void DrawScene(const SceneFrame& frame);
    void PointLights(const SceneFrame& frame);
    struct CachedTexture {
        std::weak_ptr<engine::Texture> source;
        std::vector<float> signature;
        std::shared_ptr<const engine::PngImage> picture;  // a file's pixels never change
        unsigned id = 0;
    };
    unsigned TextureFor(const std::shared_ptr<engine::Texture>& texture);
    // The frame's static meshes, from buffers made the first time each is drawn: into the
    // sun's depth map (`depthOnly`: those that cast) or lit into the view.
    void DrawStatics(const SceneFrame& frame, bool depthOnly);
    unsigned BufferFor(const std::shared_ptr<const StaticMesh>& mesh);
    void DropStaticBuffers();
    struct StaticBuffer {
        std::weak_ptr<const StaticMesh> source;
        unsigned id = 0;
    };
    std::map<std::uint64_t, StaticBuffer> buffers_;
    // Where the still world is drawn into the sun's map, and where everything is this frame.
    ShadowCover stillCover_, cover_;
    void CoverStill(const SceneFrame& frame);
    // Draws a static mesh that is not in the sun's map but may lie in it: its triangles
    // that nothing can shade are lit without looking into the map.
    void DrawReceiver(const StaticMesh& mesh, const Mat4& sun);
    std::vector<int> runFirst_[2], runCount_[2];  // scratch: runs of unshaded and shaded triangles
    // A soft round spot that particles are drawn with.
    unsigned Spot();
    unsigned spot_ = 0;
    Programs programs_;
    float shade_[4] = {0, 0, 0, 1};  // this frame's shade: its colour times alpha, 1 - alpha
    // What the still world's map was drawn for: the sun's box and the meshes that cast in it.
    std::vector<std::uint64_t> stillKey_, stillScratch_;
    // The texels of the sun's map that the last frame's moving things were drawn over (x0, y0,
    // x1, y1; empty when x0 >= x1): the still map is copied back there and where they are now.
    int movedRect_[4] = {0, 0, 0, 0};
    int prepared_ = 0;  // 0 not yet tried, 1 shaders, -1 fixed function
    std::map<const engine::Texture*, CachedTexture> textures_;
};

}  // namespace app::window
