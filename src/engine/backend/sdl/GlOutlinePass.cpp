// GlRenderer's outline pass: the opaque items of a camera are drawn into an off-screen target
// (colour, outline marks, depth), then one triangle over the viewport copies colour and depth back
// and darkens the marked pixels along edges (the outline program in GlShaders.cpp). One draw per
// camera, whatever the number of outlined items; the GPU does the per-pixel work.
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/Log.h"
#include "engine/backend/sdl/GlRendererImpl.h"
#include "engine/render/Camera.h"

namespace engine {
namespace {

// Where an edge starts to show and where it is full, as a share of the pixel's distance, and how
// dark a full line makes its pixel.
constexpr float kEdgeStart = 0.006f;
constexpr float kEdgeFull = 0.022f;
constexpr float kLineShade = 0.62f;
// Frames an unused target is kept, for a camera that comes back at the same size.
constexpr uint64_t kKeepFrames = 240;

uint32_t TargetTexture(GLint internal, GLenum format, GLenum type, int w, int h) {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glTexImage2D(GL_TEXTURE_2D, 0, internal, w, h, 0, format, type, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return t;
}

void Free(OutlineTarget& t) {
  if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
  const GLuint textures[] = {t.color, t.mark, t.depth};
  for (GLuint id : textures)
    if (id) glDeleteTextures(1, &id);
  t = {};
}

// The line's width in pixels: two on a phone-sized screen, one on a small preview.
int LineRadius(int viewportHeight) {
  return std::clamp(static_cast<int>(std::lround(viewportHeight / 480.0)), 1, 4);
}

}  // namespace

const OutlineTarget* GlRenderer::Impl::BeginOutline(const Camera& camera) {
  // A camera that keeps what was drawn before it must depth-test against it, which the off-screen
  // picture cannot; it goes without outlines.
  if (!outlines || outlinesBroken || camera.clearFlags == CameraClearFlags::Nothing) return nullptr;
  if (!shaders.Get(GlProgramKind::Outline).id) return nullptr;
  bool any =
      std::any_of(batches.begin(), batches.end(), [](const Batch& b) { return !b.stream && b.mark > 0; });
  if (!any) return nullptr;

  auto start = std::chrono::steady_clock::now();
  OutlineTarget* target = nullptr;
  for (OutlineTarget& t : outlineTargets)
    if (t.width == viewportW && t.height == viewportH) target = &t;
  if (!target) {
    OutlineTarget t;
    t.width = viewportW;
    t.height = viewportH;
    t.color = TargetTexture(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, t.width, t.height);
    t.mark = TargetTexture(GL_R8, GL_RED, GL_UNSIGNED_BYTE, t.width, t.height);
    t.depth = TargetTexture(GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, t.width, t.height);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, t.mark, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, t.depth, 0);
    const GLenum buffers[] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
    glDrawBuffers(2, buffers);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
      Log::Error("GlRenderer: the outline target is incomplete (status " + std::to_string(status) +
                 "); drawing without outlines");
      Free(t);
      outlinesBroken = true;
      return nullptr;
    }
    outlineTargets.push_back(t);
    target = &outlineTargets.back();
  }
  target->lastUsed = frame;

  glBindFramebuffer(GL_FRAMEBUFFER, target->fbo);
  glViewport(0, 0, target->width, target->height);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  // Nothing drawn reads depth 1 and is left to what the camera's target already holds.
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  stats.glMilliseconds +=
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  return target;
}

void GlRenderer::Impl::DrawOutline(const OutlineTarget& target, const Camera& camera, uint32_t fbo) {
  auto start = std::chrono::steady_clock::now();
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glViewport(viewportX, viewportY, viewportW, viewportH);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  // The copy writes depth too, so shadows and transparent items after it are hidden as before.
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_ALWAYS);
  glDepthMask(GL_TRUE);

  const GlProgram& p = shaders.Get(GlProgramKind::Outline);
  glUseProgram(p.id);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, target.mark);
  glActiveTexture(GL_TEXTURE2);
  glBindTexture(GL_TEXTURE_2D, target.depth);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, target.color);
  glUniform2i(p.origin, viewportX, viewportY);
  glUniform3f(p.depthRange, camera.nearClipPlane, camera.farClipPlane, camera.orthographic ? 0.0f : 1.0f);
  glUniform1i(p.radius, LineRadius(viewportH));
  glUniform3f(p.edge, kEdgeStart, kEdgeFull, kLineShade);
  if (!emptyVao) glGenVertexArrays(1, &emptyVao);
  glBindVertexArray(emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++stats.drawCalls;
  ++stats.outlinePasses;

  // Leave no off-screen texture bound where the next camera draws into it.
  glBindVertexArray(0);
  glActiveTexture(GL_TEXTURE2);
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glDepthFunc(GL_LEQUAL);
  stats.glMilliseconds +=
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void GlRenderer::Impl::SweepOutlineTargets() {
  auto stale = [&](OutlineTarget& t) {
    if (frame - t.lastUsed <= kKeepFrames) return false;
    Free(t);
    return true;
  };
  outlineTargets.erase(std::remove_if(outlineTargets.begin(), outlineTargets.end(), stale),
                       outlineTargets.end());
}

void GlRenderer::Impl::FreeOutlineTargets() {
  for (OutlineTarget& t : outlineTargets) Free(t);
  outlineTargets.clear();
  if (emptyVao) glDeleteVertexArrays(1, &emptyVao);
  emptyVao = 0;
}

}  // namespace engine
