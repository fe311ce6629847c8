#pragma once

#include <array>
#include <cstddef>

// The per-frame records the shaders read through the frame set. Matrices are column-major
// (element [column * 4 + row]), the transpose of Math::Matrix4's storage.
namespace Renderer {

using GpuMatrix = std::array<float, 16>;

// The 624-byte per-frame block (binding 0 of the frame set).
struct FrameUniforms {
    GpuMatrix view;
    GpuMatrix viewProjection;
    GpuMatrix inverseViewProjection;
    std::array<float, 3> cameraPosition;
    float hasCamera;
    std::array<float, 2> screenSize;
    float lightCount;
    float lightingMode;
    std::array<float, 3> sunDirection;
    float sunIntensity;
    std::array<float, 3> sunColour;
    float sunShadows; // 1 when cascades were computed this frame
    std::array<float, 4> ambientColour;
    std::array<GpuMatrix, 4> cascadeMatrices;
    std::array<float, 4> cascadeSplits;
    std::array<float, 4> cascadeTexelSizes;
    float sunTexelSize;
    float cascadeCount;
    std::array<float, 2> reserved0;
    float lampTexelSize;
    std::array<float, 2> shadeParams;
    float debugView;
    std::array<float, 3> fogColour;
    float fogColourOne;
    float fogNear;
    float fogFar;
    float fogOn;
    float reserved1;
};
static_assert(sizeof(FrameUniforms) == 624);
static_assert(offsetof(FrameUniforms, cascadeMatrices) == 272);
static_assert(offsetof(FrameUniforms, lampTexelSize) == 576);
static_assert(offsetof(FrameUniforms, fogNear) == 608);

// One light of the frame's light list (binding 2 of the frame set), 128 bytes.
struct LightRecord {
    std::array<float, 3> position;
    float range;
    std::array<float, 3> colour;
    float intensity;
    std::array<float, 3> direction;
    float cosOuter; // -2 for point lights
    float cosInner;
    float shadowSlot; // -1 without a lamp shadow
    float mask;
    float reserved;
    GpuMatrix shadowMatrix;
};
static_assert(sizeof(LightRecord) == 128);
static_assert(offsetof(LightRecord, shadowMatrix) == 64);

} // namespace Renderer
