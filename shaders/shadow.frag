#version 450
#extension GL_GOOGLE_include_directive : require

// Depth-only shadow casters: alpha-tested texels leave holes.
#include "draw.glsl"

layout(set = 1, binding = 0) uniform sampler2D materialTexture;

layout(location = 0) in vec2 inTexCoord;
layout(location = 1) in vec4 inColour;

void main() {
    float alpha = texture(materialTexture, inTexCoord).a * draw.colour.a;
    if (draw.alphaFlag > 0.5 && alpha < 0.5)
        discard;
}
