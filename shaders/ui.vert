#version 450

// Screen quads: positions in screen units, 0 to 1 from the top left.
layout(location = 0) in vec2 inPosition;
layout(location = 1) in vec2 inTexCoord;
layout(location = 2) in vec4 inColour;

layout(location = 0) out vec2 outTexCoord;
layout(location = 1) out vec4 outColour;

void main() {
    outTexCoord = inTexCoord;
    outColour = inColour;
    gl_Position = vec4(inPosition * 2.0 - 1.0, 0.0, 1.0);
}
