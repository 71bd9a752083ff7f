/*
 * Builds the renderer's GLSL programs from source strings held here. The constructor walks a table
 * that pairs a vertex and a fragment source with the defines that switch features on. For each
 * row, Link puts the prelude in front of both sources, compiles them, links them and looks up the
 * uniform locations. A failure is logged and leaves that slot with id 0, which also makes ok()
 * false. Link binds programs while it sets sampler units and ends with none bound, so a caller
 * must bind its own before drawing.
 */
#include "engine/backend/sdl/GlShaders.h"

#include <epoxy/gl.h>

#include <vector>

#include "engine/Log.h"

namespace engine {
namespace {

// Meshes, sprites and world text: one instance per row of the instance buffer.
const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aModel0;
layout(location = 5) in vec4 aModel1;
layout(location = 6) in vec4 aModel2;
layout(location = 7) in vec4 aModel3;
layout(location = 8) in vec3 aNormal0;
layout(location = 9) in vec3 aNormal1;
layout(location = 10) in vec3 aNormal2;
layout(location = 11) in vec4 aTint;
uniform mat4 uViewProj;
uniform vec4 uUvRect;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec3 vLocal;
out vec3 vWorld;
void main() {
  mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
  vec4 world = model * vec4(aPosition, 1.0);
  gl_Position = uViewProj * world;
  vWorld = world.xyz;
  vNormal = mat3(aNormal0, aNormal1, aNormal2) * aNormal;
  vUv = uUvRect.xy + aUv * uUvRect.zw;
  vColor = aColor * aTint;
  vLocal = aPosition;
}
)";

// One source serves lit, unlit and ring surfaces, chosen by LIT and RING. Ramp adds two steps of
// 0.36: an ndl of 0.18 lies between them and gives 0.36, while 0.36 or more gives 0.72. For the
// ring, the angle is measured from uArc.x and wrapped into 0 to 360, so an arc may cross zero:
// with uArc (350, 380) the sweep is 30, a pixel at 10 degrees gets 20 and stays, and one at 340
// gets 350 and is discarded. A sweep of 360 or more skips the test.
const char* kMeshFragment = R"(
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec3 vLocal;
in vec3 vWorld;
uniform sampler2D uMainTex;
uniform vec4 uColor;
uniform float uMark;
#ifdef LIT
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uEmission;
uniform vec4 uEye;
uniform float uRim;
#endif
#ifdef RING
uniform vec2 uArc;
#endif
layout(location = 0) out vec4 fragColor;
layout(location = 1) out vec4 fragMark;
#ifdef LIT
// The toon ramp: shade, half-tone and light, with edges soft enough not to crawl on curved parts.
// The light band reaches well round the side, so a face or a bodice turned to the camera stays
// lit; each band is near the mean of plain diffuse light over its angles, so floors and backdrops
// keep about the tones they were given.
float Ramp(float ndl) {
  return 0.36 * smoothstep(-0.02, 0.10, ndl) + 0.36 * smoothstep(0.24, 0.36, ndl);
}
#endif
void main() {
#ifdef RING
  // Degrees around the ring seen from above: 0 at +z, growing clockwise through +x.
  float sweep = clamp(uArc.y - uArc.x, 0.0, 360.0);
  if (sweep < 360.0) {
    float a = degrees(atan(vLocal.x, vLocal.z));
    float t = mod(a - uArc.x + 720.0, 360.0);
    if (t > sweep) discard;
  }
#endif
  vec4 c = texture(uMainTex, vUv) * uColor * vColor;
#ifdef LIT
  vec3 n = normalize(vNormal);
  float ndl = dot(n, -uLightDir);
  vec3 lit = c.rgb * (uAmbient + uLightColor * Ramp(ndl));
  // Rim: a soft band of light round the outline, stronger on the side the light comes from. Only
  // curved surfaces get it (the normal turns from pixel to pixel): a floor or a backdrop seen at a
  // grazing angle would glow all over.
  vec3 toEye = uEye.w > 0.5 ? normalize(uEye.xyz - vWorld) : -uEye.xyz;
  float facing = max(dot(n, toEye), 0.0);
  float curved = smoothstep(0.002, 0.02, length(fwidth(n)));
  float rim = uRim * curved * smoothstep(0.52, 0.86, 1.0 - facing) * (0.45 + 0.55 * smoothstep(-0.4, 0.4, ndl));
  vec3 glow = mix(c.rgb, vec3(1.0), 0.6) * (uLightColor + uAmbient) * 0.32;
  c.rgb = lit + glow * rim + uEmission;
#endif
  fragColor = c;
  fragMark = vec4(uMark, 0.0, 0.0, 1.0);
}
)";

