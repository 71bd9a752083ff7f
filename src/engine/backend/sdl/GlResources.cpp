/*
 * Keeps GL copies of the engine's meshes, textures, render textures, rasterised text and UI atlas
 * pages, making or refreshing each when it is asked for. Meshes, textures and targets are cached
 * by the address of their source object beside a weak owner, which tells the same object from a
 * new one at a reused address. For meshes and textures a version number then decides whether the
 * contents go up again. Unusable textures fall back to a shared white one, while meshes, targets
 * and text answer null. Sweep frees what has lost its owner or, for text, gone unused. The GL
 * context must be current throughout, destruction included.
 */
#include "engine/backend/sdl/GlResources.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "engine/Log.h"
#include "engine/backend/sdl/ImageFile.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"
#include "engine/render/UiAtlas.h"

namespace engine {
namespace {

// A mesh vertex as the GPU keeps it, 28 bytes instead of twelve floats: a mesh's GL copy is held by
// the driver for as long as it is drawn. Normals are 10-bit signed (ample for the toon ramp), colours
// 8-bit like every texture; UVs stay floats because printed cloth repeats its pattern many times.
struct Vertex {
  float position[3];
  uint32_t normal;  // GL_INT_2_10_10_10_REV, normalised
  float uv[2];
  uint8_t color[4];
};
// 12 + 4 + 8 + 4 bytes with no padding; the stride and every buffer size follow from this.
static_assert(sizeof(Vertex) == 28);

// x lands in bits 0-9, y in 10-19 and z in 20-29, with the two w bits left 0. For (0, 0, -1), z
// becomes -511, masked to 0x201, and the result is 0x20100000.
uint32_t PackNormal(Vector3 n) {
  auto bits = [](float v) {
    const int q = static_cast<int>(std::lround(std::clamp(v, -1.0f, 1.0f) * 511.0f));
    // The mask drops the sign bits above bit 9; without it a negative x would set all the bits of
    // y and z when the three are combined.
    return static_cast<uint32_t>(q) & 0x3FFu;
  };
  return bits(n.x) | (bits(n.y) << 10) | (bits(n.z) << 20);
}

// Clamping comes before the cast because a byte would wrap: 1.2 would give 306 and come out as 50.
// Rounding takes 0.5 to 128.
uint8_t UnitByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

Vertex PackVertex(Vector3 p, Vector3 n, Vector2 t, const Color& c) {
  return {{p.x, p.y, p.z}, PackNormal(n), {t.x, t.y}, {UnitByte(c.r), UnitByte(c.g), UnitByte(c.b), UnitByte(c.a)}};
}

// Per-vertex attributes of the vertex array bound now, from the buffer bound to GL_ARRAY_BUFFER.
void VertexLayout() {
  const auto stride = static_cast<GLsizei>(sizeof(Vertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(Vertex, position)));
  glEnableVertexAttribArray(1);
  // The packed format must be declared with four components though only three carry the normal;
  // GL_TRUE scales the integers back to -1..1.
  glVertexAttribPointer(1, 4, GL_INT_2_10_10_10_REV, GL_TRUE, stride,
                        reinterpret_cast<void*>(offsetof(Vertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, uv)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(Vertex, color)));
  // Instance rows: the pointers are set per batch (GlRenderer), the rate once here.
  for (GLuint i = 4; i <= 11; ++i) {
    // Eight locations match the 16 + 9 + 4 floats of an InstanceRow: four columns, three columns
    // and a tint.
    glEnableVertexAttribArray(i);
    // A divisor of 1 moves these attributes on once per instance instead of once per vertex. The
    // vertex array remembers it, so changing the pointers later does not undo it.
    glVertexAttribDivisor(i, 1);
  }
}

// Returns a one-level RGBA texture that the caller must delete, and leaves it bound. A null `rgba`
// only reserves the storage, with undefined pixels, as render targets and new atlas pages need.
uint32_t NewTexture(int width, int height, const void* rgba, bool point, bool repeat = false) {
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  GLint filter = point ? GL_NEAREST : GL_LINEAR;
  // Must be set: GL's default minifying filter reads mipmaps, and with a single level the texture
  // would count as incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  return id;
}

}  // namespace

GlResources::GlResources() {
  const uint8_t white[4] = {255, 255, 255, 255};
  white_ = NewTexture(1, 1, white, true);

  // Clockwise from the front (-z), like every mesh.
  const Vector3 back(0, 0, -1);
  const Color white1 = Color::White();
  // A unit square from (0, 0) to (1, 1) whose UVs equal its positions, so v = 0 is the bottom
  // edge.
  const Vertex quad[4] = {PackVertex({0, 0, 0}, back, {0, 0}, white1), PackVertex({0, 1, 0}, back, {0, 1}, white1),
                          PackVertex({1, 1, 0}, back, {1, 1}, white1), PackVertex({1, 0, 0}, back, {1, 0}, white1)};
  const uint16_t quadIndices[6] = {0, 1, 2, 2, 3, 0};
  glGenVertexArrays(1, &quad_.vao);
  glBindVertexArray(quad_.vao);
  glGenBuffers(1, &quad_.vbo);
  glBindBuffer(GL_ARRAY_BUFFER, quad_.vbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
  glGenBuffers(1, &quad_.ibo);
  // The index buffer binding is stored in the bound vertex array, so the array has to be bound
  // first.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quad_.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof quadIndices, quadIndices, GL_STATIC_DRAW);
  VertexLayout();
  quad_.subMeshes.push_back({0, 6});
  quad_.indexType = GL_UNSIGNED_SHORT;
  quad_.indexSize = 2;

  glGenBuffers(1, &instanceVbo_);

  // Streamed vertices use the same layout; normals are unused there.
  glGenVertexArrays(1, &streamVao_);
  glBindVertexArray(streamVao_);
  glGenBuffers(1, &streamVbo_);
  glBindBuffer(GL_ARRAY_BUFFER, streamVbo_);
  glGenBuffers(1, &streamIbo_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, streamIbo_);
  // The attribute locations match those of meshes, but the data is nine plain floats, 36 bytes as
  // in StreamVertex: position at byte 0, UV at 12, colour at 20. Location 1, the normal, stays
  // disabled.
  const auto stride = static_cast<GLsizei>(sizeof(float) * 9);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(sizeof(float) * 3));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(sizeof(float) * 5));
  // Unbound so that a later index buffer bind cannot replace the one this array has recorded.
  glBindVertexArray(0);
}

