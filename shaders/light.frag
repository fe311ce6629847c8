#version 450
#extension GL_GOOGLE_include_directive : require

// The deferred lighting of every pixel of the g-buffer into the lit image.
#include "frame.glsl"
#include "lights.glsl"

layout(set = 1, binding = 0) uniform sampler2D albedoTarget;
layout(set = 1, binding = 1) uniform sampler2D normalTarget;
layout(set = 1, binding = 2) uniform sampler2D bakedTarget;
layout(set = 1, binding = 3) uniform sampler2D surfaceTarget;
layout(set = 1, binding = 4) uniform sampler2D depthTarget;
layout(set = 1, binding = 5) uniform sampler2DArrayShadow sunShadowMap;
layout(set = 1, binding = 6) uniform sampler2DArrayShadow lampShadowMap;
layout(set = 1, binding = 7) uniform sampler2DArray sunTintMap;
layout(set = 1, binding = 8) uniform sampler2DArray lampTintMap;

#include "lighting.glsl"

layout(location = 0) in vec2 inTexCoord;
layout(location = 0) out vec4 outColour;

void main() {
    float depth = texture(depthTarget, inTexCoord).r;
    if (depth >= 1.0) {
        outColour = vec4(0.0, 0.0, 0.0, 1.0);
        return;
    }
    vec4 world = frame.inverseViewProjection * vec4(inTexCoord * 2.0 - 1.0, depth, 1.0);
    vec3 worldPosition = world.xyz / world.w;
    vec3 albedo = texture(albedoTarget, inTexCoord).rgb;
    vec3 normal = normalize(texture(normalTarget, inTexCoord).xyz * 2.0 - 1.0);
    vec3 baked = texture(bakedTarget, inTexCoord).rgb;
    vec3 light = surfaceLight(worldPosition, normal, baked);

    int view = int(frame.debugView);
    vec3 colour = albedo * light;
    if (view == 1)
        colour = albedo;
    else if (view == 2)
        colour = light;
    else if (view == 3)
        colour = normal * 0.5 + 0.5;
    else if (view == 4)
        colour = baked;
    else if (view != 5)
        colour = applyFog(colour, worldPosition);
    outColour = vec4(colour, 1.0);
}