// UI, particles and the overlay: vertices already in the space of uViewProj.
const char* kUiVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
  gl_Position = uViewProj * vec4(aPosition, 1.0);
  vUv = aUv;
  vColor = aColor;
}
)";

// The vertex colour is the only tint here, so a plain coloured shape needs a white texture. The
// mark written is 0, and the outline pass draws lines only where the mark is above 0.
const char* kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uMainTex;
layout(location = 0) out vec4 fragColor;
layout(location = 1) out vec4 fragMark;
void main() {
  fragColor = texture(uMainTex, vUv) * vColor;
  fragMark = vec4(0.0);
}
)";

// Blob shadows: unit quads laid flat under figures, one instance each; the tint's alpha is the
// opacity at the middle.
const char* kShadowFragment = R"(
in vec2 vUv;
in vec4 vColor;
layout(location = 0) out vec4 fragColor;
layout(location = 1) out vec4 fragMark;
void main() {
  float r = length(vUv * 2.0 - 1.0);
  float a = vColor.a * exp(-2.6 * r * r) * (1.0 - smoothstep(0.72, 1.0, r));
  fragColor = vec4(0.10, 0.07, 0.14, a);
  fragMark = vec4(0.0);
}
)";

// The outline pass: one triangle over the viewport that copies the opaque picture drawn off screen
// (colour and depth) and darkens the pixels of marked surfaces on the near side of every step in
// distance: silhouettes, and parts in front of others. Seams between touching parts of different
// colours get none: stripes and prints would turn to line work.
const char* kOutlineVertex = R"(
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Excess is 0 on a plane and grows with a step. In perspective, a pixel at distance 2 with both
// neighbours at 4 gives 2 - 0.5 - 0.5 = 1; one at 4 with neighbours at 2 and 4 gives -1, so the
// far side gets no line. uOrigin turns window pixels into texels of the off-screen picture, and
// neighbours are clamped to its border. Empty background (depth 1) is discarded, and elsewhere the
// depth is copied along with the colour. With uEdge.z at 0.5, a full line halves the colour, but a
// thin part keeps 0.85 of it.
const char* kOutlineFragment = R"(
uniform sampler2D uSceneColor;
uniform sampler2D uSceneMark;
uniform highp sampler2D uSceneDepth;
uniform ivec2 uOrigin;
uniform vec3 uDepthRange;
uniform int uRadius;
uniform vec3 uEdge;
layout(location = 0) out vec4 fragColor;

// Distance in front of the camera from a depth-buffer value.
float Distance(float d) {
  float n = uDepthRange.x, f = uDepthRange.y;
  if (uDepthRange.z > 0.5) return 2.0 * n * f / (f + n - (d * 2.0 - 1.0) * (f - n));
  return n + d * (f - n);
}

// How much nearer the pixel is than the line through its two neighbours, relative to its distance:
// zero across any plane (1/distance is linear on screen for a perspective camera, distance for an
// orthographic one), large on the near side of a silhouette.
float Excess(float z, float za, float zb) {
  if (uDepthRange.z > 0.5) return 2.0 - z / za - z / zb;
  return (za + zb - 2.0 * z) / z;
}

