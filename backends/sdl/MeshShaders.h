#pragma once
// GLSL of the lit mesh pass, the shadow pass and the sky, written to the common ground of GL 3.3 core and
// GLSL ES 3.00 (the version line and precision come first, added when compiling).

namespace backends::sdl::shaders {

// Positions, normals and tangents, skinned by up to four bones in the SKINNED build. A bone is three rows of its
// object-space matrix, so that 64 bones fit the uniform space even the smallest phone grants. Each feature a
// material or a pass may leave out is a build of its own, not a branch on a uniform: a software rasteriser runs
// both sides of every branch for every vertex and pixel.
inline const char* kMeshVs = R"(
invariant gl_Position;
uniform mat4 uViewProj;
uniform mat4 uModel;
uniform mat4 uNormalMat;
#ifdef SKINNED
uniform vec4 uBones[MAX_BONES * 3];
#endif
in vec3 aPos;
in vec3 aNormal;
in vec2 aUv;
in vec4 aTangent;
in vec4 aJoints;
in vec4 aWeights;
out vec3 vWorld;
out vec3 vNormal;
#ifdef NORMAL_MAP
out vec4 vTangent;
#endif
out vec2 vUv;
#ifdef SKINNED
mat4 Bone(float j) {
    int i = int(j + 0.5) * 3;
    return transpose(mat4(uBones[i], uBones[i + 1], uBones[i + 2], vec4(0.0, 0.0, 0.0, 1.0)));
}
#endif
void main() {
    vec4 p = vec4(aPos, 1.0);
    vec3 n = aNormal;
    vec3 t = aTangent.xyz;
#ifdef SKINNED
    mat4 m = Bone(aJoints.x) * aWeights.x + Bone(aJoints.y) * aWeights.y + Bone(aJoints.z) * aWeights.z +
             Bone(aJoints.w) * aWeights.w;
    p = m * p;
    n = mat3(m) * n;
    t = mat3(m) * t;
#endif
    vec4 w = uModel * p;
    vWorld = w.xyz;
    vNormal = mat3(uNormalMat) * n;
#ifdef NORMAL_MAP
    vTangent = vec4(mat3(uModel) * t, aTangent.w);
#endif
    vUv = aUv;
    gl_Position = uViewProj * w;
})";

// A metal-rough surface under the sun (with its shadow map: one tap in the SHADOW_SINGLE build, four filtered ones in
// SHADOW_FILTERED), up to eight point, spot and directional lights and a sky-and-ground ambient; lit in linear
// light and written out as sRGB. Colours come in linear already; the maps a build leaves out are not read.
inline const char* kMeshFs = R"(
uniform vec4 uBaseColor;
uniform sampler2D uBaseTex;
uniform sampler2D uNormalTex;
uniform sampler2D uMrTex;
uniform sampler2D uEmissionTex;
uniform highp sampler2DShadow uShadowTex;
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
uniform float uShadowTexel;
uniform int uLightCount;
uniform vec4 uLightPos[8];
uniform vec4 uLightColor[8];
uniform vec4 uLightDir[8];
in vec3 vWorld;
in vec3 vNormal;
#ifdef NORMAL_MAP
in vec4 vTangent;
#endif
in vec2 vUv;
out vec4 fragColor;

vec3 ToLinear(vec3 c) { return pow(max(c, vec3(0.0)), vec3(2.2)); }

// What the shading of a pixel shares between its lights, worked out once before them.
struct Surface {
    vec3 n, v;
    vec3 diffuse;  // the albedo that scatters (none of a metal's)
    vec3 F0;       // reflectance head-on
    float nv, a2, k, gv;
};

Surface MakeSurface(vec3 n, vec3 v, vec3 albedo, float metal, float rough) {
    Surface s;
    s.n = n;
    s.v = v;
    s.diffuse = albedo * (1.0 - metal);
    s.F0 = mix(vec3(0.04), albedo, metal);
    s.nv = max(dot(n, v), 1e-3);
    float a = rough * rough;
    s.a2 = a * a;
    s.k = (rough + 1.0) * (rough + 1.0) / 8.0;
    s.gv = s.nv / (s.nv * (1.0 - s.k) + s.k);
    return s;
}

// Distribution D = a2 / (pi d^2), geometry G = gv * nl / (nl (1 - k) + k), Fresnel F (Schlick); the specular
// term D G F / (4 nv nl) is taken times pi, so pi cancels and the scalars share one division.
vec3 Shade(Surface s, vec3 l) {
    float nl = max(dot(s.n, l), 0.0);
    vec3 h = normalize(l + s.v);
    float nh = max(dot(s.n, h), 0.0);
    float vh = max(dot(s.v, h), 0.0);
    float d = nh * nh * (s.a2 - 1.0) + 1.0;
    float spec = s.a2 * s.gv * nl / (d * d * (nl * (1.0 - s.k) + s.k) * (4.0 * s.nv * nl + 1e-4));
    float f1 = 1.0 - vh;
    float f2 = f1 * f1;
    vec3 F = s.F0 + (1.0 - s.F0) * (f2 * f2 * f1);
    // intensities are set so that a white surface facing a light of intensity 1 shows that light's colour;
    // a surface facing away gets nothing (nl is 0 there)
    return ((1.0 - F) * s.diffuse + F * spec) * nl;
}

