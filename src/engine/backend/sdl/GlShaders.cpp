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
void main() {
  mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
  gl_Position = uViewProj * (model * vec4(aPosition, 1.0));
  vNormal = mat3(aNormal0, aNormal1, aNormal2) * aNormal;
  vUv = uUvRect.xy + aUv * uUvRect.zw;
  vColor = aColor * aTint;
  vLocal = aPosition;
}
)";

const char* kMeshFragment = R"(
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec3 vLocal;
uniform sampler2D uMainTex;
uniform vec4 uColor;
#ifdef LIT
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uEmission;
#endif
#ifdef RING
uniform vec2 uArc;
#endif
out vec4 fragColor;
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
  float d = max(dot(n, -uLightDir), 0.0);
  c.rgb = c.rgb * (uAmbient + uLightColor * d) + uEmission;
#endif
  fragColor = c;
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

const char* kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uMainTex;
out vec4 fragColor;
void main() {
  fragColor = texture(uMainTex, vUv) * vColor;
}
)";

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
    std::vector<char> log(static_cast<size_t>(std::max(length, 1)));
    glGetShaderInfoLog(s, length, nullptr, log.data());
    Log::Error(std::string("GlShaders: the ") + what + (stage == GL_VERTEX_SHADER ? " vertex" : " fragment") +
               " shader does not compile: " + log.data());
    glDeleteShader(s);
    return 0;
  }
  return s;
}

GlProgram Link(bool es, const char* vertex, const char* fragment, const char* defines, const char* what) {
  GlProgram p;
  std::string prelude = GlShaders::Prelude(es, defines);
  uint32_t vs = CompileStage(GL_VERTEX_SHADER, prelude + vertex, what);
  uint32_t fs = CompileStage(GL_FRAGMENT_SHADER, prelude + fragment, what);
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return p;
  }
  GLuint id = glCreateProgram();
  glAttachShader(id, vs);
  glAttachShader(id, fs);
  glLinkProgram(id);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(id, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {0};
    glGetProgramInfoLog(id, sizeof log, nullptr, log);
    Log::Error(std::string("GlShaders: the ") + what + " program does not link: " + log);
    glDeleteProgram(id);
    return p;
  }
  p.id = id;
  p.viewProj = glGetUniformLocation(id, "uViewProj");
  p.mainTex = glGetUniformLocation(id, "uMainTex");
  p.color = glGetUniformLocation(id, "uColor");
  p.uvRect = glGetUniformLocation(id, "uUvRect");
  p.lightDir = glGetUniformLocation(id, "uLightDir");
  p.lightColor = glGetUniformLocation(id, "uLightColor");
  p.ambient = glGetUniformLocation(id, "uAmbient");
  p.emission = glGetUniformLocation(id, "uEmission");
  p.arc = glGetUniformLocation(id, "uArc");
  glUseProgram(id);
  if (p.mainTex >= 0) glUniform1i(p.mainTex, 0);
  glUseProgram(0);
  return p;
}

}  // namespace

std::string GlShaders::Prelude(bool es, const char* defines) {
  std::string s =
      es ? "#version 300 es\nprecision highp float;\nprecision mediump sampler2D;\n" : "#version 330 core\n";
  s += defines;
  s += "\n#line 1\n";
  return s;
}

GlShaders::GlShaders(bool es) {
  struct Spec {
    GlProgramKind kind;
    const char* vertex;
    const char* fragment;
    const char* defines;
    const char* name;
  };
  const Spec specs[] = {
      {GlProgramKind::Lit, kMeshVertex, kMeshFragment, "#define LIT 1", "lit"},
      {GlProgramKind::Unlit, kMeshVertex, kMeshFragment, "", "unlit"},
      {GlProgramKind::Ring, kMeshVertex, kMeshFragment, "#define RING 1", "ring"},
      {GlProgramKind::Ui, kUiVertex, kUiFragment, "", "ui"},
  };
  ok_ = true;
  for (const Spec& s : specs) {
    GlProgram& p = programs_[static_cast<int>(s.kind)];
    p = Link(es, s.vertex, s.fragment, s.defines, s.name);
    ok_ = ok_ && p.id != 0;
  }
}

GlShaders::~GlShaders() {
  for (GlProgram& p : programs_)
    if (p.id) glDeleteProgram(p.id);
}

}  // namespace engine
