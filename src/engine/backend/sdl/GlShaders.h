// The renderer's GLSL programs. Each source is written once in the common subset of GLSL 3.30 core
// and GLSL ES 3.00 and gets its #version line, precision and feature defines when it is compiled, so
// the desktop build and the phone build share every line of shader code.
//
// Vertex layout shared by every program (attribute locations):
//   0 position, 1 normal, 2 uv, 3 colour                       per vertex
//   4-7 model matrix columns, 8-10 normal matrix columns, 11 tint    per instance (mesh programs)
// Needs a current GL context.
#pragma once

#include <cstdint>
#include <string>

namespace engine {

enum class GlProgramKind { Lit, Unlit, Ring, Ui, Count };

// The uniform locations a program may have (-1 where it has none).
struct GlProgram {
  uint32_t id = 0;
  int viewProj = -1;
  int mainTex = -1;
  int color = -1;
  int uvRect = -1;
  int lightDir = -1;
  int lightColor = -1;
  int ambient = -1;
  int emission = -1;
  int arc = -1;
};

class GlShaders {
 public:
  // Compiles every program with the prelude for GLSL ES 3.00 (`es`) or GLSL 3.30 core. Failures are
  // logged with the compiler's message; ok() tells whether all programs linked.
  explicit GlShaders(bool es);
  ~GlShaders();
  GlShaders(const GlShaders&) = delete;
  GlShaders& operator=(const GlShaders&) = delete;

  bool ok() const { return ok_; }
  const GlProgram& Get(GlProgramKind kind) const { return programs_[static_cast<int>(kind)]; }

  // The first lines of every shader for the target: version, precision, defines.
  static std::string Prelude(bool es, const char* defines);

 private:
  GlProgram programs_[static_cast<int>(GlProgramKind::Count)];
  bool ok_ = false;
};

}  // namespace engine
