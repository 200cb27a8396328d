#include "engine/render/GLSceneShaders.h"

namespace engine::scene_shaders {

const char* const kUnlitVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uView;
uniform mat4 uProj;
uniform vec4 uColor;
uniform vec4 uOverride;
uniform float uUseOverride;
out vec4 vColor;
void main() {
    vColor = mix(aColor, uOverride, uUseOverride) * uColor;
    gl_Position = uProj * (uView * (uModel * vec4(aPosition, 1.0)));
}
)";

// Diffuse light from one direction plus ambient, then linear fog by view depth, worked out at
// the vertices: the pieces are flat faces and finely divided curves, where this matches shading
// each pixel, and a software rasterizer then only interpolates a colour per pixel.
const char* const kLitVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
uniform mat4 uModel;
uniform mat3 uNormalMat;
uniform mat4 uView;
uniform mat4 uProj;
uniform vec4 uColor;
uniform vec4 uOverride;
uniform float uUseOverride;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec4 uFogColor;
uniform vec3 uFog;
out vec4 vColor;
void main() {
    vec4 view = uView * (uModel * vec4(aPosition, 1.0));
    vec4 color = mix(aColor, uOverride, uUseOverride) * uColor;
    float diffuse = max(dot(normalize(uNormalMat * aNormal), uLightDir), 0.0);
    vec3 lit = color.rgb * (uAmbient + uLightColor * diffuse);
    float fog = uFog.z * clamp((-view.z - uFog.x) / max(uFog.y - uFog.x, 1e-4), 0.0, 1.0);
    vColor = vec4(mix(lit, uFogColor.rgb, fog), color.a);
    gl_Position = uProj * view;
}
)";

// Lit or not, a mesh's pixel is its interpolated colour.
const char* const kColorFragment = R"(#version 300 es
precision mediump float;
in vec4 vColor;
out vec4 outColor;
void main() { outColor = vColor; }
)";

// A triangle that covers the screen.
const char* const kGradientVertex = R"(#version 300 es
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    // On the far plane: drawn after the opaque scene, it fills only what the scene left empty.
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Bottom to top by the pixel's own row, with no value to interpolate (a software rasterizer
// pays for each one at every pixel). A little noise below one step of 8 bits keeps the long
// soft gradient from banding.
const char* const kGradientFragment = R"(#version 300 es
precision highp float;
uniform vec4 uTop;
uniform vec4 uBottom;
uniform float uInvHeight;
out vec4 outColor;
void main() {
    vec3 c = mix(uBottom.rgb, uTop.rgb, clamp(gl_FragCoord.y * uInvHeight, 0.0, 1.0));
    float n = fract(52.9829189 * fract(dot(gl_FragCoord.xy, vec2(0.06711056, 0.00583715))));
    outColor = vec4(c + (n - 0.5) / 255.0, 1.0);
}
)";

}  // namespace engine::scene_shaders
