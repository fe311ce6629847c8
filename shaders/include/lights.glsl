// Set 0, binding 2: the frame's lights, 128 bytes each.
struct LightRecord {
    vec3 position;
    float range;
    vec3 colour;
    float intensity;
    vec3 direction;
    float cosOuter; // -2 for point lights
    float cosInner;
    float shadowSlot; // -1 without a lamp shadow
    float mask;
    float reserved;
    mat4 shadowMatrix;
};

layout(set = 0, binding = 2, std430) readonly buffer LightBuffer {
    LightRecord lights[];
};
