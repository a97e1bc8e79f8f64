// GlShaders: the renderer's GLSL sources. They keep to what GLSL ES 3.0 and GLSL 3.30 core share,
// so the same bodies compile under either header ("#version 300 es" or "#version 330 core").
#pragma once

namespace platform::gl {

// Meshes: lambert diffuse from one directional light plus ambient (or unlit, or a vertical
// gradient), emission, optional texture and distance fog.
inline constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
// One copy of the mesh each: its placement and what its material gives it alone.
layout(location = 3) in mat4 aModel;
layout(location = 7) in mat3 aNormalMatrix;
layout(location = 10) in vec4 aColor;
layout(location = 11) in vec3 aEmission;
uniform mat4 uViewProj;
out vec3 vNormal;
out vec3 vWorld;
out vec2 vUV;
flat out vec4 vColor;
flat out vec3 vEmission;
void main() {
    vec4 world = aModel * vec4(aPos, 1.0);
    vWorld = world.xyz;
    vNormal = aNormalMatrix * aNormal;
    vUV = aUV;
    vColor = aColor;
    vEmission = aEmission;
    gl_Position = uViewProj * world;
}
)";

inline constexpr const char* kMeshFragment = R"(
in vec3 vNormal;
in vec3 vWorld;
in vec2 vUV;
flat in vec4 vColor;
flat in vec3 vEmission;
uniform int uShader; // 0 lit, 1 unlit, 2 gradient
uniform vec4 uColorTop;
uniform vec4 uColorBottom;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPos;
uniform int uFog;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
uniform int uHasTexture;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    vec4 base = vColor;
    if (uShader == 2)
        base = mix(uColorBottom, uColorTop, clamp(vUV.y, 0.0, 1.0));
    if (uHasTexture == 1)
        base *= texture(uTexture, vec2(vUV.x, 1.0 - vUV.y));
    vec3 rgb = base.rgb;
    if (uShader == 0) {
        vec3 n = normalize(vNormal);
        // Faces are lit from whichever side the camera sees.
        if (dot(n, uCameraPos - vWorld) < 0.0)
            n = -n;
        float diffuse = max(dot(n, -uLightDir), 0.0);
        rgb = rgb * (uAmbient + uLightColor * diffuse) + vEmission;
    }
    if (uFog == 1) {
        float d = length(vWorld - uCameraPos);
        float f = clamp((d - uFogRange.x) / (uFogRange.y - uFogRange.x), 0.0, 1.0);
        rgb = mix(rgb, uFogColor, f);
    }
    fragColor = vec4(rgb, base.a);
}
)";

// The sky: one triangle over the whole screen, bottom colour at the bottom edge, top at the top.
inline constexpr const char* kSkyVertex = R"(
out float vHeight;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vHeight = p.y * 0.5 + 0.5;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

inline constexpr const char* kSkyFragment = R"(
in float vHeight;
uniform vec4 uTop;
uniform vec4 uBottom;
out vec4 fragColor;
void main() {
    fragColor = vec4(mix(uBottom.rgb, uTop.rgb, clamp(vHeight, 0.0, 1.0)), 1.0);
}
)";

inline constexpr const char* kParticleVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUV;
out vec4 vColor;
void main() {
    vUV = aUV;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

inline constexpr const char* kParticleFragment = R"(
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    fragColor = texture(uTexture, vUV) * vColor;
}
)";

// The UI canvas: positions in window pixels from the bottom left.
inline constexpr const char* kUIVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUV;
out vec4 vColor;
void main() {
    vUV = aUV;
    vColor = aColor;
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

inline constexpr const char* kUIFragment = R"(
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    fragColor = texture(uTexture, vUV) * vColor;
}
)";

} // namespace platform::gl
