#version 450
#extension GL_GOOGLE_include_directive : require

// Translucent casters multiply their colour, by their opacity, into a white tint layer.
#include "draw.glsl"

layout(set = 1, binding = 0) uniform sampler2D materialTexture;

layout(location = 0) in vec2 inTexCoord;
layout(location = 1) in vec4 inColour;

layout(location = 0) out vec4 outTint;

void main() {
    vec4 texel = tinted(texture(materialTexture, inTexCoord) * draw.colour);
    outTint = vec4(mix(vec3(1.0), texel.rgb, clamp(texel.a, 0.0, 1.0)), 1.0);
}
