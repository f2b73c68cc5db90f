#include "engine/render/gl/Shaders.h"

namespace engine::gl::shaders {

const char* const kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMatrix;
uniform mat4 uLightViewProj;
uniform vec4 uUvTransform;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec4 vShadow;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    vUv = aUv * uUvTransform.xy + uUvTransform.zw;
    vColor = aColor;
    vShadow = uLightViewProj * world;
    gl_Position = uViewProj * world;
}
)";

// Lambert diffuse with a Blinn highlight from one directional light, ambient light,
// emission, and shadows from a shadow map. The variant is fixed when the program is built:
//   UNLIT        colour and emission only
//   TEXTURED     the colour is multiplied by uTexture
//   SHADOW_TAPS  0 no shadow map, 1 one tap (hard edge), 9 a 3x3 filter (soft edge)
//   FAST_SPECULAR  the highlight's power curve by Schlick's rational stand-in, a division
//                instead of the logarithm and exponential a software rasteriser evaluates
//                by polynomials for every pixel
// Variants instead of uniform switches: a software rasteriser runs both sides of a branch
// for every pixel, so a switched-off texture or shadow filter would still cost its taps.
const char* const kLitFragment = R"(
precision highp float;
precision highp sampler2DShadow;
#ifndef SHADOW_TAPS
#define SHADOW_TAPS 0
#endif
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec4 vShadow;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform sampler2D uTexture;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPos;
uniform float uGloss;
uniform float uShadowStrength;
uniform vec2 uShadowTexel;
uniform sampler2DShadow uShadowMap;
out vec4 fragColor;

#if SHADOW_TAPS > 0
float Visibility(float ndl) {
    vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float bias = 0.0008 + 0.0025 * (1.0 - ndl);
#if SHADOW_TAPS == 1
    float seen = texture(uShadowMap, vec3(p.xy, p.z - bias));
#else
    float sum = 0.0;
    for (int y = -1; y <= 1; ++y) {
        for (int x = -1; x <= 1; ++x) {
            vec2 at = p.xy + vec2(float(x), float(y)) * uShadowTexel * 1.5;
            sum += texture(uShadowMap, vec3(at, p.z - bias));
        }
    }
    float seen = sum / 9.0;
#endif
    return mix(1.0 - uShadowStrength, 1.0, seen);
}
#endif

void main() {
    vec4 base = uColor * vColor;
#ifdef TEXTURED
    base *= texture(uTexture, vUv);
#endif
#ifdef UNLIT
    fragColor = vec4(base.rgb + uEmission, base.a);
#else
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 l = -uLightDir;
    float ndl = max(dot(n, l), 0.0);
#if SHADOW_TAPS > 0
    // Faces turned from the light are unlit whatever the shadow map says.
    float lit = ndl > 0.0 ? ndl * Visibility(ndl) : 0.0;
#else
    float lit = ndl;
#endif
    vec3 v = normalize(uCameraPos - vWorld);
    vec3 h = normalize(l + v);
    float e = mix(8.0, 96.0, uGloss);
    float nh = max(dot(n, h), 0.0);
#ifdef FAST_SPECULAR
    float curve = nh / (e - e * nh + nh);
#else
    float curve = pow(nh, e);
#endif
    float spec = uGloss * curve * step(0.0001, lit);
    vec3 rgb = base.rgb * (uAmbient + uLightColor * lit) + uLightColor * spec * lit + uEmission;
    fragColor = vec4(rgb, base.a);
#endif
}
)";

// Depth only, placed exactly as kLitVertex places it (same inputs, same expressions), so the
// lit pass that follows finds equal depths where it draws the nearest surface.
const char* const kPrepassVertex = R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uViewProj;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    gl_Position = uViewProj * world;
}
)";

// Instanced: each caster's model-view-projection matrix comes per instance.
const char* const kDepthVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 4) in mat4 aMvp;
void main() { gl_Position = aMvp * vec4(aPosition, 1.0); }
)";

const char* const kDepthFragment = R"(
precision mediump float;
void main() {}
)";

// Billboards arrive expanded on the CPU; the corner coordinate (-1..1) shapes a soft dot.
const char* const kParticleVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec2 aCorner;
layout(location = 3) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vCorner;
out vec4 vColor;
void main() {
    vCorner = aCorner;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

const char* const kParticleFragment = R"(
precision mediump float;
in vec2 vCorner;
in vec4 vColor;
out vec4 fragColor;
void main() {
    float d = length(vCorner);
    float a = vColor.a * (1.0 - smoothstep(0.35, 1.0, d));
    if (a <= 0.003) discard;
    fragColor = vec4(vColor.rgb, a);
}
)";

// UI triangles in world space (pixels for screen overlays); straight-alpha RGBA textures.
const char* const kUiVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uProjection * vec4(aPosition, 1.0);
}
)";

const char* const kUiFragment = R"(
precision mediump float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    vec4 c = texture(uTexture, vUv) * vColor;
    if (c.a <= 0.002) discard;
    fragColor = c;
}
)";

} // namespace engine::gl::shaders
