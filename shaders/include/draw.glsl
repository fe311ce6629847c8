// The 128-byte per-draw push block.
layout(push_constant, std430) uniform DrawBlock {
    mat4 model;
    float reserved;
    float constant;
    float alphaFlag;
    float shadeMode;
    vec4 colour;
    vec4 tint;
    int firstBone;
    int passIndex; // cascade or light record of a shadow layer
    int pad0;
    int pad1;
} draw;

// The mesh tint multiplies the colour by its RGB, weighted by its alpha: the default zero tint
// leaves the surface as it is.
vec4 tinted(vec4 colour) {
    return vec4(colour.rgb * mix(vec3(1.0), draw.tint.rgb, draw.tint.a), colour.a);
}
