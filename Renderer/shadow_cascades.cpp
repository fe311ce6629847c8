/*
 * Fits up to four orthographic shadow maps along the sun direction, one per slice of the camera's
 * view distance. For each slice the eight frustum corners are taken to world space and enclosed in
 * a sphere, and the map is sized to that sphere. Its centre is snapped to whole texels on the
 * light's side and up axes before the view-projection is built. Cascades past the count keep an
 * identity matrix.
 */
#include "Renderer/shadow_cascades.h"

#include "Math/matrix4.h"
#include "Renderer/gpu_matrix.h"

#include <algorithm>
#include <cmath>

namespace Renderer {

namespace {

const Math::Matrix4 kIdentity;

// The input's 16 floats are column-major; assigning and transposing gives the Matrix4 storage
// order.
Math::Matrix4 fromColumnMajor(const std::array<float, 16>& columns) {
    Math::Matrix4 m;
    m.m = columns;
    return m.transposed();
}

// Near-vertical directions use +z as up, since crossing a direction with an almost parallel +y
// would give a near-zero side axis.
Math::Vector3 upFor(const Math::Vector3& direction) {
    return std::fabs(direction.y) > 0.99f ? Math::Vector3{0, 0, 1} : Math::Vector3{0, 1, 0};
}

// Whole texels, unless the value is too large for a float to hold fractions.
float snapToTexel(float value, float texel) {
    // A zero, negative or NaN texel also returns the value unchanged.
    if (std::fabs(value) >= 8388608.0f || !(texel > 0.0f))
        return value;
    return std::floor(value / texel) * texel;
}

// Rows s, u and -f carry the eye's offsets as translation; the view looks down -z, so a point at
// distance k ahead maps to z = -k.
Math::Matrix4 lookAt(const Math::Vector3& eye, const Math::Vector3& target, const Math::Vector3& up) {
    Math::Vector3 f = Math::normalize(target - eye);
    Math::Vector3 s = Math::normalize(Math::cross(f, up));
    Math::Vector3 u = Math::cross(s, f);
    Math::Matrix4 view;
    view.m = {s.x,  s.y,  s.z,  -Math::dot(s, eye), u.x, u.y, u.z, -Math::dot(u, eye),
              -f.x, -f.y, -f.z, Math::dot(f, eye),  0,   0,   0,   1};
    return view;
}

} // namespace

ShadowCascades computeShadowCascades(const CascadeCamera& camera, float nearDistance, const float* splits,
                                     uint32_t count, const Math::Vector3& sunDirection, uint32_t resolution,
                                     float backoff) {
    ShadowCascades result;
    for (ShadowCascade& cascade : result.cascades)
        cascade.viewProjection = columnMajor(kIdentity);
    // At most four cascades. splits must hold at least count values, since slice i reads splits[i
    // - 1] and splits[i].
    result.count = std::min(count, 4u);
    if (result.count == 0)
        return result;

    const Math::Vector3 d = Math::normalize(sunDirection);
    const Math::Vector3 up = upFor(d);
    const Math::Vector3 s0 = Math::normalize(Math::cross(d, up));
    const Math::Vector3 u0 = Math::cross(s0, d);
    const Math::Matrix4 viewToWorld = fromColumnMajor(camera.view).inverted();
    // 0.017453292 converts degrees to radians; t is the tangent of half the vertical field of
    // view.
    const float t = std::tan(camera.fovDegrees * 0.017453292f / 2.0f);

    for (uint32_t i = 0; i < result.count; ++i) {
        const float sliceNear = i == 0 ? nearDistance : splits[i - 1];
        const float sliceFar = splits[i];

        std::array<Math::Vector3, 8> corners;
        size_t n = 0;
        // Corner order is near then far, bottom then top, left then right. At distance z the
        // view-space half height is z * t, and the half width is that times aspect.
        for (float z : {sliceNear, sliceFar})
            for (float sy : {-1.0f, 1.0f})
                for (float sx : {-1.0f, 1.0f})
                    corners[n++] = viewToWorld.transformPoint({sx * z * t * camera.aspect, sy * z * t, -z});
        Math::Vector3 centre;
        for (const Math::Vector3& corner : corners)
            centre += corner;
        centre = centre / 8.0f;
        float radius = 0.0f;
        for (const Math::Vector3& corner : corners)
            radius = std::max(radius, Math::length(corner - centre));

        // Rounded up to a sixteenth: a radius of 10.03 gives 161 / 16 = 10.0625. At resolution
        // 2048 one texel is then 2 * 10.0625 / 2048, about 0.0098.
        const float halfSize = std::ceil(radius * 16.0f) / 16.0f;
        const float texel = 2.0f * halfSize / static_cast<float>(resolution);

        // Only the side and up coordinates are snapped, so as the camera moves the map shifts by
        // whole texels and a fixed world point stays on the same texel. Depth along the sun is
        // left as is.
        const float x = snapToTexel(Math::dot(s0, centre), texel);
        const float y = snapToTexel(Math::dot(u0, centre), texel);
        const float z = Math::dot(-d, centre);
        const Math::Vector3 snapped = s0 * x + u0 * y + (-d) * z;
        // Backing the eye off by backoff plus the radius puts the whole sphere in front, at
        // distances from backoff to backoff + 2 * halfSize, which is far.
        const Math::Vector3 eye = snapped - d * (backoff + halfSize);

        const float far = backoff + 2.0f * halfSize;
        Math::Matrix4 projection;
        projection.m.fill(0.0f);
        projection.at(0, 0) = 1.0f / halfSize;
        projection.at(1, 1) = 1.0f / halfSize;
        // Orthographic: x and y are scaled by 1 / halfSize to -1..1, view depth maps linearly from
        // 0 at the eye to 1 at far, and w stays 1.
        projection.at(2, 2) = -1.0f / far;
        projection.at(3, 3) = 1.0f;

        ShadowCascade& cascade = result.cascades[i];
        // The look direction from eye to snapped is d and the up matches the one used for s0, so
        // the view's axes are s0 and u0, the ones the snapping used.
        cascade.viewProjection = columnMajor(projection * lookAt(eye, snapped, upFor(d)));
        cascade.split = sliceFar;
        cascade.texelSize = texel;
    }
    return result;
}

} // namespace Renderer
