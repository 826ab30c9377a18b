// Makes every picture the game's materials use: `texgen [OUT_DIR]` writes content/textures/*.png,
// the same pixels on every run; `texgen --check DIR` fails while a file there differs from what
// it would write (or one is missing, or one is made by nothing); `texgen --sheet FILE` puts
// them all side by side in one picture to look at.
//
// Each picture is worked out from a seed of its own with tileable noise: every noise lattice
// wraps at the picture's edge, so a ground repeated a hundred times shows no seams. Pictures
// are 256 pixels square with their detail spread over all scales, so the smaller copies the
// window makes for far surfaces keep the colour and lose only the grain.
//
// Skins: the three forms (robot, deer, car) each have one picture per skin (0 Steel, 1 Gold,
// 2 Shadow). Every face of a model part shows the whole picture, so a skin is one panel: a seam
// round its edge, the form's own seams and marks inside it, and wear along the seams.

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/scene/png_image.h"

namespace {

constexpr float kPi = 3.14159265358979f;

struct Rgb {
    float r = 0, g = 0, b = 0;
};
Rgb operator+(Rgb a, Rgb b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b};
}
Rgb operator*(Rgb a, float k) {
    return {a.r * k, a.g * k, a.b * k};
}
Rgb Mix(Rgb a, Rgb b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return a * (1 - t) + b * t;
}
Rgb Hex(std::uint32_t v) {
    return {float((v >> 16) & 255) / 255.0f, float((v >> 8) & 255) / 255.0f,
            float(v & 255) / 255.0f};
}

float Smooth(float t) {
    return t * t * (3 - 2 * t);
}
float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
// 0 below a, 1 above b, smooth between.
float Step(float a, float b, float v) {
    return Smooth(Clamp01((v - a) / (b - a)));
}

std::uint32_t Hash(int x, int y, std::uint32_t seed) {
    std::uint32_t h = seed * 0x9E3779B1u;
    h ^= static_cast<std::uint32_t>(x) * 0x85EBCA77u;
    h = (h ^ (h >> 13)) * 0xC2B2AE3Du;
    h ^= static_cast<std::uint32_t>(y) * 0x27D4EB2Fu;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}
float Rand(int x, int y, std::uint32_t seed) {
    return float(Hash(x, y, seed) >> 8) / float(1 << 24);
}
int Wrap(int v, int period) {
    const int m = v % period;
    return m < 0 ? m + period : m;
}

// Value noise in 0..1 at (u, v) in picture units (0..1 is the picture), `cells` lattice cells
// across and `rows` down; it repeats with the picture.
float Noise(float u, float v, int cells, int rows, std::uint32_t seed) {
    const float x = u * float(cells), y = v * float(rows);
    const float fx = std::floor(x), fy = std::floor(y);
    const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
    const float tx = Smooth(x - fx), ty = Smooth(y - fy);
    auto at = [&](int dx, int dy) { return Rand(Wrap(x0 + dx, cells), Wrap(y0 + dy, rows), seed); };
    const float top = at(0, 0) + (at(1, 0) - at(0, 0)) * tx;
    const float bottom = at(0, 1) + (at(1, 1) - at(0, 1)) * tx;
    return top + (bottom - top) * ty;
}

// Octaves of noise from `cells` across up, each half as strong; 0..1 around 0.5.
float Fbm(float u, float v, int cells, int octaves, std::uint32_t seed, float stretch = 1) {
    float sum = 0, weight = 0, amp = 1;
    const int rows0 = std::max(1, static_cast<int>(float(cells) * stretch));
    for (int o = 0; o < octaves; ++o) {
        sum += Noise(u, v, cells << o, rows0 << o, seed + std::uint32_t(o) * 7919u) * amp;
        weight += amp;
        amp *= 0.5f;
    }
    return sum / weight;
}

