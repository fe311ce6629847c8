// Lighting shared by the lighting and forward programs. The includer declares frame.glsl,
// lights.glsl and the four shadow samplers: sunShadowMap, lampShadowMap (depth comparison arrays),
// sunTintMap and lampTintMap.

vec3 sunShadow(vec3 worldPosition) {
    if (frame.sunShadows < 0.5)
        return vec3(1.0);
    float depth = -(frame.view * vec4(worldPosition, 1.0)).z;
    int count = int(frame.cascadeCount);
    for (int i = 0; i < count; ++i) {
        if (depth > frame.cascadeFar[i])
            continue;
        vec4 clip = frame.cascadeMatrix[i] * vec4(worldPosition, 1.0);
        vec3 ndc = clip.xyz / clip.w;
        vec2 uv = ndc.xy * 0.5 + 0.5;
        float lit = texture(sunShadowMap, vec4(uv, float(i), ndc.z));
        vec3 tint = texture(sunTintMap, vec3(uv, float(i))).rgb;
        return lit * tint;
    }
    return vec3(1.0);
}

vec3 lampShadow(LightRecord light, vec3 worldPosition) {
    if (light.shadowSlot < 0.0)
        return vec3(1.0);
    vec4 clip = light.shadowMatrix * vec4(worldPosition, 1.0);
    if (clip.w <= 0.0)
        return vec3(1.0);
    vec3 ndc = clip.xyz / clip.w;
    vec2 uv = ndc.xy * 0.5 + 0.5;
    float slot = light.shadowSlot;
    float staticLit = texture(lampShadowMap, vec4(uv, slot * 2.0, ndc.z));
    float dynamicLit = texture(lampShadowMap, vec4(uv, slot * 2.0 + 1.0, ndc.z));
    vec3 tint = texture(lampTintMap, vec3(uv, slot)).rgb;
    return min(staticLit, dynamicLit) * tint;
}

vec3 dynamicLights(vec3 worldPosition, vec3 normal) {
    vec3 sum = vec3(0.0);
    int count = int(frame.lightCount);
    for (int i = 0; i < count; ++i) {
        LightRecord light = lights[i];
        vec3 toLight = light.position - worldPosition;
        float distance = length(toLight);
        if (distance >= light.range)
            continue;
        vec3 l = toLight / max(distance, 0.0001);
        float falloff = 1.0 - distance / light.range;
        float cone = 1.0;
        if (light.cosOuter > -1.5) {
            float c = dot(-l, light.direction);
            cone = clamp((c - light.cosOuter) / max(light.cosInner - light.cosOuter, 0.0001), 0.0, 1.0);
        }
        float facing = max(dot(normal, l), 0.0);
        sum += light.colour * light.intensity * falloff * falloff * cone * facing * lampShadow(light, worldPosition);
    }
    return sum;
}

// The light falling on a surface: baked vertex light, sun, ambient and lamps by lighting mode.
vec3 surfaceLight(vec3 worldPosition, vec3 normal, vec3 baked) {
    int mode = int(frame.lightingMode);
    vec3 sun = frame.sunColour * frame.sunIntensity * max(dot(normal, -frame.sunDirection), 0.0);
    vec3 ambient = frame.ambientColour.rgb;
    if (mode == 1)
        return ambient + sun * sunShadow(worldPosition);
    if (mode == 2)
        return baked + dynamicLights(worldPosition, normal);
    if (mode == 3)
        return ambient + sun * sunShadow(worldPosition) + dynamicLights(worldPosition, normal);
    return baked;
}

vec3 applyFog(vec3 colour, vec3 worldPosition) {
    if (frame.fogEnabled < 0.5)
        return colour;
    float distance = length(worldPosition - frame.cameraPosition);
    float amount = clamp((distance - frame.fogNear) / max(frame.fogFar - frame.fogNear, 0.0001), 0.0, 1.0);
    return mix(colour, frame.fogColour.rgb, amount);
}
