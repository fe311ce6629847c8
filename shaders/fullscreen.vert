#version 450

// One triangle covering the screen, built from the vertex index; texture coordinates 0 to 1.
layout(location = 0) out vec2 outTexCoord;

void main() {
    vec2 corner = vec2(float((gl_VertexIndex << 1) & 2), float(gl_VertexIndex & 2));
    outTexCoord = corner;
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