// Distance to the nearest and second nearest of one random point per cell (cells across the
// picture, repeating), in cells; and the nearest point's cell id.
struct Cell {
    float d1 = 9, d2 = 9;
    std::uint32_t id = 0;
};
Cell Cells(float u, float v, int cells, std::uint32_t seed) {
    const float x = u * float(cells), y = v * float(cells);
    const int cx = static_cast<int>(std::floor(x)), cy = static_cast<int>(std::floor(y));
    Cell out;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int gx = Wrap(cx + dx, cells), gy = Wrap(cy + dy, cells);
            const float px = float(cx + dx) + Rand(gx, gy, seed);
            const float py = float(cy + dy) + Rand(gx, gy, seed + 1);
            const float d = std::sqrt((px - x) * (px - x) + (py - y) * (py - y));
            if (d < out.d1) {
                out.d2 = out.d1;
                out.d1 = d;
                out.id = Hash(gx, gy, seed + 2);
            } else if (d < out.d2) {
                out.d2 = d;
            }
        }
    return out;
}

struct Picture {
    int size = 256;
    std::vector<Rgb> pixels;
};
using Shader = std::function<Rgb(float u, float v)>;
Picture Paint(int size, const Shader& shade) {
    Picture p;
    p.size = size;
    p.pixels.resize(static_cast<std::size_t>(size * size));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const Rgb c = shade((float(x) + 0.5f) / float(size), (float(y) + 0.5f) / float(size));
            // A little grain of its own in each channel, as real surfaces have: no two
            // neighbouring pixels are quite the same colour.
            p.pixels[static_cast<std::size_t>(y * size + x)] = {
                c.r * (0.96f + 0.08f * Rand(x, y, 0xC0)), c.g * (0.96f + 0.08f * Rand(x, y, 0xC1)),
                c.b * (0.96f + 0.08f * Rand(x, y, 0xC2))};
        }
    return p;
}

// ------------------------------------------------------------------ ground

Rgb Grass(float u, float v) {
    const std::uint32_t s = 101;
    const float patches = Fbm(u, v, 3, 3, s);
    const float mid = Fbm(u, v, 12, 3, s + 10);
    // Blades: fine noise stretched along one way, a little turned.
    const float blades = Noise(u + v * 0.15f, v, 96, 48, s + 20);
    const float fine = Rand(static_cast<int>(u * 256), static_cast<int>(v * 256), s + 30);
    Rgb c = Mix(Hex(0x44702c), Hex(0x5a8733), patches * 1.3f - 0.15f);
    c = Mix(c, Hex(0x8a8a3e), Step(0.62f, 0.8f, Fbm(u, v, 5, 2, s + 40)) * 0.55f);  // dry
    c = c * (0.8f + 0.3f * mid) * (0.82f + 0.3f * blades) * (0.93f + 0.12f * fine);
    return c;
}

Rgb Dirt(float u, float v) {
    const std::uint32_t s = 202;
    const float base = Fbm(u, v, 4, 5, s);
    Rgb c = Mix(Hex(0x5a4330), Hex(0x86684a), base * 1.5f - 0.25f);
    const Cell pebble = Cells(u, v, 32, s + 10);
    const float stone = 1 - Step(0.12f, 0.22f, pebble.d1);
    const float keep = Rand(static_cast<int>(pebble.id & 1023), 0, s + 20) < 0.3f ? 1.0f : 0.0f;
    const float shade = 0.75f + 0.5f * float(pebble.id % 100) / 100.0f;
    c = Mix(c, Hex(0x8d8175) * shade, stone * keep * 0.8f);
    // Tufts of dry grass here and there.
    c = Mix(c, Hex(0x6b6a35),
            Step(0.6f, 0.75f, Fbm(u, v, 6, 3, s + 40)) *
                (0.6f + 0.4f * Noise(u, v, 64, 16, s + 50)) * 0.7f);
    c = c * (0.9f + 0.2f * Rand(static_cast<int>(u * 256), static_cast<int>(v * 256), s + 30));
    return c;
}

