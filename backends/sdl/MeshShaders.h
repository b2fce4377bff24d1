#pragma once
// GLSL of the lit mesh pass, the shadow pass and the sky, written to the common ground of GL 3.3 core and
// GLSL ES 3.00 (the version line and precision come first, added when compiling).

namespace backends::sdl::shaders {

// Positions, normals and tangents, skinned by up to four bones when uSkinned is set. A bone is three rows of its
// object-space matrix, so that 64 bones fit the uniform space even the smallest phone grants.
inline const char* kMeshVs = R"(
invariant gl_Position;
uniform mat4 uViewProj;
uniform mat4 uModel;
uniform mat4 uNormalMat;
uniform int uSkinned;
uniform vec4 uBones[MAX_BONES * 3];
in vec3 aPos;
in vec3 aNormal;
in vec2 aUv;
in vec4 aTangent;
in vec4 aJoints;
in vec4 aWeights;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vTangent;
out vec2 vUv;
mat4 Bone(float j) {
    int i = int(j + 0.5) * 3;
    return transpose(mat4(uBones[i], uBones[i + 1], uBones[i + 2], vec4(0.0, 0.0, 0.0, 1.0)));
}
void main() {
    vec4 p = vec4(aPos, 1.0);
    vec3 n = aNormal;
    vec3 t = aTangent.xyz;
    if (uSkinned != 0) {
        mat4 m = Bone(aJoints.x) * aWeights.x + Bone(aJoints.y) * aWeights.y + Bone(aJoints.z) * aWeights.z +
                 Bone(aJoints.w) * aWeights.w;
        p = m * p;
        n = mat3(m) * n;
        t = mat3(m) * t;
    }
    vec4 w = uModel * p;
    vWorld = w.xyz;
    vNormal = mat3(uNormalMat) * n;
    vTangent = vec4(mat3(uModel) * t, aTangent.w);
    vUv = aUv;
    gl_Position = uViewProj * w;
})";

// A metal-rough surface under the sun (with its filtered shadow map), up to eight point and spot lights and a
// sky-and-ground ambient; lit in linear light and written out as sRGB.
inline const char* kMeshFs = R"(
uniform vec4 uBaseColor;
uniform sampler2D uBaseTex;
uniform sampler2D uNormalTex;
uniform sampler2D uMrTex;
uniform sampler2D uEmissionTex;
uniform highp sampler2DShadow uShadowTex;
uniform int uHasNormalTex;
uniform int uHasMrTex;
uniform int uHasEmissionTex;
uniform float uNormalScale;
uniform float uMetallic;
uniform float uRoughness;
uniform vec3 uEmission;
uniform float uCutoff;
uniform vec3 uCamPos;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform mat4 uShadowMat;
uniform float uShadowStrength;
uniform int uPcfRadius;
uniform float uShadowTexel;
uniform int uLightCount;
uniform vec4 uLightPos[8];
uniform vec4 uLightColor[8];
uniform vec4 uLightDir[8];
in vec3 vWorld;
in vec3 vNormal;
in vec4 vTangent;
in vec2 vUv;
out vec4 fragColor;

vec3 ToLinear(vec3 c) { return pow(max(c, vec3(0.0)), vec3(2.2)); }

vec3 Shade(vec3 n, vec3 v, vec3 l, vec3 albedo, float metal, float rough) {
    float nl = max(dot(n, l), 0.0);
    if (nl <= 0.0) return vec3(0.0);
    vec3 h = normalize(l + v);
    float nv = max(dot(n, v), 1e-3);
    float nh = max(dot(n, h), 0.0);
    float vh = max(dot(v, h), 0.0);
    float a = rough * rough;
    float a2 = a * a;
    float d = nh * nh * (a2 - 1.0) + 1.0;
    float D = a2 / (3.14159 * d * d);
    float k = (rough + 1.0) * (rough + 1.0) / 8.0;
    float G = nv / (nv * (1.0 - k) + k) * (nl / (nl * (1.0 - k) + k));
    vec3 F0 = mix(vec3(0.04), albedo, metal);
    vec3 F = F0 + (1.0 - F0) * pow(1.0 - vh, 5.0);
    vec3 spec = D * G * F / (4.0 * nv * nl + 1e-4);
    vec3 kd = (1.0 - F) * (1.0 - metal);
    // intensities are set so that a white surface facing a light of intensity 1 shows that light's colour
    return (kd * albedo + spec * 3.14159) * nl;
}

float Falloff(float dist, float range) {
    float x = dist / range;
    float window = clamp(1.0 - x * x * x * x, 0.0, 1.0);
    return window * window / (1.0 + 25.0 * x * x);
}

