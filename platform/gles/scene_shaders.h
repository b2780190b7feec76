/*
 * Two GLSL programs held as C++ string literals. In the mesh program the vertex stage builds each
 * instance's matrix, does ambient and directional lighting and picks texture coordinates, and the
 * fragment stage adds point lights, tint, texture and fog. The billboard program only projects,
 * tints and samples. The out and in names of a pair must match for it to link, and the layout
 * locations fix the attribute slots a caller has to fill.
 */
#pragma once
// GLSL ES 3.00 sources of the scene: lit, fogged, instanced meshes, and camera-facing
// billboards.
namespace platform::shaders {

// Must equal kDirectional in kMeshVertex: the shader text spells its own 4, so changing one alone
// leaves the uniform arrays and the C++ limit out of step.
inline constexpr int kMaxDirectionalLights = 4;
// Paired in the same way with kPoint in kMeshFragment.
inline constexpr int kMaxPointLights = 8;

// Locations 3 to 6 are the columns of the model matrix, which must be invertible for the normals.
// With uWorldUv the texture is projected along the normal's largest axis: on a floor, world (4, 0,
// 6) with a scale of 0.5 gives uv (2, 3). uDirection points the way the light travels and is not
// normalised here, so it must arrive at unit length.
inline constexpr const char* kMeshVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
layout(location = 7) in vec4 aColor;
const int kDirectional = 4;
uniform mat4 uViewProjection;
uniform vec2 uUvScale;
uniform bool uWorldUv;
uniform vec3 uAmbient;
uniform int uDirectionalCount;
uniform vec3 uDirection[kDirectional];
uniform vec3 uDirectionalColor[kDirectional];
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec3 vLight;
void main() {
  mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
  vec4 world = model * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  // Map boxes scale unevenly: normals go through the inverse transpose.
  vNormal = normalize(transpose(inverse(mat3(model))) * aNormal);
  if (uWorldUv) {
    vec3 n = abs(vNormal);
    vec2 plane = n.x >= n.y && n.x >= n.z ? world.zy : (n.y >= n.z ? world.xz : world.xy);
    vUv = plane * uUvScale;
  } else {
    vUv = aUv * uUvScale;
  }
  vColor = aColor;
  // Ambient and directional light per vertex: exact on flat faces (boxes), and a vertex shader
  // loop costs far less than one per fragment on a software renderer.
  vec3 light = uAmbient;
  for (int i = 0; i < kDirectional; ++i) {
    if (i >= uDirectionalCount) break;
    light += uDirectionalColor[i] * max(dot(vNormal, -uDirection[i]), 0.0);
  }
  vLight = light;
  gl_Position = uViewProjection * world;
}
)";

// Fade is squared: at distance 5 in a range of 10 it is 0.5, so a quarter of the light remains. A
// fog factor of 1 means no fog; linear fog from 10 to 50 gives 0.5 at distance 30. The small max()
// floors avoid division by zero.
inline constexpr const char* kMeshFragment = R"(#version 300 es
precision highp float;
const int kPoint = 8;
uniform sampler2D uTexture;
uniform int uPointCount;
uniform vec3 uPointPosition[kPoint];
uniform vec3 uPointColor[kPoint];
uniform float uPointRange[kPoint];
uniform vec3 uCamera;
uniform int uFogMode;  // 0 none, 1 linear, 2 exponential, 3 exponential squared
uniform vec3 uFogColor;
uniform vec3 uFogParams;  // start, end, density
uniform float uLit;  // 0: unlit (additive effects)
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec3 vLight;
out vec4 outColor;
void main() {
  vec4 base = vColor * texture(uTexture, vUv);
  vec3 light = vLight;
  // Point lights fade within their range, so they are lit per fragment.
  if (uPointCount > 0) {
    vec3 n = normalize(vNormal);
    for (int i = 0; i < kPoint; ++i) {
      if (i >= uPointCount) break;
      vec3 d = uPointPosition[i] - vWorld;
      float dist = length(d);
      float fade = clamp(1.0 - dist / max(uPointRange[i], 0.001), 0.0, 1.0);
      light += uPointColor[i] * max(dot(n, d / max(dist, 0.0001)), 0.0) * fade * fade;
    }
  }
  vec3 rgb = mix(base.rgb, base.rgb * light, uLit);
  float dist = length(vWorld - uCamera);
  float fog = 1.0;
  if (uFogMode == 1) fog = clamp((uFogParams.y - dist) / max(uFogParams.y - uFogParams.x, 0.0001), 0.0, 1.0);
  else if (uFogMode == 2) fog = exp(-uFogParams.z * dist);
  else if (uFogMode == 3) fog = exp(-(uFogParams.z * dist) * (uFogParams.z * dist));
  outColor = vec4(mix(uFogColor, rgb, fog), base.a);
}
)";

// Positions arrive already in world space, so the corners must be turned to the camera before
// upload.
inline constexpr const char* kBillboardVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

inline constexpr const char* kBillboardFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D uTexture;
in vec2 vUv;
in vec4 vColor;
out vec4 outColor;
void main() { outColor = vColor * texture(uTexture, vUv); }
)";

}  // namespace platform::shaders