Rgb Sand(float u, float v) {
    const std::uint32_t s = 303;
    const float warp = Fbm(u, v, 3, 3, s) - 0.5f;
    const float ripple = 0.5f + 0.5f * std::sin(2 * kPi * (v * 9 + warp * 1.6f + u * 1.0f));
    Rgb c = Mix(Hex(0xc9ad7c), Hex(0xe2cc9c), Fbm(u, v, 4, 4, s + 10) * 1.4f - 0.2f);
    c = c * (0.9f + 0.1f * ripple);
    c = c * (0.88f + 0.2f * Rand(static_cast<int>(u * 256), static_cast<int>(v * 256), s + 20));
    return c;
}

Rgb Snow(float u, float v) {
    const std::uint32_t s = 404;
    const float drift = Fbm(u, v, 3, 4, s);
    Rgb c = Mix(Hex(0xc9d4e2), Hex(0xf4f7fb), drift * 1.6f - 0.2f);
    const float sparkle = Rand(static_cast<int>(u * 256), static_cast<int>(v * 256), s + 10);
    c = c * (0.96f + 0.06f * sparkle);
    return c;
}

float Grain(float u, float v, std::uint32_t s) {
    return Rand(static_cast<int>(u * 256), static_cast<int>(v * 256), s);
}

Rgb AsphaltBase(float u, float v) {
    const std::uint32_t s = 505;
    Rgb c = Mix(Hex(0x2d2e31), Hex(0x45464a), Fbm(u, v, 4, 4, s) * 1.5f - 0.25f);
    const float chip = Grain(u, v, s + 10);
    c = c * (0.78f + 0.4f * chip);
    // Old patches and oil.
    c = Mix(c, Hex(0x1f2022), Step(0.64f, 0.72f, Fbm(u, v, 3, 3, s + 20)) * 0.5f);
    return c;
}

// A road strip: the picture's u runs across the road, v along it. Edge lines and a dashed
// middle line, worn by the noise.
Rgb AsphaltLanes(float u, float v) {
    Rgb c = AsphaltBase(u, v);
    const float wear = Fbm(u, v, 16, 3, 550);
    const bool edge = (u > 0.04f && u < 0.07f) || (u > 0.93f && u < 0.96f);
    const bool middle = u > 0.485f && u < 0.515f && std::fmod(v * 2, 1.0f) < 0.55f;
    if ((edge || middle) && wear > 0.32f) c = Mix(c, Hex(edge ? 0xe8e6dc : 0xe9c547), 0.85f);
    return c;
}

Rgb Concrete(float u, float v) {
    const std::uint32_t s = 606;
    Rgb c = Mix(Hex(0x8e8c86), Hex(0xb3b0a8), Fbm(u, v, 4, 5, s) * 1.5f - 0.25f);
    c = c * (0.9f + 0.15f * Grain(u, v, s + 10));
    // Slab joints every half picture, and a few dark pits.
    const float jx = std::min(std::fmod(u * 2, 1.0f), 1 - std::fmod(u * 2, 1.0f));
    const float jy = std::min(std::fmod(v * 2, 1.0f), 1 - std::fmod(v * 2, 1.0f));
    const float joint = 1 - Step(0.004f, 0.012f, std::min(jx, jy));
    c = c * (1 - 0.45f * joint);
    const Cell pit = Cells(u, v, 40, s + 20);
    if (pit.d1 < 0.1f && (pit.id & 7) == 0) c = c * 0.7f;
    c = Mix(c, Hex(0x6f6a60), Step(0.6f, 0.75f, Fbm(u, v, 6, 3, s + 30)) * 0.35f);  // stains
    return c;
}

// ------------------------------------------------------------------ buildings, trees, props