void main() {
  ivec2 size = textureSize(uSceneDepth, 0);
  ivec2 p = ivec2(gl_FragCoord.xy) - uOrigin;
  float d = texelFetch(uSceneDepth, p, 0).r;
  if (d >= 1.0) discard;
  gl_FragDepth = d;
  vec4 c = texelFetch(uSceneColor, p, 0);
  float line = 0.0;
  // Farther on both sides along some axis: a part thinner than the line (a spoke, a strap), which
  // keeps most of its colour rather than turning into line.
  bool thin = false;
  if (texelFetch(uSceneMark, p, 0).r > 0.0) {
    float z = Distance(d);
    ivec2 axes[4] = ivec2[4](ivec2(1, 0), ivec2(0, 1), ivec2(1, 1), ivec2(1, -1));
    for (int i = 0; i < 4; ++i) {
      ivec2 a = clamp(p + axes[i] * uRadius, ivec2(0), size - 1);
      ivec2 b = clamp(p - axes[i] * uRadius, ivec2(0), size - 1);
      float za = Distance(texelFetch(uSceneDepth, a, 0).r);
      float zb = Distance(texelFetch(uSceneDepth, b, 0).r);
      line = max(line, smoothstep(uEdge.x, uEdge.y, Excess(z, za, zb)));
      thin = thin || (za > z * (1.0 + uEdge.y) && zb > z * (1.0 + uEdge.y));
    }
  }
  c.rgb *= 1.0 - uEdge.z * line * (thin ? 0.3 : 1.0);
  fragColor = c;
}
)";

// Returns the shader's name, or 0 after logging the compiler's message. The caller owns the shader
// and must delete it; `what` is used only in the log.
uint32_t CompileStage(GLenum stage, const std::string& source, const char* what) {
  GLuint s = glCreateShader(stage);
  const char* text = source.c_str();
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint length = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &length);
    // The reported length counts the closing zero and is 0 when there is no log. At least one
    // zeroed char is kept, so log.data() is a valid empty string even then.
    std::vector<char> log(static_cast<size_t>(std::max(length, 1)));
    glGetShaderInfoLog(s, length, nullptr, log.data());
    Log::Error(std::string("GlShaders: the ") + what + (stage == GL_VERTEX_SHADER ? " vertex" : " fragment") +
               " shader does not compile: " + log.data());
    glDeleteShader(s);
    return 0;
  }
  return s;
}

// Returns a program with id 0 and all locations at -1 when a stage or the link fails. On success
// the caller owns the program name.
GlProgram Link(bool es, const char* vertex, const char* fragment, const char* defines, const char* what) {
  GlProgram p;
  std::string prelude = GlShaders::Prelude(es, defines);
  uint32_t vs = CompileStage(GL_VERTEX_SHADER, prelude + vertex, what);
  uint32_t fs = CompileStage(GL_FRAGMENT_SHADER, prelude + fragment, what);
  // Both stages are compiled before this test, so one run logs the errors of both. One of them may
  // have succeeded, and it is deleted here or it would leak.
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return p;
  }
  GLuint id = glCreateProgram();
  glAttachShader(id, vs);
  glAttachShader(id, fs);
  glLinkProgram(id);
  // GL only marks an attached shader for deletion, so the program keeps what it needs and the
  // shaders go when the program is deleted. Doing it before the status check covers the failing
  // path too.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(id, GL_LINK_STATUS, &ok);
  if (!ok) {
    // A link message longer than 1023 characters is cut off here, unlike the compile log, which is
    // sized to fit.
    char log[1024] = {0};
    glGetProgramInfoLog(id, sizeof log, nullptr, log);
    Log::Error(std::string("GlShaders: the ") + what + " program does not link: " + log);
    glDeleteProgram(id);
    return p;
  }
  p.id = id;
  // A location is -1 when the program does not declare the uniform or the compiler dropped it as
  // unused. The unlit program, for example, has no uLightDir, so lightDir stays -1. A new uniform
  // needs a field in GlProgram and a line here.
  p.viewProj = glGetUniformLocation(id, "uViewProj");
  p.mainTex = glGetUniformLocation(id, "uMainTex");
  p.color = glGetUniformLocation(id, "uColor");
  p.uvRect = glGetUniformLocation(id, "uUvRect");
  p.lightDir = glGetUniformLocation(id, "uLightDir");
  p.lightColor = glGetUniformLocation(id, "uLightColor");
  p.ambient = glGetUniformLocation(id, "uAmbient");
  p.emission = glGetUniformLocation(id, "uEmission");
  p.arc = glGetUniformLocation(id, "uArc");
  p.eye = glGetUniformLocation(id, "uEye");
  p.rim = glGetUniformLocation(id, "uRim");
  p.mark = glGetUniformLocation(id, "uMark");
  p.origin = glGetUniformLocation(id, "uOrigin");
  p.depthRange = glGetUniformLocation(id, "uDepthRange");
  p.radius = glGetUniformLocation(id, "uRadius");
  p.edge = glGetUniformLocation(id, "uEdge");
  // glUniform calls act on the bound program, so it must be in use while the sampler units are
  // set. The units are stored in the program and need setting only once.
  glUseProgram(id);
  if (p.mainTex >= 0) glUniform1i(p.mainTex, 0);
  // The outline pass reads the off-screen picture from units 0 to 2.
  if (GLint at = glGetUniformLocation(id, "uSceneColor"); at >= 0) glUniform1i(at, 0);
  if (GLint at = glGetUniformLocation(id, "uSceneMark"); at >= 0) glUniform1i(at, 1);
  if (GLint at = glGetUniformLocation(id, "uSceneDepth"); at >= 0) glUniform1i(at, 2);
  glUseProgram(0);
  return p;
}

}  // namespace