GlResources::~GlResources() {
  for (auto& [key, e] : meshes_) FreeMesh(e.gpu);
  // Entries that never got a picture hold id 0, which GL ignores when deleting.
  for (auto& [key, e] : textures_) glDeleteTextures(1, &e.id);
  for (auto& [key, e] : targets_) FreeTarget(e.gpu);
  for (auto& [key, e] : texts_) glDeleteTextures(1, &e.gpu.texture);
  for (PageEntry& e : pages_)
    if (e.id) glDeleteTextures(1, &e.id);
  FreeMesh(quad_);
  glDeleteTextures(1, &white_);
  glDeleteBuffers(1, &instanceVbo_);
  glDeleteBuffers(1, &streamVbo_);
  glDeleteBuffers(1, &streamIbo_);
  glDeleteVertexArrays(1, &streamVao_);
}

// Resetting to an empty value makes a second call harmless and lets Upload see that it must create
// the GL objects again.
void GlResources::FreeMesh(GpuMesh& m) {
  if (m.vao) glDeleteVertexArrays(1, &m.vao);
  if (m.vbo) glDeleteBuffers(1, &m.vbo);
  if (m.ibo) glDeleteBuffers(1, &m.ibo);
  m = {};
}

void GlResources::FreeTarget(GpuTarget& t) {
  if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
  if (t.color) glDeleteTextures(1, &t.color);
  if (t.depth) glDeleteRenderbuffers(1, &t.depth);
  t = {};
}