// 0 at the range and past it
float Falloff(float dist, float range) {
    float x = dist / range;
    float window = clamp(1.0 - x * x * x * x, 0.0, 1.0);
    return window * window / (1.0 + 25.0 * x * x);
}

float Lit(vec3 world, vec3 n) {
#if defined(SHADOW_SINGLE) || defined(SHADOW_FILTERED)
    vec4 s = uShadowMat * vec4(world + n * uShadowTexel * 1.5, 1.0);
    vec3 p = s.xyz / s.w;
    float ref = p.z - 0.0015;
#ifdef SHADOW_FILTERED
    // four filtered taps two texels apart cover a 4 x 4 texel square, as wide as nine taps one texel apart
    vec2 o = vec2(uShadowTexel);
    float lit = (texture(uShadowTex, vec3(p.xy - o, ref)) + texture(uShadowTex, vec3(p.xy + vec2(o.x, -o.y), ref)) +
                 texture(uShadowTex, vec3(p.xy + vec2(-o.x, o.y), ref)) + texture(uShadowTex, vec3(p.xy + o, ref))) *
                0.25;
#else
    float lit = texture(uShadowTex, vec3(p.xy, ref));
#endif
    // outside the map's square or beyond its far side: lit
    bool inside = p.x > 0.0 && p.x < 1.0 && p.y > 0.0 && p.y < 1.0 && p.z < 1.0;
    return inside ? mix(1.0, lit, uShadowStrength) : 1.0;
#else
    return 1.0;
#endif
}

void main() {
#ifdef BASE_MAP
    vec4 base = texture(uBaseTex, vUv);
    base.rgb = ToLinear(base.rgb) * uBaseColor.rgb;
    base.a *= uBaseColor.a;
#else
    vec4 base = uBaseColor;
#endif
#ifdef CUTOUT
    if (base.a < uCutoff) discard;
#endif
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
#ifdef NORMAL_MAP
    vec3 t = normalize(vTangent.xyz - n * dot(n, vTangent.xyz));
    vec3 b = cross(n, t) * vTangent.w;
    vec3 m = texture(uNormalTex, vUv).xyz * 2.0 - 1.0;
    m.xy *= uNormalScale;
    n = normalize(t * m.x + b * m.y + n * m.z);
#endif
#ifdef MR_MAP
    vec4 mr = texture(uMrTex, vUv);
    float rough = clamp(uRoughness * mr.g, 0.04, 1.0);
    float metal = clamp(uMetallic * mr.b, 0.0, 1.0);
#else
    float rough = clamp(uRoughness, 0.04, 1.0);
    float metal = clamp(uMetallic, 0.0, 1.0);
#endif
    Surface surface = MakeSurface(n, normalize(uCamPos - vWorld), base.rgb, metal, rough);
    vec3 color = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5) * base.rgb * (1.0 - metal * 0.6);
    color += Shade(surface, -uSunDir) * uSunColor * Lit(vWorld, n);
    for (int i = 0; i < uLightCount; ++i) {
        // one shading a light, whatever its kind: a directional light (a negative range) shines everywhere along
        // its direction; a point or spot light from its place, fading out at its range
        vec3 d = uLightPos[i].xyz - vWorld;
        float dist = length(d);
        bool directional = uLightPos[i].w < 0.0;
        vec3 l = directional ? -uLightDir[i].xyz : d / max(dist, 1e-4);
        float att = directional ? 1.0 : Falloff(dist, uLightPos[i].w);
        // a spot: inside its cone (cosines of the outer and inner edges in uLightDir.w and uLightColor.w - 1)
        float c = dot(-l, uLightDir[i].xyz);
        float outer = uLightDir[i].w, inner = uLightColor[i].w - 1.0;
        float cone = inner - outer > 1e-5 ? clamp((c - outer) / (inner - outer), 0.0, 1.0) : step(outer, c);
        att *= uLightColor[i].w > 0.5 ? cone * cone : 1.0;
        color += Shade(surface, l) * uLightColor[i].rgb * att;
    }
    vec3 glow = uEmission;
#ifdef EMISSION_MAP
    glow *= ToLinear(texture(uEmissionTex, vUv).rgb);
#endif
    color += glow;
    fragColor = vec4(pow(clamp(color, 0.0, 1.0), vec3(1.0 / 2.2)), base.a);
})";

// The depth passes write depth only; cut-out surfaces still drop their holes.
inline const char* kDepthFs = R"(
uniform sampler2D uBaseTex;
uniform float uCutoff;
uniform vec4 uBaseColor;
in vec2 vUv;
out vec4 fragColor;
void main() {
#ifdef CUTOUT
#ifdef BASE_MAP
    if (texture(uBaseTex, vUv).a * uBaseColor.a < uCutoff) discard;
#else
    if (uBaseColor.a < uCutoff) discard;
#endif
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