Rgb Brick(float u, float v) {
    const std::uint32_t s = 707;
    constexpr int kRows = 8, kAcross = 4;
    const float y = v * kRows;
    const int row = static_cast<int>(y);
    const float x = u * kAcross + (row % 2 ? 0.5f : 0.0f);
    const int col = Wrap(static_cast<int>(std::floor(x)), kAcross);
    const float fx = x - std::floor(x), fy = y - float(row);
    const float mortarX = 0.045f, mortarY = 0.09f;
    const float inBrick = Step(0.0f, 0.02f, std::min(fx, 1 - fx) - mortarX) *
                          Step(0.0f, 0.03f, std::min(fy, 1 - fy) - mortarY);
    const float tone = Rand(col, row, s);
    Rgb brick = Mix(Hex(0x8c3b2a), Hex(0xa9583a), tone);
    if (Rand(col, row, s + 1) < 0.12f) brick = Mix(brick, Hex(0x5e2c22), 0.6f);  // burnt
    brick = brick * (0.8f + 0.35f * Fbm(u, v, 16, 3, s + 2)) * (0.9f + 0.15f * Grain(u, v, s + 3));
    const Rgb mortar = Hex(0xa29d92) * (0.85f + 0.2f * Grain(u, v, s + 4));
    Rgb c = Mix(mortar, brick, inBrick);
    c = Mix(c, Hex(0x3b3631), Step(0.62f, 0.8f, Fbm(u, v, 3, 3, s + 5)) * 0.4f);  // soot
    return c;
}

Rgb Corrugated(float u, float v) {
    const std::uint32_t s = 808;
    const float ridge = 0.5f + 0.5f * std::sin(2 * kPi * u * 16);
    Rgb c = Hex(0x7d8a8f) * (0.72f + 0.4f * ridge);
    c = c * (0.92f + 0.1f * Fbm(u, v, 8, 3, s));
    // Rust runs down from the seams and bolts.
    const float streak = Fbm(u, v, 32, 2, s + 10, 0.125f);
    const float rust = Step(0.55f, 0.8f, streak * (0.6f + 0.6f * Fbm(u, v, 3, 2, s + 20)));
    c = Mix(c, Hex(0x8a4b22) * (0.8f + 0.3f * Grain(u, v, s + 30)), rust * 0.8f);
    const float seam = std::min(v, 1 - v);
    if (seam < 0.012f) c = c * 0.55f;
    return c;
}

Rgb Panels(float u, float v) {
    const std::uint32_t s = 909;
    const int px = static_cast<int>(u * 2), py = static_cast<int>(v * 4);
    const float fx = u * 2 - float(px), fy = v * 4 - float(py);
    Rgb c = Mix(Hex(0x9aa3a8), Hex(0xb8bec0), Rand(px, py, s));
    c = c * (0.9f + 0.12f * Fbm(u, v, 8, 3, s + 1)) * (0.96f + 0.06f * Grain(u, v, s + 2));
    const float edge = std::min(std::min(fx, 1 - fx) * 2, std::min(fy, 1 - fy));
    if (edge < 0.015f)
        c = c * 0.45f;
    else if (edge < 0.03f)
        c = c * 1.12f;
    // Rivets along the top and bottom of each panel.
    const float rx = std::fmod(fx * 8, 1.0f) - 0.5f, ry = std::min(fy, 1 - fy) - 0.06f;
    if (rx * rx * 0.0156f + ry * ry < 0.00018f) c = c * 0.7f;
    c = Mix(c, Hex(0x5d5a52), Step(0.65f, 0.85f, Fbm(u, v, 4, 3, s + 3)) * 0.4f);
    return c;
}