float Lit(vec3 world, vec3 n) {
    if (uShadowStrength <= 0.0) return 1.0;
    vec4 s = uShadowMat * vec4(world + n * uShadowTexel * 1.5, 1.0);
    vec3 p = s.xyz / s.w;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float ref = p.z - 0.0015;
    float lit;
    if (uPcfRadius > 0) {
        // four filtered taps two texels apart cover a 4 x 4 texel square, as wide as nine taps one texel apart
        vec2 o = vec2(uShadowTexel);
        lit = (texture(uShadowTex, vec3(p.xy - o, ref)) + texture(uShadowTex, vec3(p.xy + vec2(o.x, -o.y), ref)) +
               texture(uShadowTex, vec3(p.xy + vec2(-o.x, o.y), ref)) + texture(uShadowTex, vec3(p.xy + o, ref))) *
              0.25;
    } else {
        lit = texture(uShadowTex, vec3(p.xy, ref));
    }
    return mix(1.0, lit, uShadowStrength);
}

void main() {
    vec4 base = texture(uBaseTex, vUv);
    base.rgb = ToLinear(base.rgb) * ToLinear(uBaseColor.rgb);
    base.a *= uBaseColor.a;
#ifdef CUTOUT
    if (base.a < uCutoff) discard;
#endif
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    if (uHasNormalTex != 0) {
        vec3 t = normalize(vTangent.xyz - n * dot(n, vTangent.xyz));
        vec3 b = cross(n, t) * vTangent.w;
        vec3 m = texture(uNormalTex, vUv).xyz * 2.0 - 1.0;
        m.xy *= uNormalScale;
        n = normalize(t * m.x + b * m.y + n * m.z);
    }
    // maps a material leaves out are not read: a software rasteriser pays for every texture lookup
    vec4 mr = uHasMrTex != 0 ? texture(uMrTex, vUv) : vec4(1.0);
    float rough = clamp(uRoughness * mr.g, 0.04, 1.0);
    float metal = clamp(uMetallic * mr.b, 0.0, 1.0);
    vec3 v = normalize(uCamPos - vWorld);
    vec3 color = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5) * base.rgb * (1.0 - metal * 0.6);
    color += Shade(n, v, -uSunDir, base.rgb, metal, rough) * uSunColor * Lit(vWorld, n);
    for (int i = 0; i < uLightCount; ++i) {
        if (uLightPos[i].w < 0.0) {
            // a directional light: everywhere along its direction
            color += Shade(n, v, -uLightDir[i].xyz, base.rgb, metal, rough) * uLightColor[i].rgb;
            continue;
        }
        vec3 d = uLightPos[i].xyz - vWorld;
        float dist = length(d);
        if (dist >= uLightPos[i].w) continue;
        vec3 l = d / max(dist, 1e-4);
        float att = Falloff(dist, uLightPos[i].w);
        if (uLightColor[i].w > 0.5) {
            // a spot: inside its cone (cosines of the outer and inner edges in uLightDir.w and uLightColor.w - 1)
            float c = dot(-l, uLightDir[i].xyz);
            float outer = uLightDir[i].w, inner = uLightColor[i].w - 1.0;
            float cone = inner - outer > 1e-5 ? clamp((c - outer) / (inner - outer), 0.0, 1.0) : step(outer, c);
            att *= cone * cone;
        }
        color += Shade(n, v, l, base.rgb, metal, rough) * uLightColor[i].rgb * att;
    }
    vec3 glow = ToLinear(uEmission);
    if (uHasEmissionTex != 0) glow *= ToLinear(texture(uEmissionTex, vUv).rgb);
    color += glow;
    fragColor = vec4(pow(clamp(color, 0.0, 1.0), vec3(1.0 / 2.2)), base.a);
})";

// The shadow pass writes depth only; cut-out surfaces still drop their holes.
inline const char* kDepthFs = R"(
uniform sampler2D uBaseTex;
uniform float uCutoff;
uniform vec4 uBaseColor;
in vec2 vUv;
out vec4 fragColor;
void main() {
#ifdef CUTOUT
    if (texture(uBaseTex, vUv).a * uBaseColor.a < uCutoff) discard;
#endif
    fragColor = vec4(1.0);
})";

// A gradient from the horizon to the top of the sky, behind everything, from the view direction of each pixel.
inline const char* kSkyVs = R"(
in vec2 aPos;
out vec2 vNdc;
void main() {
    vNdc = aPos;
    gl_Position = vec4(aPos, 1.0, 1.0);
})";
inline const char* kSkyFs = R"(
uniform mat4 uInvViewProj;
uniform vec3 uCamPos;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
in vec2 vNdc;
out vec4 fragColor;
void main() {
    vec4 far = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - uCamPos);
    vec3 c = dir.y >= 0.0 ? mix(uHorizon, uTop, sqrt(dir.y)) : mix(uHorizon, uGround, sqrt(-dir.y));
    fragColor = vec4(c, 1.0);
})";

}  // namespace backends::sdl::shaders
