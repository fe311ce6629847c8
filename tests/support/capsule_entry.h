#pragma once

#include "Math/vector3.h"

#include <cmath>

namespace TestSupport {

// Where a ray from `o` along `d` enters the capsule around segment a–b, in closed form (the infinite
// cylinder, then the end sphere on the near side), as a multiple of `d`; negative for a miss. The ray
// starts outside; `d` need not be of unit length. `Real` picks the precision: double for a test's
// oracle, float for a benchmark's reference at the engine's own precision.
template <class Real>
Real capsuleEntry(const Math::Vector3& a, const Math::Vector3& b, float radius, const Math::Vector3& o,
                  const Math::Vector3& d) {
    const Real bax = Real(b.x) - a.x, bay = Real(b.y) - a.y, baz = Real(b.z) - a.z;
    const Real oax = Real(o.x) - a.x, oay = Real(o.y) - a.y, oaz = Real(o.z) - a.z;
    const Real baba = bax * bax + bay * bay + baz * baz;
    const Real bard = bax * d.x + bay * d.y + baz * d.z;
    const Real baoa = bax * oax + bay * oay + baz * oaz;
    const Real rdoa = oax * d.x + oay * d.y + oaz * d.z;
    const Real oaoa = oax * oax + oay * oay + oaz * oaz;
    const Real dd = Real(d.x) * d.x + Real(d.y) * d.y + Real(d.z) * d.z;
    const Real r = radius;
    const Real along = baba * dd - bard * bard;
    const Real half = baba * rdoa - baoa * bard;
    const Real rest = baba * oaoa - baoa * baoa - r * r * baba;
    Real y = baoa; // axis coordinate that picks the end sphere
    if (along > Real(sizeof(Real) == sizeof(double) ? 1e-12 : 1e-9)) {
        const Real h = half * half - along * rest;
        if (h < 0)
            return -1;
        const Real t = (-half - std::sqrt(h)) / along;
        y = baoa + t * bard;
        if (y > 0 && y < baba)
            return t;
    }
    const Real cx = y <= 0 ? oax : Real(o.x) - b.x, cy = y <= 0 ? oay : Real(o.y) - b.y,
               cz = y <= 0 ? oaz : Real(o.z) - b.z;
    const Real bb = cx * d.x + cy * d.y + cz * d.z;
    const Real cc = cx * cx + cy * cy + cz * cz - r * r;
    const Real h = bb * bb - dd * cc;
    return h > 0 ? (-bb - std::sqrt(h)) / dd : -1;
}

} // namespace TestSupport