Rgb Bark(float u, float v) {
    const std::uint32_t s = 1010;
    // Long ridges up the trunk (v), cracks between them.
    const float ridges = Fbm(u + 0.05f * Fbm(u, v, 2, 2, s), v, 16, 4, s + 1, 0.125f);
    const float crack = Step(0.36f, 0.46f, ridges);
    Rgb c = Mix(Hex(0x3a2a1e), Hex(0x6b5140), ridges * 1.4f - 0.2f);
    c = c * (0.5f + 0.5f * crack) * (0.85f + 0.3f * Fbm(u, v, 32, 2, s + 4, 0.25f));
    c = Mix(c, Hex(0x5d6b3a), Step(0.66f, 0.8f, Fbm(u, v, 4, 3, s + 2)) * 0.45f);  // moss
    c = c * (0.9f + 0.15f * Grain(u, v, s + 3));
    return c;
}

Rgb Leaves(float u, float v) {
    const std::uint32_t s = 1111;
    // Layers of leaves: each cell's leaf is an ellipse turned its own way; the nearest on top.
    Rgb c = Hex(0x1d3314);
    for (int layer = 0; layer < 3; ++layer) {
        const Cell cell = Cells(u, v, 18 + layer * 6, s + std::uint32_t(layer) * 31);
        const float angle = float(cell.id % 628) / 100.0f;
        const float shape = cell.d1 * (1.0f + 0.6f * std::sin(angle + u * 7));
        const float leaf = 1 - Step(0.42f, 0.5f, shape);
        const float tone = float((cell.id >> 10) % 100) / 100.0f;
        const Rgb green = Mix(Hex(0x2f5a1f), Hex(0x6c9a3a), tone) * (0.7f + 0.3f * float(layer));
        const float vein = 1 - 0.25f * (1 - Step(0.0f, 0.05f, cell.d2 - cell.d1));
        c = Mix(c, green * vein, leaf);
    }
    return c * (0.92f + 0.1f * Grain(u, v, s + 99));
}

Rgb Rock(float u, float v) {
    const std::uint32_t s = 1212;
    const float body = Fbm(u, v, 4, 5, s);
    Rgb c = Mix(Hex(0x5e5d5a), Hex(0x9a9791), body * 1.6f - 0.3f);
    const Cell cracks = Cells(u, v, 6, s + 1);
    c = c * (0.6f + 0.4f * Step(0.0f, 0.06f, cracks.d2 - cracks.d1));
    c = Mix(c, Hex(0x6d7a4a), Step(0.68f, 0.82f, Fbm(u, v, 5, 3, s + 2)) * 0.4f);  // lichen
    return c * (0.88f + 0.2f * Grain(u, v, s + 3));
}

Rgb Planks(float u, float v) {
    const std::uint32_t s = 1313;
    const int plank = static_cast<int>(v * 5);
    const float fv = v * 5 - float(plank);
    const float grain = Fbm(u, v + Rand(plank, 0, s) * 3, 4, 4, s + 1, 4.0f);
    const float rings = 0.5f + 0.5f * std::sin(2 * kPi * (v * 40 + grain * 6));
    Rgb c = Mix(Hex(0x8b6a43), Hex(0xb38b57), Rand(plank, 1, s));
    c = c * (0.8f + 0.2f * rings) * (0.92f + 0.1f * Grain(u, v, s + 2));
    if (std::min(fv, 1 - fv) < 0.025f) c = c * 0.45f;
    // The crate's frame round the face.
    const float frame = std::min(std::min(u, 1 - u), std::min(v, 1 - v));
    if (frame < 0.09f) c = Mix(c, Hex(0x6e5234), 0.6f) * (frame < 0.012f ? 0.5f : 1.0f);
    return c;
}

// ------------------------------------------------------------------ the forms' skins

struct Skin {
    Rgb dark, light;  // the metal between its shaded and its lit tone
    Rgb accent;       // marks and the inner lines
    Rgb wear;         // where the coat is worn through
    std::uint32_t seed;
};
constexpr int kSkins = 3;
const Skin kSkinTable[kSkins] = {
    {Hex(0x6f7a86), Hex(0xaab5c0), Hex(0x2b5f9e), Hex(0xd8dde2), 40},  // Steel
    {Hex(0x9c6f1c), Hex(0xe0b54a), Hex(0x5a2e0c), Hex(0xf3dc92), 50},  // Gold
    {Hex(0x18171d), Hex(0x34323d), Hex(0x8a5cf0), Hex(0x5a5866), 60},  // Shadow
};
const char* const kSkinNames[kSkins] = {"Steel", "Gold", "Shadow"};

