#version 450

// Test-only: copies a sampled image into a colour target that can be read back.
layout(set = 0, binding = 0) uniform sampler2D source;

layout(location = 0) in vec2 inTexCoord;
layout(location = 0) out vec4 outColour;

void main() {
    outColour = vec4(texture(source, inTexCoord).rgb, 1.0);
}
