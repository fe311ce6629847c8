#version 450
#extension GL_GOOGLE_include_directive : require

// Test-only: skins probe points with the skinning code of the vertex programs, so a test can read
// back where the bone palette sends them.
layout(local_size_x = 1) in;

#include "draw.glsl"
#include "skin.glsl"

struct Probe {
    vec4 position;
    uvec4 bones;
    vec4 weights;
    vec4 skinned;
};

layout(set = 0, binding = 2, std430) buffer Probes {
    Probe probes[];
};

void main() {
    uint i = gl_GlobalInvocationID.x;
    probes[i].skinned = skinMatrix(probes[i].bones, probes[i].weights) * vec4(probes[i].position.xyz, 1.0);
}