// ---- meshes ----------------------------------------------------------------------------------------

const GpuMesh* GlResources::Mesh(const std::shared_ptr<engine::Mesh>& mesh) {
  // Callers must be ready for null, which a missing or empty mesh gives. Otherwise the pointer
  // leads into the cache entry and is good only until Sweep erases that entry.
  if (!mesh || mesh->vertexCount() == 0) return nullptr;
  MeshEntry& e = meshes_[mesh.get()];
  // A new mesh can be allocated where a destroyed one stood. The old weak owner then no longer
  // locks to it, and the entry is started afresh.
  if (e.owner.lock() != mesh) {
    FreeMesh(e.gpu);
    e.owner = mesh;
    // Version counts belong to one mesh. If the old mesh was at 3 and the new one is too, keeping
    // the number would skip the upload and leave the entry without buffers.
    e.version = 0;
  }
  if (e.version != mesh->version()) Upload(e, *mesh);
  return &e.gpu;
}

// Rebuilds both buffers in full, whatever part of the mesh changed, but keeps the GL names from
// the first upload so the vertex array's layout stays valid.
void GlResources::Upload(MeshEntry& e, const engine::Mesh& mesh) {
  ++counts_.meshUploads;
  e.version = mesh.version();
  const auto& pos = mesh.vertices();
  const auto& nrm = mesh.normals();
  const auto& uv = mesh.uv();
  const auto& col = mesh.colors();
  std::vector<Vertex> vertices(pos.size());
  // Only positions are required. Shorter attribute arrays are filled up with an upward normal, a
  // zero UV and white.
  for (size_t i = 0; i < pos.size(); ++i)
    vertices[i] = PackVertex(pos[i], i < nrm.size() ? nrm[i] : Vector3(0, 1, 0),
                             i < uv.size() ? uv[i] : Vector2(0, 0), i < col.size() ? col[i] : Color::White());
  // Most meshes have fewer than 65,536 vertices: their indices take half the room.
  const bool shortIndices = pos.size() <= 0xFFFF;
  // At the limit of 65,535 vertices the highest index is 65,534, so narrowing to 16 bits loses
  // nothing.
  e.gpu.indexType = shortIndices ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
  e.gpu.indexSize = shortIndices ? 2 : 4;
  // The loop below writes without a bounds check, so triangleCount() must cover the triangles of
  // all sub-meshes together.
  std::vector<uint8_t> indices(static_cast<size_t>(mesh.triangleCount()) * 3 * e.gpu.indexSize);
  e.gpu.subMeshes.clear();
  uint32_t at = 0;
  for (int s = 0; s < mesh.subMeshCount(); ++s) {
    const auto& tri = mesh.GetTriangles(s);
    // Start and length are counted in indices, not bytes: sub-meshes of 6 and 3 indices become {0,
    // 6} and {6, 3}. A byte offset needs the start times indexSize.
    e.gpu.subMeshes.push_back({at, static_cast<uint32_t>(tri.size())});
    for (uint32_t index : tri) {
      if (shortIndices) {
        const auto narrow = static_cast<uint16_t>(index);
        std::memcpy(&indices[size_t{at} * 2], &narrow, 2);
      } else {
        std::memcpy(&indices[size_t{at} * 4], &index, 4);
      }
      ++at;
    }
  }
  if (!e.gpu.vao) {
    glGenVertexArrays(1, &e.gpu.vao);
    glGenBuffers(1, &e.gpu.vbo);
    glGenBuffers(1, &e.gpu.ibo);
    glBindVertexArray(e.gpu.vao);
    glBindBuffer(GL_ARRAY_BUFFER, e.gpu.vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, e.gpu.ibo);
    // Comes after the vertex buffer is bound, because each attribute pointer captures the buffer
    // bound at that moment.
    VertexLayout();
  } else {
    glBindVertexArray(e.gpu.vao);
    // Binding the vertex array does not bring back GL_ARRAY_BUFFER, so without this line the data
    // would go into whichever buffer was bound last.
    glBindBuffer(GL_ARRAY_BUFFER, e.gpu.vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, e.gpu.ibo);
  }
  // Allocates new storage under the same buffer name, so the mesh may have grown or shrunk since
  // the last upload.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
               GL_STATIC_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size()), indices.data(), GL_STATIC_DRAW);
  glBindVertexArray(0);
}

