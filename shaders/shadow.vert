#version 450
#extension GL_GOOGLE_include_directive : require

// Shadow casters into a sun cascade, or with LAMP into a lamp's layer; SKINNED for skinned casters.
// draw.passIndex picks the cascade or the light record.
#include "frame.glsl"
#include "draw.glsl"
#ifdef LAMP
#include "lights.glsl"
#endif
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

layout(location = 0) out vec2 outTexCoord;
layout(location = 1) out vec4 outColour;

void main() {
    mat4 model = draw.model;
#ifdef SKINNED
    model = model * skinMatrix(inBones, inWeights);
#endif
#ifdef LAMP
    mat4 shadowMatrix = lights[draw.passIndex].shadowMatrix;
#else
    mat4 shadowMatrix = frame.cascadeMatrix[draw.passIndex];
#endif
    outTexCoord = inTexCoord;
    outColour = inColour;
    gl_Position = shadowMatrix * model * vec4(inPosition, 1.0);
}
