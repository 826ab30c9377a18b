/*
 * Computes a ground's height from its fields and seeded noise alone, and builds its triangles from
 * that. `Rise` does the main work, giving a share of the greatest height; `HeightAt` turns the
 * share into metres, and `Triangles` samples it on a grid once `Valid` has accepted the fields.
 * Nothing is cached, so a changed field shows at the next call.
 */
#include "engine/render/terrain.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/scene/field_traits.h"

namespace engine {

namespace {

// A steady number in 0..1 for a corner of the noise lattice.
float Lattice(int seed, int x, int z) {
    // Unsigned arithmetic wraps on overflow, so negative corners and seeds hash predictably.
    // Changing a constant or a shift here reshapes the hills of existing seeds.
    std::uint32_t h = static_cast<std::uint32_t>(seed) * 0x9E3779B9u;
    h ^= static_cast<std::uint32_t>(x) * 0x85EBCA6Bu;
    h = (h ^ (h >> 13)) * 0xC2B2AE35u;
    h ^= static_cast<std::uint32_t>(z) * 0x27D4EB2Fu;
    h = (h ^ (h >> 16)) * 0x7FEB352Du;
    h ^= h >> 15;
    // 24 bits fit a float exactly, so the result covers 0 to 1 with both ends included.
    return static_cast<float>(h & 0xFFFFFFu) / static_cast<float>(0xFFFFFF);
}

float Smooth(float t) {
    // The slope is 0 at both ends, so neighbouring noise cells join without a crease; 0.25 gives
    // about 0.156.
    return t * t * (3.0f - 2.0f * t);
}

// Value noise, smooth between lattice corners one unit apart, in 0..1.
float Noise(int seed, float x, float z) {
    // Floor, not a cast, keeps cells even across zero: -0.3 lies in the cell from -1 to 0, at
    // fraction 0.7.
    const float fx = std::floor(x), fz = std::floor(z);
    const int ix = static_cast<int>(fx), iz = static_cast<int>(fz);
    const float tx = Smooth(x - fx), tz = Smooth(z - fz);
    const float a = Lattice(seed, ix, iz), b = Lattice(seed, ix + 1, iz);
    const float c = Lattice(seed, ix, iz + 1), d = Lattice(seed, ix + 1, iz + 1);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * tz;
}

float Step01(float from, float to, float v) {
    // A ramp without width becomes a step, which also avoids dividing by zero.
    if (to <= from) return v >= to ? 1.0f : 0.0f;
    return Smooth(std::clamp((v - from) / (to - from), 0.0f, 1.0f));
}

}  // namespace

void Terrain::Awake() {
    // The answer is not needed; the call gets a bad field logged at the start.
    Valid();
}

bool Terrain::Valid() const {
    // The negated comparisons also turn down NaN. `cell` is checked before anything is divided by
    // it, and the limit on cells keeps the index arithmetic in `Triangles` within int.
    const char* problem = nullptr;
    if (!(size.x > 0 && size.y > 0))
        problem = "its size must be above 0 both ways";
    else if (!(cell >= 0.5f))
        problem = "its cell must be at least 0.5 m";
    else if (size.x / cell > 2000 || size.y / cell > 2000)
        problem = "it has more than 2000 cells along a side";
    else if (!(flat.x >= 0 && flat.y >= 0 && bank >= 0 && bankWidth >= 0 && hills >= 0 &&
               hillScale > 0))
        problem = "flat, bank, bankWidth and hills must not be below 0, hillScale above 0";
    if (problem && !warned_) {
        Log::Warning(ObjectPath(gameObject()) + ": Terrain is not drawn: " + problem);
        warned_ = true;
    }
    return problem == nullptr;
}

float Terrain::Rise(float worldX, float worldZ) const {
    const Vector3 at = transform().position();
    // Distance beyond the flat area's edge, 0 within it: with `flat.x` 180, a point 100 from the
    // centre is 10 out.
    const float dx = std::max(0.0f, std::fabs(worldX - at.x) - flat.x * 0.5f);
    const float dz = std::max(0.0f, std::fabs(worldZ - at.z) - flat.y * 0.5f);
    const float out = std::sqrt(dx * dx + dz * dz);
    if (out <= 0) return 0;
    // From the rim of the flat area to the nearest outer edge.
    const float room =
        std::max(bankWidth + 1.0f, std::min(size.x - flat.x, size.y - flat.y) * 0.5f);
    const float bankPart = Step01(0, bankWidth, out) * bank;
    // Hills start where the bank ends. With the default fields they grow from 8 to 90 metres out;
    // `room` stays at least 1 above `bankWidth`, so this ramp has a width.
    const float hillT = Step01(bankWidth, room, out);
    const float n =
        0.6f * Noise(seed, worldX / hillScale, worldZ / hillScale) +
        0.4f * Noise(seed + 101, worldX / (hillScale * 0.4f), worldZ / (hillScale * 0.4f));
    // The noise weights add up to 1, so a full-grown hill stands between 35% and 100% of `hills`,
    // and the sum cannot pass `bank + hills`.
    const float height = bankPart + hills * hillT * (0.35f + 0.65f * n);
    const float top = bank + hills;
    return top > 0 ? std::clamp(height / top, 0.0f, 1.0f) : 0.0f;
}

float Terrain::Patch(float worldX, float worldZ) const {
    const float across = std::max(1.0f, cell * 3.0f);
    return 0.65f * Noise(seed + 7, worldX / across, worldZ / across) +
           0.35f * Noise(seed + 13, worldX / (across * 0.37f), worldZ / (across * 0.37f));
}

float Terrain::HeightAt(float worldX, float worldZ) const {
    return Rise(worldX, worldZ) * (bank + hills);
}

void Terrain::Triangles(std::vector<Vector3>& out) const {
    // Cleared before the check, so an invalid terrain leaves the list empty and not with old
    // triangles.
    out.clear();
    if (!Valid()) return;
    const Vector3 at = transform().position();
    // Rounded up and then spread evenly, so the grid ends exactly at the edge: size 100 with cell
    // 6 gives 17 cells of about 5.88.
    const int nx = std::max(1, static_cast<int>(std::ceil(size.x / cell)));
    const int nz = std::max(1, static_cast<int>(std::ceil(size.y / cell)));
    const float sx = size.x / static_cast<float>(nx), sz = size.y / static_cast<float>(nz);
    const float x0 = at.x - size.x * 0.5f, z0 = at.z - size.y * 0.5f;
    // One more corner than cells each way. Neighbouring cells read the same corners, so no gaps
    // open between them.
    std::vector<Vector3> grid(static_cast<std::size_t>((nx + 1) * (nz + 1)));
    for (int j = 0; j <= nz; ++j)
        for (int i = 0; i <= nx; ++i) {
            const float x = x0 + static_cast<float>(i) * sx, z = z0 + static_cast<float>(j) * sz;
            grid[static_cast<std::size_t>(j * (nx + 1) + i)] = {x, at.y + HeightAt(x, z), z};
        }
    out.reserve(static_cast<std::size_t>(nx * nz * 6));
    for (int j = 0; j < nz; ++j)
        for (int i = 0; i < nx; ++i) {
            // Seen from above, a, b, c and d run round the cell: b is the next corner along z, d
            // the next along x, c the one opposite a.
            const Vector3& a = grid[static_cast<std::size_t>(j * (nx + 1) + i)];
            const Vector3& b = grid[static_cast<std::size_t>((j + 1) * (nx + 1) + i)];
            const Vector3& c = grid[static_cast<std::size_t>((j + 1) * (nx + 1) + i + 1)];
            const Vector3& d = grid[static_cast<std::size_t>(j * (nx + 1) + i + 1)];
            // Split along the diagonal that follows the slope better.
            if (std::fabs(a.y - c.y) <= std::fabs(b.y - d.y)) {
                // Both splits list their corners in the same turning direction; keep that, or some
                // faces would point down.
                out.insert(out.end(), {a, b, c, a, c, d});
            } else {
                out.insert(out.end(), {a, b, d, b, c, d});
            }
        }
}

// ---------------------------------------------------------------- field table

TRIFORM_DEFINE_TYPE(Terrain, t) {
    TRIFORM_FIELDS(t, Terrain, size, flat, cell, bank, bankWidth, hills, hillScale, seed, material,
                   hillColor);
    t.Help("size", "extents along x and z, centred on the object")
        .Help("flat", "the flat area where the game is played, centred on the object")
        .Help("cell", "metres between height samples")
        .Help("bank", "height of the bank along the rim of the flat area")
        .Help("bankWidth", "how far out the bank rises")
        .Help("hills", "the hills' greatest height, toward the outer edge")
        .Help("hillScale", "metres across a hill")
        .Help("seed", "shapes the hills")
        .Help("material", "the ground's colour and texture")
        .Help("hillColor", "what the slopes fade to as they rise");
}

}  // namespace engine