enum class Form { Robot, Deer, Car };

// 1 on a line of `width` around `d` = 0, smooth at its sides.
float Line(float d, float width) {
    return 1 - Step(width * 0.5f, width, std::fabs(d));
}

Rgb SkinPixel(Form form, const Skin& k, float u, float v) {
    const std::uint32_t s = k.seed + static_cast<std::uint32_t>(form) * 3;
    // Brushed metal: fine streaks along u.
    const float brushed = Fbm(u, v, 8, 3, s, 16.0f);
    const float blotch = Fbm(u, v, 3, 3, s + 1);
    Rgb c = Mix(k.dark, k.light, 0.35f + 0.45f * blotch + 0.25f * (brushed - 0.5f));

    // Seams: the panel's own edge, then each form's inner lines.
    const float border = std::min(std::min(u, 1 - u), std::min(v, 1 - v));
    float seam = Line(border - 0.035f, 0.018f);
    float accent = 0;
    switch (form) {
        case Form::Robot:
            seam = std::max(seam, Line(v - 0.38f, 0.014f) * Step(0.03f, 0.05f, border));
            seam = std::max(seam, Line(u - 0.62f, 0.014f) * (v > 0.38f ? 1.0f : 0.0f) *
                                      Step(0.03f, 0.05f, border));
            // A warning chevron in the lower corner.
            accent = (u > 0.1f && u < 0.32f && v > 0.8f && v < 0.9f &&
                      std::fmod((u + v) * 18, 1.0f) < 0.5f)
                         ? 1.0f
                         : 0.0f;
            break;
        case Form::Deer:
            seam = std::max(seam, Line(u - v * 0.6f - 0.2f, 0.016f) * Step(0.03f, 0.05f, border));
            // A row of dots along the back.
            for (int i = 0; i < 5; ++i) {
                const float dx = u - (0.5f + 0.08f * float(i)), dy = v - 0.16f;
                if (dx * dx + dy * dy < 0.0006f) accent = 1;
            }
            break;
        case Form::Car:
            // Two racing stripes down the middle, and a number plate mark.
            accent = std::max(Line(u - 0.43f, 0.07f), Line(u - 0.57f, 0.07f)) *
                     Step(0.05f, 0.07f, border);
            seam = std::max(seam, Line(v - 0.7f, 0.014f) * Step(0.03f, 0.05f, border) *
                                      (std::fabs(u - 0.5f) > 0.12f ? 1.0f : 0.0f));
            break;
    }
    c = Mix(c, k.accent * (0.85f + 0.3f * blotch), accent * 0.9f);
    // Rivets just inside the corners.
    for (float cx : {0.075f, 0.925f})
        for (float cy : {0.075f, 0.925f}) {
            const float dx = u - cx, dy = v - cy, d2 = dx * dx + dy * dy;
            if (d2 < 0.00018f) c = Mix(k.light, k.wear, 0.5f) * (dy < 0 ? 1.1f : 0.8f);
        }
    // Worn paint: scratches that gather near seams and edges.
    const float nearSeam = std::max(1 - Step(0.0f, 0.08f, border), seam);
    const float scratch = Fbm(u, v, 32, 3, s + 2, 0.25f);
    const float worn = Step(0.66f, 0.72f, scratch) * (0.25f + 0.75f * nearSeam);
    c = Mix(c, k.wear, worn * 0.5f);
    // Seams last: dark grooves with a lit lower lip.
    c = c * (1 - 0.6f * seam);
    // Grime in the low corners.
    c = c * (1 - 0.2f * Step(0.55f, 0.8f, Fbm(u, v, 4, 3, s + 3)));
    return c * (0.95f + 0.08f * Grain(u, v, s + 4));
}

