/*
 * Fills the per-frame uniform block the shaders read, taking the scene's camera, sun, ambient and
 * fog settings plus the frame inputs, and computes the sun shadow cascades when they apply. The
 * block is zeroed first, so any field or cascade slot not set here reads as zero. The cascade
 * count is both written into the block and returned.
 */
#include "Renderer/frame_uniforms.h"

#include "Math/matrix4.h"
#include "Renderer/camera.h"
#include "Renderer/gpu_matrix.h"
#include "Renderer/scene.h"
#include "Renderer/shadow_cascades.h"

#include <cstring>

namespace Renderer {

namespace {

// Midday and dynamic are the only modes with a sun; every other mode gets zero sun intensity and
// no cascades.
bool lightingModeHasSun(uint32_t mode) {
    return mode == kLightingMidday || mode == kLightingDynamic;
}

} // namespace

uint32_t fillFrameUniforms(FrameUniforms& block, const Scene& scene, const FrameBlockInputs& inputs) {
    // Zeroing first leaves hasCamera at 0 when there is no camera, and leaves cascade slots past
    // the computed count empty.
    std::memset(&block, 0, sizeof(block));
    block.view = identityMatrix();
    block.viewProjection = identityMatrix();
    block.inverseViewProjection = identityMatrix();

    const Camera* camera = scene.camera;
    if (camera) {
        block.view = columnMajor(camera->view);
        block.viewProjection = columnMajor(camera->viewProjection);
        block.inverseViewProjection = columnMajor(camera->viewProjection.inverted());
        block.cameraPosition = {camera->position.x, camera->position.y, camera->position.z};
        block.hasCamera = 1.0f;
    }

    block.screenSize = {static_cast<float>(inputs.width), static_cast<float>(inputs.height)};
    block.lightCount = static_cast<float>(inputs.lightCount);
    block.lightingMode = static_cast<float>(scene.lightingMode);

    const Math::Vector3 sunDirection = Math::normalize(scene.sunDirection);
    block.sunDirection = {sunDirection.x, sunDirection.y, sunDirection.z};
    const bool sunMode = lightingModeHasSun(scene.lightingMode);
    block.sunIntensity = sunMode ? scene.sunIntensity : 0.0f;
    block.sunColour = {scene.sunColour.x, scene.sunColour.y, scene.sunColour.z};

    block.ambientColour = scene.ambientColour;
    block.shadeParams = scene.shadeParams;
    block.debugView = inputs.debugView;
    block.fogColour = {scene.fogColour.x, scene.fogColour.y, scene.fogColour.z};
    block.fogColourOne = 1.0f;
    block.fogNear = scene.fogNear;
    block.fogFar = scene.fogFar;
    // Fog is never on in midday mode, whatever fogEnabled says.
    block.fogOn = scene.fogEnabled && scene.lightingMode != kLightingMidday ? 1.0f : 0.0f;
    // Reciprocal of the shadow map size: 1/1024 ≈ 0.000977 here, and 1/2048 ≈ 0.000488 for the sun
    // below.
    block.lampTexelSize = 1.0f / static_cast<float>(kLampShadowResolution);
    block.sunTexelSize = 1.0f / static_cast<float>(kSunShadowResolution);

    uint32_t cascadeCount = 0;
    if (camera && sunMode && scene.sunShadows) {
        CascadeCamera cascadeCamera;
        cascadeCamera.position = camera->position;
        // Passes the column-major view already stored in the block, not the camera's own matrix.
        cascadeCamera.view = block.view;
        cascadeCamera.fovDegrees = camera->fovDegrees;
        cascadeCamera.aspect = camera->aspect;
        const ShadowCascades cascades =
            computeShadowCascades(cascadeCamera, camera->nearPlane, kCascadeSplits, kCascadeCount,
                                  sunDirection, kSunShadowResolution, kCascadeBackoff);
        cascadeCount = cascades.count;
        for (uint32_t i = 0; i < cascadeCount; ++i) {
            block.cascadeMatrices[i] = cascades.cascades[i].viewProjection;
            block.cascadeSplits[i] = cascades.cascades[i].split;
            block.cascadeTexelSizes[i] = cascades.cascades[i].texelSize;
        }
    }
    block.cascadeCount = static_cast<float>(cascadeCount);
    // Derived from the count, so shadows read as off whenever no cascade was computed, even if the
    // scene asked for them.
    block.sunShadows = cascadeCount > 0 ? 1.0f : 0.0f;
    return cascadeCount;
}

} // namespace Renderer
