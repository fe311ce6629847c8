#version 450

// The lit image (or the overlay image), faded and brightened, into the swapchain image.
layout(set = 0, binding = 0) uniform sampler2D litImage;
layout(set = 0, binding = 1) uniform sampler2D overlayImage;
layout(set = 0, binding = 2, std140) uniform CompositeBlock {
    vec3 fadeColour;
    float fadeAmount;
    vec3 secondColour;
    float secondAmount;
    float effect0;
    float overlayActive;
    float effect1;
    float effect2;
    float effect3;
    float effect4;
    float height;
    float brightness;
} composite;

layout(location = 0) in vec2 inTexCoord;
layout(location = 0) out vec4 outColour;

void main() {
    vec3 colour = composite.overlayActive > 0.5 ? texture(overlayImage, inTexCoord).rgb
                                                : texture(litImage, inTexCoord).rgb;
    colour = mix(colour, composite.fadeColour, clamp(composite.fadeAmount, 0.0, 1.0));
    colour = mix(colour, composite.secondColour, clamp(composite.secondAmount, 0.0, 1.0));
    outColour = vec4(colour * composite.brightness, 1.0);
}