// ------------------------------------------------------------------ icons

// The failure panel's mark: a cracked gear-like bolt head struck through, on a dark red plate,
// so the panel reads as "the machine is down" rather than as a coloured square.
Rgb LostIcon(float u, float v) {
    const float x = u - 0.5f, y = v - 0.5f;
    const float r = std::sqrt(x * x + y * y), a = std::atan2(y, x);
    Rgb c = Mix(Hex(0x5c1010), Hex(0x8a1c1c), 1 - r * 1.6f);
    // A toothed ring: eight teeth round a hub.
    const float teeth = 0.30f + 0.045f * Step(-0.2f, 0.2f, std::cos(a * 8));
    const float ring = Step(teeth + 0.012f, teeth, r) * Step(0.15f, 0.165f, r);
    c = Mix(c, Hex(0xf0c8a0), ring);
    // Cracks running out from the hub.
    const float crack = Line(std::sin(a * 3 + 0.7f) * r - 0.01f * std::sin(r * 90), 0.012f) *
                        Step(0.15f, 0.2f, r) * Step(teeth + 0.01f, teeth - 0.04f, r);
    c = c * (1 - 0.8f * crack);
    // Struck through, corner to corner.
    const float bar = Line((x - y) * 0.7071f, 0.07f) * Step(0.44f, 0.40f, r);
    c = Mix(c, Hex(0xfff4e6), bar);
    // A thin light border, as the HUD's plates have.
    const float edge = std::max(std::fabs(x), std::fabs(y));
    return Mix(c, Hex(0xe8a0a0), Step(0.455f, 0.47f, edge));
}

// ------------------------------------------------------------------ the set and its files

struct Entry {
    std::string file;
    Shader shade;
};

std::vector<Entry> AllPictures() {
    std::vector<Entry> all = {
        {"Grass.png", Grass},
        {"Dirt.png", Dirt},
        {"Sand.png", Sand},
        {"Snow.png", Snow},
        {"Asphalt.png", AsphaltBase},
        {"AsphaltLanes.png", AsphaltLanes},
        {"Concrete.png", Concrete},
        {"Brick.png", Brick},
        {"Corrugated.png", Corrugated},
        {"Panels.png", Panels},
        {"Bark.png", Bark},
        {"Leaves.png", Leaves},
        {"Rock.png", Rock},
        {"Planks.png", Planks},
        {"LostIcon.png", LostIcon},
    };
    const std::pair<Form, const char*> forms[] = {
        {Form::Robot, "Robot"}, {Form::Deer, "Deer"}, {Form::Car, "Car"}};
    for (const auto& [form, name] : forms)
        for (int k = 0; k < kSkins; ++k) {
            const Form f = form;
            const Skin skin = kSkinTable[k];
            all.push_back({std::string(name) + kSkinNames[k] + ".png",
                           [f, skin](float u, float v) { return SkinPixel(f, skin, u, v); }});
        }
    return all;
}

std::uint8_t Byte(float v) {
    return static_cast<std::uint8_t>(Clamp01(v) * 255.0f + 0.5f);
}

std::vector<std::uint8_t> Rgba(const Picture& p) {
    std::vector<std::uint8_t> out(p.pixels.size() * 4);
    for (std::size_t i = 0; i < p.pixels.size(); ++i) {
        out[i * 4] = Byte(p.pixels[i].r);
        out[i * 4 + 1] = Byte(p.pixels[i].g);
        out[i * 4 + 2] = Byte(p.pixels[i].b);
        out[i * 4 + 3] = 255;
    }
    return out;
}