// ---- textures --------------------------------------------------------------------------------------

uint32_t GlResources::Texture(const std::shared_ptr<engine::Texture>& texture) {
  if (!texture) return white_;
  if (texture->renderTarget) {
    // Its camera has made the target by now: render-texture cameras draw first.
    auto it = targets_.find(texture.get());
    // The owner check keeps a new render texture from showing the picture of a destroyed one that
    // had the same address.
    if (it == targets_.end() || it->second.owner.lock().get() != texture.get()) return white_;
    return it->second.gpu.color;
  }
  TextureEntry& e = textures_[texture.get()];
  if (e.owner.lock() != texture) {
    if (e.id) glDeleteTextures(1, &e.id);
    e = {};
    e.owner = texture;
  }
  if (e.version != texture->version) {
    // Recorded before the attempt, so a texture that fails is not read from disk again on each
    // call; it stays white until its version changes.
    e.version = texture->version;
    // When an update fails, the earlier picture is dropped too, so the texture turns white instead
    // of showing outdated content.
    if (!UploadTexture(e, *texture) && e.id) {
      glDeleteTextures(1, &e.id);
      e.id = 0;
    }
  }
  return e.id ? e.id : white_;
}

// Pixels in memory win over the image file. False means nothing was uploaded and `e.id` is
// untouched; the caller then decides what happens to the old picture.
bool GlResources::UploadTexture(TextureEntry& e, const engine::Texture& t) {
  auto replace = [&](int w, int h, const uint8_t* rgba) {
    ++counts_.textureUploads;
    if (e.id) glDeleteTextures(1, &e.id);
    e.id = NewTexture(w, h, rgba, t.filterPoint, t.wrapRepeat);
    return true;
  };
  if (!t.rgba.empty()) {
    if (t.width <= 0 || t.height <= 0 || t.rgba.size() != static_cast<size_t>(t.width) * t.height * 4) {
      // insert reports true only the first time a key is added, which limits the warning to one
      // per texture name.
      if (warned_.insert("size:" + t.name).second)
        Log::Warning("GlResources: texture '" + t.name + "' has " + std::to_string(t.rgba.size()) +
                     " bytes for " + std::to_string(t.width) + "x" + std::to_string(t.height) +
                     " pixels; drawn white");
      return false;
    }
    return replace(t.width, t.height, t.rgba.data());
  }
  // A texture with neither pixels nor a file has nothing to report, so it becomes white without a
  // warning.
  if (t.contentKey.empty()) return false;
  std::filesystem::path file = std::filesystem::path(contentFolder_) / t.contentKey;
  std::optional<RgbaImage> image;
  if (std::filesystem::is_regular_file(file)) image = ReadImageFile(file.string());
  if (!image) {
    if (warned_.insert("file:" + t.contentKey).second)
      Log::Warning("GlResources: texture '" + t.contentKey + "' is not a readable image in " +
                   contentFolder_ + "; drawn white");
    return false;
  }
  // Files list rows from the top; textures start at the bottom.
  std::vector<uint8_t> flipped(image->pixels.size());
  size_t row = static_cast<size_t>(image->width) * 4;
  // Row y goes to height - 1 - y: with three rows, 0 goes to 2, 1 stays and 2 goes to 0.
  for (int y = 0; y < image->height; ++y)
    std::memcpy(flipped.data() + row * (image->height - 1 - y), image->pixels.data() + row * y, row);
  return replace(image->width, image->height, flipped.data());
}

