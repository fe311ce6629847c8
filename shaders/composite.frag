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
    float effectStrength; // how strongly the look of the effect pair shows, 0 = none
    float overlayActive;
    float flash;          // lightens the picture towards white, 0 = none
    float effectLook;     // the pair's first value: how grey the look is
    float effectShade;    // the pair's second value: how dark its corners are, and its grain
    float effectTime;     // seconds; moves the grain from frame to frame
    float height;      // the target's height in pixels
    float brightness;  // the screen term, above 0: the colour's exponent, so a smaller term is brighter
} composite;

layout(location = 0) in vec2 inTexCoord;
layout(location = 0) out vec4 outColour;

float grain(vec2 uv) {
    float seed = fract(composite.effectTime * 7.31) * 97.0;
    return fract(sin(dot(uv * composite.height + seed, vec2(12.9898, 78.233))) * 43758.5453);
}

// No branch reads the block: a driver may build (and keep) a new program for every value of a uniform
// a branch depends on. Every step runs, weighed by the block's values (0 leaves the colour as it is).
void main() {
    vec3 lit = texture(litImage, inTexCoord).rgb;
    vec3 overlay = texture(overlayImage, inTexCoord).rgb;
    vec3 colour = mix(lit, overlay, step(0.5, composite.overlayActive));

    // The screen effect: the pair sets a look (grey, dark corners, grain), the strength scales it.
    float strength = clamp(composite.effectStrength, 0.0, 1.0);
    float grey = dot(colour, vec3(0.299, 0.587, 0.114));
    colour = mix(colour, vec3(grey), clamp(composite.effectLook * strength, 0.0, 1.0));
    vec2 centred = inTexCoord * 2.0 - 1.0;
    float corners = clamp(dot(centred, centred) * 0.5, 0.0, 1.0);
    float shade = clamp(composite.effectShade * strength, 0.0, 1.0);
    colour *= 1.0 - shade * corners;
    colour += (grain(inTexCoord) - 0.5) * 0.25 * shade;
    colour = mix(colour, vec3(1.0), clamp(composite.flash, 0.0, 1.0));

    colour = mix(colour, composite.fadeColour, clamp(composite.fadeAmount, 0.0, 1.0));
    colour = mix(colour, composite.secondColour, clamp(composite.secondAmount, 0.0, 1.0));
    // As an exponent the term lifts the greys and keeps black and white where they are.
    outColour = vec4(pow(max(colour, vec3(0.0)), vec3(composite.brightness)), 1.0);
}
