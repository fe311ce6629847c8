// Set 0, binding 0: the per-frame block (624 bytes), a storage buffer so that branches on its values
// never make a driver specialise (and keep) a program per value.
layout(set = 0, binding = 0, std140) readonly buffer FrameBlock {
    mat4 view;
    mat4 viewProjection;
    mat4 inverseViewProjection;
    vec3 cameraPosition;
    float hasCamera;
    vec2 screenSize;
    float lightCount;
    float lightingMode; // 0 original, 1 midday, 2 mixed, 3 dynamic
    vec3 sunDirection;  // normalised, pointing from the sun
    float sunIntensity;
    vec3 sunColour;
    float sunShadows;
    vec4 ambientColour;
    mat4 cascadeMatrix[4];
    vec4 cascadeFar;
    vec4 cascadeTexel;
    float sunTexel;
    float cascadeCount;
    float reserved0;
    float reserved1;
    float lampTexel;
    float shadeParam0;
    float shadeParam1;
    float debugView; // 0 off, 1 albedo, 2 light, 3 normal, 4 baked, 5 product
    vec4 fogColour;
    float fogNear;
    float fogFar;
    float fogEnabled;
    float reserved2;
} frame;