// Reuses the framebuffer while the size is unchanged; a new size rebuilds it and loses the old
// picture. Null means the texture cannot be drawn into. A rebuild leaves the default framebuffer
// bound, so callers bind the result themselves.
const GpuTarget* GlResources::Target(const std::shared_ptr<RenderTexture>& texture) {
  if (!texture) return nullptr;
  TargetEntry& e = targets_[texture.get()];
  if (e.owner.lock() != texture) {
    FreeTarget(e.gpu);
    e.owner = texture;
  }
  // A framebuffer attachment with a zero side is incomplete, so each side is at least one pixel.
  int w = std::max(1, texture->width), h = std::max(1, texture->height);
  if (e.gpu.fbo && e.gpu.width == w && e.gpu.height == h) return &e.gpu;
  FreeTarget(e.gpu);
  ++counts_.textureUploads;
  e.gpu.width = w;
  e.gpu.height = h;
  e.gpu.color = NewTexture(w, h, nullptr, texture->filterPoint);
  glGenFramebuffers(1, &e.gpu.fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, e.gpu.fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, e.gpu.color, 0);
  // Any positive depthBits gets the same 24-bit buffer; zero leaves the target without depth.
  if (texture->depthBits > 0) {
    glGenRenderbuffers(1, &e.gpu.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, e.gpu.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, e.gpu.depth);
  }
  GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    if (warned_.insert("target:" + texture->name).second)
      Log::Error("GlResources: render texture '" + texture->name + "' (" + std::to_string(w) + "x" +
                 std::to_string(h) + ") cannot be drawn into; its camera draws nothing");
    FreeTarget(e.gpu);
    // With the entry gone, Texture() answers white for this render texture, and the next call here
    // tries again. `e` must not be touched after this.
    targets_.erase(texture.get());
    return nullptr;
  }
  return &e.gpu;
}

// ---- atlas ---------------------------------------------------------------------------------------

namespace {

// Sets every pixel of the bound size x size texture to the atlas's clear colour, a band of rows at a
// time so no page-sized buffer is made.
void ClearAtlasTexture(int size) {
  // For a 1024-pixel page the band takes 64 KB, where the whole page would take 4 MB.
  const int rows = std::min(size, 16);
  std::vector<uint8_t> band(static_cast<size_t>(size) * rows * 4);
  for (size_t i = 0; i < band.size(); i += 4) std::memcpy(&band[i], AtlasUploads::kClear, 4);
  // The last band is cut to what remains: a size of 40 goes up as 16, 16 and 8 rows.
  for (int y = 0; y < size; y += rows)
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y, size, std::min(rows, size - y), GL_RGBA, GL_UNSIGNED_BYTE,
                    band.data());
}

}  // namespace

