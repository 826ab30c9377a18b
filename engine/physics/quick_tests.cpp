#include "engine/physics/quick_tests.h"

#include "engine/physics/physics_world_detail.h"

namespace engine::detail::quick {

namespace {

constexpr btScalar kApart = 0.01f;
constexpr btScalar kDeep = 0.1f;

btScalar SegmentDistance(const btVector3& p1, const btVector3& q1, const btVector3& p2,
                         const btVector3& q2) {
    const btVector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    const btScalar a = d1.dot(d1), e = d2.dot(d2), f = d2.dot(r);
    btScalar s = 0, t = 0;
    if (a <= SIMD_EPSILON && e <= SIMD_EPSILON) return r.length();
    if (a <= SIMD_EPSILON) {
        t = btClamped(f / e, btScalar(0), btScalar(1));
    } else {
        const btScalar c = d1.dot(r);
        if (e <= SIMD_EPSILON) {
            s = btClamped(-c / a, btScalar(0), btScalar(1));
        } else {
            const btScalar b = d1.dot(d2), denom = a * e - b * b;
            s = denom > SIMD_EPSILON ? btClamped((b * f - c * e) / denom, btScalar(0), btScalar(1))
                                     : btScalar(0);
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                s = btClamped(-c / a, btScalar(0), btScalar(1));
            } else if (t > 1) {
                t = 1;
                s = btClamped((b - c) / a, btScalar(0), btScalar(1));
            }
        }
    }
    return ((p1 + d1 * s) - (p2 + d2 * t)).length();
}

// Signed distance of a point (in the box's space) from a box: negative inside.
btScalar BoxDistance(const btVector3& p, const btVector3& half) {
    btVector3 out(0, 0, 0);
    btScalar inside = BT_LARGE_FLOAT;
    for (int i = 0; i < 3; ++i) {
        const btScalar d = btFabs(p[i]) - half[i];
        if (d > 0) out[i] = d;
        inside = btMin(inside, -d);
    }
    return out.isZero() ? -inside : out.length();
}

// How far the box `box` is from the box that world points span in the box's own axes: 0 when
// they overlap. No segment or capsule core among those points comes nearer.
btScalar SpanGap(const Piece& box, const btVector3* points, int count) {
    btVector3 lo = box.at.invXform(points[0]), hi = lo;
    for (int i = 1; i < count; ++i) {
        const btVector3 local = box.at.invXform(points[i]);
        lo.setMin(local);
        hi.setMax(local);
    }
    btVector3 gap(0, 0, 0);
    for (int i = 0; i < 3; ++i) {
        if (lo[i] > box.half[i]) gap[i] = lo[i] - box.half[i];
        if (hi[i] < -box.half[i]) gap[i] = -box.half[i] - hi[i];
    }
    return gap.length();
}

enum class Answer { Ask, Apart, Touching };

Answer Classify(const Piece& x, const Piece& y) {
    if (!x.box && !y.box) {
        const btScalar gap = SegmentDistance(x.a, x.b, y.a, y.b) - x.radius - y.radius;
        return gap > kApart ? Answer::Apart : gap < -kDeep ? Answer::Touching : Answer::Ask;
    }
    if (x.box && y.box) {
        // Apart: a face of either box separates them. Touching: a centre deep inside the other.
        const btMatrix3x3 rot = x.at.getBasis().transpose() * y.at.getBasis();
        const btVector3 centre = x.at.invXform(y.at.getOrigin());
        for (int i = 0; i < 3; ++i) {
            const btScalar reach = x.half[i] + btFabs(rot[i][0]) * y.half[0] +
                                   btFabs(rot[i][1]) * y.half[1] + btFabs(rot[i][2]) * y.half[2];
            if (btFabs(centre[i]) - reach > kApart) return Answer::Apart;
        }
        const btVector3 back = y.at.invXform(x.at.getOrigin());
        for (int j = 0; j < 3; ++j) {
            const btScalar reach = y.half[j] + btFabs(rot[0][j]) * x.half[0] +
                                   btFabs(rot[1][j]) * x.half[1] + btFabs(rot[2][j]) * x.half[2];
            if (btFabs(back[j]) - reach > kApart) return Answer::Apart;
        }
        if (BoxDistance(centre, x.half) < -kDeep || BoxDistance(back, y.half) < -kDeep)
            return Answer::Touching;
        return Answer::Ask;
    }
    const Piece& box = x.box ? x : y;
    const Piece& round = x.box ? y : x;
    // Apart: even the segment's bounding box keeps clear of the box by more than the radius.
    const btVector3 ends[2] = {round.a, round.b};
    if (SpanGap(box, ends, 2) - round.radius > kApart) return Answer::Apart;
    // Touching: an end or the middle of the segment lies deep enough in.
    const btVector3 a = box.at.invXform(round.a), b = box.at.invXform(round.b);
    const btScalar nearest = btMin(btMin(BoxDistance(a, box.half), BoxDistance(b, box.half)),
                                   BoxDistance((a + b) * btScalar(0.5), box.half));
    return nearest - round.radius < -kDeep ? Answer::Touching : Answer::Ask;
}

// Whether the pair's contact points say it touches, as the trigger overlaps read them. False
// where the algorithm does not hand its points out (two compounds): Bullet is asked then.
// Kept between calls: the pair test runs for many pairs every step.
btManifoldArray& KeptManifolds() {
    thread_local btManifoldArray manifolds;
    return manifolds;
}

bool Touching(const btBroadphasePair& pair) {
    if (!pair.m_algorithm) return false;
    btManifoldArray& manifolds = KeptManifolds();
    manifolds.resize(0);
    pair.m_algorithm->getAllContactManifolds(manifolds);
    for (int i = 0; i < manifolds.size(); ++i)
        for (int j = 0; j < manifolds[i]->getNumContacts(); ++j)
            if (manifolds[i]->getContactPoint(j).getDistance() <= 0) return true;
    return false;
}

// Drops the pair's algorithm and with it its contact points, as Bullet does when a pair ends;
// the next test that needs one makes a fresh one.
void Forget(btBroadphasePair& pair, btCollisionDispatcher& dispatcher) {
    if (!pair.m_algorithm) return;
    pair.m_algorithm->~btCollisionAlgorithm();
    dispatcher.freeCollisionAlgorithm(pair.m_algorithm);
    pair.m_algorithm = nullptr;
}

}  // namespace

