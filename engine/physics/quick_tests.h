#pragma once
// Quick looks at a pair of shapes before Bullet is asked. All a trigger pair is asked is
// whether the two touch, and for the simple shapes most of them are (spheres, capsules, boxes,
// each maybe off-centre in a one-child compound) a few lines of arithmetic tell that at once
// whenever the answer is plain: apart by more than kApart, or overlapping by more than kDeep
// (both in quick_tests.cpp). Bullet's boxes are rounded by their margin (under 0.04 at the edges)
// and its spheres and capsules are exact, so in both plain cases it would answer the same; in
// between, and for every other shape, Bullet is asked as before. The capsule queries use the same
// pieces to pass over boxes out of their reach. Private to the physics world's sources.

#include <btBulletDynamicsCommon.h>

namespace engine::detail::quick {

// For queries that keep only contacts with a negative distance, or hits along a sweep: a box
// whose exact surface is clear by more than float noise cannot give one.
constexpr btScalar kReachSlack = 0.001f;

// A sphere or capsule as a segment and a radius, or a box as its half extents; in world space.
struct Piece {
    bool box = false;
    btTransform at;
    btVector3 a, b;  // segment ends (the same point for a sphere)
    btScalar radius = 0;
    btVector3 half;  // box
};

// The object's shape as a piece; false for any other shape (hulls, compounds of several
// children, scaled shapes).
bool Describe(const btCollisionObject& o, Piece& p);

// Whether a capsule (segment ends `points`, in world space, and `radius`) anywhere in the box
// those points span may come within kReachSlack of the box `p`, by the gap between the box and
// the span of the points in the box's own axes.
bool InReach(const Piece& p, const btVector3* points, int count, btScalar radius);

// Where an upright capsule going straight down first meets the box `p`, when the box stands
// upright (turned about the vertical at most) and the capsule's lowest point comes down on the
// inside of its top face, clear of the rounded rim: then that face is all it can meet first,
// and the meeting is at the face's height. False when that is not so plain.
bool FlatTop(const Piece& p, const btVector3& centre, btScalar radius, btScalar* top);

// Gives the lists the tests keep between steps their room (on the thread that steps).
void KeepRoom();

// The world's pair test (Bullet's near callback): a pair of two bodies at rest keeps its last
// result, a trigger pair with a plain answer is settled here, and Bullet tests the rest.
void TestMovedPairs(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                    const btDispatcherInfo& info);

}  // namespace engine::detail::quick
