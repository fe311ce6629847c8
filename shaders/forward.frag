#version 450
#extension GL_GOOGLE_include_directive : require

// Translucent surfaces, lit in place and blended onto the lit image.
#include "frame.glsl"
#include "draw.glsl"
#include "lights.glsl"

layout(set = 1, binding = 0) uniform sampler2D materialTexture;
layout(set = 2, binding = 0) uniform sampler2DArrayShadow sunShadowMap;
layout(set = 2, binding = 1) uniform sampler2DArrayShadow lampShadowMap;
layout(set = 2, binding = 2) uniform sampler2DArray sunTintMap;
layout(set = 2, binding = 3) uniform sampler2DArray lampTintMap;

#include "lighting.glsl"

layout(location = 0) in vec3 inWorldPosition;
layout(location = 1) in vec3 inNormal;
layout(location = 2) in vec2 inTexCoord;
layout(location = 3) in vec4 inColour;

layout(location = 0) out vec4 outColour;

void main() {
    vec4 albedo = tinted(texture(materialTexture, inTexCoord) * draw.colour);
    vec3 normal = normalize(gl_FrontFacing ? inNormal : -inNormal);
    // Thin translucent surfaces pass light through from behind, so they never fall below a share
    // (the push block's constant) of the ambient light.
    vec3 light = max(surfaceLight(inWorldPosition, normal, inColour.rgb), frame.ambientColour.rgb * draw.constant);
    outColour = vec4(applyFog(albedo.rgb * light, inWorldPosition), albedo.a * inColour.a);
}
