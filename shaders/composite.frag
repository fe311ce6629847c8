#version 450

// The lit image (or the overlay image) with the screen effects, the fades and the brightness, into
// the swapchain image.
layout(set = 0, binding = 0) uniform sampler2D litImage;
layout(set = 0, binding = 1) uniform sampler2D overlayImage;
layout(set = 0, binding = 2, std140) uniform CompositeBlock {
    vec3 fadeColour;
    float fadeAmount;
    vec3 secondColour;
    float secondAmount;
    float noiseAmount; // film grain, 0 = none
    float overlayActive;
    float vignette;    // darkening towards the corners, 0 = none
    float desaturate;  // 0 = full colour, 1 = grey
    float scanlines;   // darkening of every other pixel row, 0 = none
    float noiseSeed;   // changes the grain pattern from frame to frame
    float height;      // the target's height in pixels
    float brightness;
} composite;

layout(location = 0) in vec2 inTexCoord;
layout(location = 0) out vec4 outColour;

float grain(vec2 uv) {
    return fract(sin(dot(uv * composite.height + composite.noiseSeed, vec2(12.9898, 78.233))) * 43758.5453);
}

void main() {
    vec3 colour = composite.overlayActive > 0.5 ? texture(overlayImage, inTexCoord).rgb
                                                : texture(litImage, inTexCoord).rgb;

    float grey = dot(colour, vec3(0.299, 0.587, 0.114));
    colour = mix(colour, vec3(grey), clamp(composite.desaturate, 0.0, 1.0));
    if (composite.noiseAmount > 0.0)
        colour += (grain(inTexCoord) - 0.5) * composite.noiseAmount;
    if (composite.scanlines > 0.0 && mod(floor(inTexCoord.y * composite.height), 2.0) > 0.5)
        colour *= 1.0 - clamp(composite.scanlines, 0.0, 1.0);
    if (composite.vignette > 0.0) {
        vec2 centred = inTexCoord * 2.0 - 1.0;
        colour *= 1.0 - clamp(composite.vignette, 0.0, 1.0) * clamp(dot(centred, centred) * 0.5, 0.0, 1.0);
    }

    colour = mix(colour, composite.fadeColour, clamp(composite.fadeAmount, 0.0, 1.0));
    colour = mix(colour, composite.secondColour, clamp(composite.secondAmount, 0.0, 1.0));
    outColour = vec4(max(colour, vec3(0.0)) * composite.brightness, 1.0);
}
