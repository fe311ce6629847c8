#pragma once

#include "Math/matrix4.h"
#include "Renderer/frame_records.h"

namespace Renderer {

// The shaders' column-major layout of `matrix`.
inline GpuMatrix columnMajor(const Math::Matrix4& matrix) {
    return matrix.transposed().m;
}

inline GpuMatrix identityMatrix() {
    return Math::Matrix4::identity().m;
}

} // namespace Renderer