// Makes page i here mirror page i of the atlas. It takes the atlas's pending uploads, so it has to
// run before anything is drawn with glyphs or sprites added since the last call.
void GlResources::SyncAtlas(UiAtlas& atlas) {
  const auto& pages = atlas.pages();
  // Textures of surplus pages are deleted first, since the resize below would discard their ids.
  for (size_t i = pages.size(); i < pages_.size(); ++i)
    if (pages_[i].id) glDeleteTextures(1, &pages_[i].id);
  pages_.resize(pages.size());
  for (size_t i = 0; i < pages.size(); ++i) {
    PageEntry& e = pages_[i];
    const int size = pages[i]->size;
    const bool work = atlas.TakeUploads(static_cast<int>(i), atlasWork_);
    if (!work && e.id && e.size == size) continue;
    ++counts_.atlasUploads;
    if (!e.id || e.size != size) {
      if (e.id) glDeleteTextures(1, &e.id);
      e.id = NewTexture(size, size, nullptr, false);
      e.size = size;
      atlasWork_.clear = true;  // a new texture's pixels are undefined
    } else {
      glBindTexture(GL_TEXTURE_2D, e.id);
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Zero means rows are tightly packed, which is how the rectangles lie in the upload buffer.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    if (atlasWork_.clear) {
      ClearAtlasTexture(size);
      counts_.atlasBytes += int64_t{size} * size * 4;
    }
    // The rectangles' pixels lie back to back in one buffer and this is the running byte offset:
    // after an 8x8 rectangle the next one starts at 256.
    size_t at = 0;
    for (const AtlasRect& r : atlasWork_.rects) {
      const size_t bytes = static_cast<size_t>(r.width) * r.height * 4;
      // A rectangle outside the page or past the buffer's end stops the loop, because the offsets
      // of those after it depend on its size.
      if (r.x < 0 || r.y < 0 || r.width <= 0 || r.height <= 0 || r.x + r.width > size ||
          r.y + r.height > size || at + bytes > atlasWork_.rgba.size())
        break;
      glTexSubImage2D(GL_TEXTURE_2D, 0, r.x, r.y, r.width, r.height, GL_RGBA, GL_UNSIGNED_BYTE,
                      atlasWork_.rgba.data() + at);
      at += bytes;
    }
    counts_.atlasBytes += static_cast<int64_t>(at);
    e.version = pages[i]->version;
  }
  // A burst of new text (the first screen) is not kept around once it is on the GPU.
  if (atlasWork_.rgba.capacity() > (64u << 10)) atlasWork_ = {};
}

uint32_t GlResources::AtlasPage(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= pages_.size() || !pages_[static_cast<size_t>(index)].id)
    return white_;
  // SyncAtlas replaces the texture when a page changes size, so an id should not be kept across
  // that call.
  return pages_[static_cast<size_t>(index)].id;
}

// ---- text ------------------------------------------------------------------------------------------

const GpuText* GlResources::Text(std::string_view text, int pixelSize, bool bold, bool italic) {
  // The rasteriser is asked on each call; what is cached is the GL texture, found by the bitmap's
  // id. One id must therefore always stand for the same pixels. Null means there is nothing to
  // draw.
  if (!raster_ || text.empty() || pixelSize <= 0) return nullptr;
  std::shared_ptr<const TextBitmap> bitmap = raster_(text, pixelSize, bold, italic);
  if (!bitmap || bitmap->empty() ||
      bitmap->rgba.size() != static_cast<size_t>(bitmap->width) * bitmap->height * 4)
    return nullptr;
  TextEntry& e = texts_[bitmap->id];
  if (!e.gpu.texture) {
    ++counts_.textUploads;
    e.gpu = {NewTexture(bitmap->width, bitmap->height, bitmap->rgba.data(), false), bitmap->width,
             bitmap->height, bitmap->ascent};
  }
  // Marks the text as in use, which is what keeps Sweep from freeing it.
  e.lastUsed = frame_;
  return &e.gpu;
}

// ---- housekeeping ----------------------------------------------------------------------------------

void GlResources::Sweep(uint64_t frame, uint64_t keepFrames) {
  // Meshes, textures and targets stay as long as their source object lives, however long they go
  // undrawn. Erasing returns the next entry, so the loop advances only when it keeps one.
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    if (!it->second.owner.expired()) {
      ++it;
      continue;
    }
    FreeMesh(it->second.gpu);
    it = meshes_.erase(it);
  }
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (!it->second.owner.expired()) {
      ++it;
      continue;
    }
    if (it->second.id) glDeleteTextures(1, &it->second.id);
    it = textures_.erase(it);
  }
  for (auto it = targets_.begin(); it != targets_.end();) {
    if (!it->second.owner.expired()) {
      ++it;
      continue;
    }
    FreeTarget(it->second.gpu);
    it = targets_.erase(it);
  }
  for (auto it = texts_.begin(); it != texts_.end();) {
    // Text has no owner to watch, so it goes by age: last used in frame 100 with keepFrames 60, it
    // survives frame 160 and is freed in 161. Adding on the left avoids an unsigned subtraction
    // that would wrap in the first frames.
    if (it->second.lastUsed + keepFrames >= frame) {
      ++it;
      continue;
    }
    glDeleteTextures(1, &it->second.gpu.texture);
    it = texts_.erase(it);
  }
}

}  // namespace engine
