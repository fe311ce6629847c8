#version 450
#extension GL_GOOGLE_include_directive : require

// Mesh vertices into the g-buffer and forward passes (static, or skinned with SKINNED).
#include "frame.glsl"
#include "draw.glsl"
#ifdef SKINNED
#include "skin.glsl"
#endif

layout(location = 0) in vec3 inPosition;
layout(location = 1) in vec3 inNormal;
layout(location = 2) in vec2 inTexCoord;
layout(location = 3) in vec4 inColour;
#ifdef SKINNED
layout(location = 4) in uvec4 inBones;
layout(location = 5) in vec4 inWeights;
#endif

layout(location = 0) out vec3 outWorldPosition;
layout(location = 1) out vec3 outNormal;
layout(location = 2) out vec2 outTexCoord;
layout(location = 3) out vec4 outColour;

void main() {
    mat4 model = draw.model;
#ifdef SKINNED
    model = model * skinMatrix(inBones, inWeights);
#endif
    vec4 world = model * vec4(inPosition, 1.0);
    outWorldPosition = world.xyz;
    outNormal = normalize(mat3(model) * inNormal);
    outTexCoord = inTexCoord;
    outColour = inColour;
    gl_Position = frame.viewProjection * world;
}