bool Write(const std::string& path, const Picture& p) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(p.size);
    image.height = static_cast<png_uint_32>(p.size);
    image.format = PNG_FORMAT_RGBA;
    // Opaque pictures: written as RGB, which libpng drops the alpha for.
    std::vector<std::uint8_t> rgba = Rgba(p);
    std::vector<std::uint8_t> rgb;
    rgb.reserve(rgba.size() / 4 * 3);
    for (std::size_t i = 0; i < rgba.size(); i += 4) rgb.insert(rgb.end(), &rgba[i], &rgba[i + 3]);
    image.format = PNG_FORMAT_RGB;
    const std::string temporary = path + ".part";
    if (!png_image_write_to_file(&image, temporary.c_str(), 0, rgb.data(), 0, nullptr)) {
        std::fprintf(stderr, "texgen: cannot write %s: %s\n", path.c_str(), image.message);
        std::filesystem::remove(temporary);
        return false;
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    if (ec)
        std::fprintf(stderr, "texgen: cannot write %s: %s\n", path.c_str(), ec.message().c_str());
    return !ec;
}

}  // namespace

// Every picture in rows of six, to look at the set as a whole.
int WriteSheet(const std::string& path, int size) {
    const std::vector<Entry> all = AllPictures();
    constexpr int kAcross = 6;
    const int rows = static_cast<int>((all.size() + kAcross - 1) / kAcross);
    Picture sheet;
    sheet.size = size * kAcross;
    sheet.pixels.assign(static_cast<std::size_t>(sheet.size * sheet.size), Rgb{0.1f, 0.1f, 0.1f});
    for (std::size_t i = 0; i < all.size(); ++i) {
        const Picture p = Paint(size, all[i].shade);
        const int ox = static_cast<int>(i % kAcross) * size,
                  oy = static_cast<int>(i / kAcross) * size;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                sheet.pixels[static_cast<std::size_t>((oy + y) * sheet.size + ox + x)] =
                    p.pixels[static_cast<std::size_t>(y * size + x)];
    }
    (void)rows;
    return Write(path, sheet) ? 0 : 1;
}

int main(int argc, char** argv) {
    constexpr int kSize = 256;
    if (argc > 2 && std::string(argv[1]) == "--sheet") return WriteSheet(argv[2], kSize);
    const bool check = argc > 1 && std::string(argv[1]) == "--check";
    const int dirArg = check ? 2 : 1;
    const std::string dir = argc > dirArg ? argv[dirArg] : "content/textures";
    int failures = 0;
    std::set<std::string> made;
    if (!check) std::filesystem::create_directories(dir);
    for (const Entry& e : AllPictures()) {
        made.insert(e.file);
        const Picture p = Paint(kSize, e.shade);
        const std::string path = dir + "/" + e.file;
        if (!check) {
            failures += Write(path, p) ? 0 : 1;
            continue;
        }
        std::string error;
        auto file = engine::ReadPngFile(path, error);
        if (!file) {
            std::printf("texgen: %s: %s; run tools/texgen (texgen %s)\n", e.file.c_str(),
                        error.c_str(), dir.c_str());
            ++failures;
        } else if (file->width != p.size || file->height != p.size || file->rgba != Rgba(p)) {
            std::printf("texgen: %s is not what the generator makes; run texgen %s\n",
                        e.file.c_str(), dir.c_str());
            ++failures;
        }
    }
    if (check) {
        std::error_code ec;
        for (const auto& f : std::filesystem::directory_iterator(dir, ec))
            if (!made.count(f.path().filename().string())) {
                std::printf("texgen: %s is made by nothing\n", f.path().filename().c_str());
                ++failures;
            }
        if (ec) {
            std::printf("texgen: cannot list %s: %s\n", dir.c_str(), ec.message().c_str());
            ++failures;
        }
    }
    if (failures == 0)
        std::printf("texgen: %zu pictures %s %s\n", made.size(), check ? "match" : "written in",
                    dir.c_str());
    return failures == 0 ? 0 : 1;
}