bool Describe(const btCollisionObject& o, Piece& p) {
    const btCollisionShape* shape = o.getCollisionShape();
    p.at = o.getWorldTransform();
    if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
        const auto* c = static_cast<const btCompoundShape*>(shape);
        if (c->getNumChildShapes() != 1) return false;
        p.at = p.at * c->getChildTransform(0);
        shape = c->getChildShape(0);
    }
    if (shape->getLocalScaling() != btVector3(1, 1, 1)) return false;
    switch (shape->getShapeType()) {
        case SPHERE_SHAPE_PROXYTYPE:
            p.radius = static_cast<const btSphereShape*>(shape)->getRadius();
            p.a = p.b = p.at.getOrigin();
            return true;
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto* c = static_cast<const btCapsuleShape*>(shape);
            btVector3 axis(0, 0, 0);
            axis[c->getUpAxis()] = c->getHalfHeight();
            p.radius = c->getRadius();
            p.a = p.at(axis);
            p.b = p.at(-axis);
            return true;
        }
        case BOX_SHAPE_PROXYTYPE:
            p.box = true;
            p.half = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
            return true;
        default:
            return false;
    }
}

bool InReach(const Piece& p, const btVector3* points, int count, btScalar radius) {
    return SpanGap(p, points, count) - radius <= kReachSlack;
}

bool FlatTop(const Piece& p, const btVector3& centre, btScalar radius, btScalar* top) {
    const btMatrix3x3& basis = p.at.getBasis();
    if (btFabs(basis[1][1] - 1) > btScalar(1e-6)) return false;  // its own up is not up
    const btVector3 local = p.at.invXform(centre);
    constexpr btScalar kRim = 0.05f;  // Bullet rounds box edges by its margin (0.04)
    if (btFabs(local.x()) + radius > p.half.x() - kRim ||
        btFabs(local.z()) + radius > p.half.z() - kRim)
        return false;
    *top = p.at.getOrigin().y() + p.half.y();
    return true;
}

void TestMovedPairs(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                    const btDispatcherInfo& info) {
    const auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (AtRest(*o0) && AtRest(*o1)) return;
    if (!o0->hasContactResponse() || !o1->hasContactResponse()) {
        Piece x, y;
        if (Describe(*o0, x) && Describe(*o1, y)) {
            switch (Classify(x, y)) {
                case Answer::Apart:
                    Forget(pair, dispatcher);
                    return;
                case Answer::Touching:
                    // Already touching by its contact points: they still say so.
                    if (Touching(pair)) return;
                    break;
                case Answer::Ask:
                    break;
            }
        }
    }
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

void KeepRoom() {
    KeptManifolds().reserve(16);
}

}  // namespace engine::detail::quick