// The result must come first in the source, since #version may only be preceded by blanks and
// comments. GLSL ES has no default float precision in fragment shaders, so that build states one;
// the outline shader raises its depth sampler to highp itself.
std::string GlShaders::Prelude(bool es, const char* defines) {
  std::string s =
      es ? "#version 300 es\nprecision highp float;\nprecision mediump sampler2D;\n" : "#version 330 core\n";
  // The defines need no line break of their own, because the next string begins with one. The
  // #line directive restarts the count, so line numbers in compiler messages refer to the shader
  // source and do not shift with the prelude.
  s += defines;
  s += "\n#line 1\n";
  return s;
}

// Needs the GL context current. Every program is attempted even after one fails, so a single start
// logs all the broken ones.
GlShaders::GlShaders(bool es) {
  struct Spec {
    GlProgramKind kind;
    const char* vertex;
    const char* fragment;
    const char* defines;
    const char* name;
  };
  // Each kind before Count needs a row here. A kind without one would keep id 0 while ok() could
  // still be true, because ok_ is worked out from these rows alone. The shadow program reuses the
  // mesh vertex stage, whose extra outputs its fragment stage simply does not read.
  const Spec specs[] = {
      {GlProgramKind::Lit, kMeshVertex, kMeshFragment, "#define LIT 1", "lit"},
      {GlProgramKind::Unlit, kMeshVertex, kMeshFragment, "", "unlit"},
      {GlProgramKind::Ring, kMeshVertex, kMeshFragment, "#define RING 1", "ring"},
      {GlProgramKind::Ui, kUiVertex, kUiFragment, "", "ui"},
      {GlProgramKind::Shadow, kMeshVertex, kShadowFragment, "", "shadow"},
      {GlProgramKind::Outline, kOutlineVertex, kOutlineFragment, "", "outline"},
  };
  ok_ = true;
  for (const Spec& s : specs) {
    GlProgram& p = programs_[static_cast<int>(s.kind)];
    p = Link(es, s.vertex, s.fragment, s.defines, s.name);
    // ok_ can only go from true to false in this loop. Link has already run on the line above, so
    // the short-circuit does not skip any compiling.
    ok_ = ok_ && p.id != 0;
  }
}

// Needs the same GL context, or one sharing its objects, to be current. Slots that failed to link
// hold id 0 and are passed over.
GlShaders::~GlShaders() {
  for (GlProgram& p : programs_)
    if (p.id) glDeleteProgram(p.id);
}

}  // namespace engine
