#version 450
#extension GL_GOOGLE_include_directive : require

// Opaque surfaces into the g-buffer: albedo, normal, baked vertex light and surface parameters.
#include "draw.glsl"

layout(set = 1, binding = 0) uniform sampler2D materialTexture;

layout(location = 0) in vec3 inWorldPosition;
layout(location = 1) in vec3 inNormal;
layout(location = 2) in vec2 inTexCoord;
layout(location = 3) in vec4 inColour;

layout(location = 0) out vec4 outAlbedo;
layout(location = 1) out vec4 outNormal;
layout(location = 2) out vec4 outBaked;
layout(location = 3) out vec4 outSurface;

void main() {
    vec4 albedo = tinted(texture(materialTexture, inTexCoord) * draw.colour);
    if (draw.alphaFlag > 0.5 && albedo.a < 0.5)
        discard;
    vec3 normal = normalize(gl_FrontFacing ? inNormal : -inNormal);
    outAlbedo = vec4(albedo.rgb, 1.0);
    outNormal = vec4(normal * 0.5 + 0.5, 0.0);
    outBaked = vec4(inColour.rgb, 1.0);
    outSurface = vec4(draw.shadeMode * 0.5, draw.alphaFlag, 0.0, 1.0);
}
