#pragma once
// An agent's heading as a turn about the vertical: radians, 0 facing +Z, growing toward +X.

#include "engine/core/math.h"

namespace engine {

// std::remainder(x, 2 pi): the angle within half a turn either way.
float WrapAngle(float x);

// The heading one step on from `yaw`, turned the short way round toward the flat unit
// direction `dir` by at most `most` radians. `ahead` is the flat unit direction `yaw` faces.
// The same number, to the bit, as clamping the arctangent's difference: a turn that is surely
// wider than `most` is known to end at `most` without it.
float TurnToward(float yaw, Vector3 ahead, Vector3 dir, float most);

}  // namespace engine
