#version 450

// A screen quad's texel tinted by its colour and raised to the screen brightness term, as the picture
// beneath it is.
layout(set = 0, binding = 0) uniform sampler2D quadTexture;
layout(push_constant) uniform UiBlock {
    float brightness;
} ui;

layout(location = 0) in vec2 inTexCoord;
layout(location = 1) in vec4 inColour;
layout(location = 0) out vec4 outColour;

void main() {
    vec4 texel = texture(quadTexture, inTexCoord) * inColour;
    outColour = vec4(pow(max(texel.rgb, vec3(0.0)), vec3(ui.brightness)), texel.a);
}
