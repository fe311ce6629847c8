// Set 0, binding 1: the frame's bone palettes; a draw's palette starts at draw.firstBone. Each palette
// entry is stored row by row (element row * 4 + column), as the characters write it.
layout(set = 0, binding = 1, std430, row_major) readonly buffer BoneBuffer {
    mat4 bones[];
};

mat4 skinMatrix(uvec4 indices, vec4 weights) {
    float total = weights.x + weights.y + weights.z + weights.w;
    if (total <= 0.0)
        return mat4(1.0);
    uint base = uint(draw.firstBone);
    return bones[base + indices.x] * weights.x + bones[base + indices.y] * weights.y +
           bones[base + indices.z] * weights.z + bones[base + indices.w] * weights.w;
}
