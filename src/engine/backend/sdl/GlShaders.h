// The renderer's GLSL programs. Each source is written once in the common subset of GLSL 3.30 core
// and GLSL ES 3.00 and gets its #version line, precision and feature defines when it is compiled, so
// the desktop build and the phone build share every line of shader code.
//
// Vertex layout shared by every program (attribute locations):
//   0 position, 1 normal, 2 uv, 3 colour                       per vertex
//   4-7 model matrix columns, 8-10 normal matrix columns, 11 tint    per instance (mesh programs)
// Mesh and UI programs write a second colour output, the outline mark, which only the off-screen
// target of the outline pass keeps.
// Needs a current GL context.
#pragma once

#include <cstdint>
#include <string>

namespace engine {

// Shadow: blob shadows (mesh layout, unit quads). Outline: the full-viewport outline pass (no
// vertex data; it reads the opaque picture drawn off screen).
enum class GlProgramKind { Lit, Unlit, Ring, Ui, Shadow, Outline, Count };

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
  int eye = -1;   // camera position (w 1) or, for an orthographic one, its forward (w 0)
  int rim = -1;   // rim light strength
  int mark = -1;  // the surface's outline mark, written to the second colour output (0: none)
  int origin = -1;
  int depthRange = -1;
  int radius = -1;
  int edge = -1;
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
