// GPU copies of the runtime's render data, made on first use and kept while they are drawn:
//   meshes    one vertex array per Mesh, uploaded again when its version changes
//   textures  one texture per Texture, uploaded again when its version changes; content textures
//             are read from the content folder once (a missing file draws white, warned once)
//   targets   a framebuffer per RenderTexture, whose colour texture is what the texture look-up
//             returns for it, so a UI image or a material can show what its camera drew
//   text      a texture per bitmap of the text rasteriser (SdlText), by the bitmap's id (world text)
//   atlas     a texture per page of the UI atlas, the only copy of its pixels: what the atlas adds or
//             empties reaches it as sub-rect uploads
// Entries are keyed by address and hold a weak reference to their source, so an asset freed and
// another made at the same address is never mistaken for the old one. Sweep() frees what was
// released or has not been drawn for a while. Needs the GL context current.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/backend/sdl/SdlText.h"
#include "engine/render/UiAtlas.h"

namespace engine {

class Mesh;
struct Texture;
struct RenderTexture;

struct GpuMesh {
  uint32_t vao = 0, vbo = 0, ibo = 0;
  struct Range {
    uint32_t first = 0, count = 0;  // in indices
  };
  std::vector<Range> subMeshes;
  uint32_t indexType = 0x1405;  // GL_UNSIGNED_INT, or GL_UNSIGNED_SHORT for small meshes
  uint32_t indexSize = 4;       // bytes per index
};

struct GpuTarget {
  uint32_t fbo = 0, color = 0, depth = 0;
  int width = 0, height = 0;
};

// Sets `text` at `pixelSize` in a style; an empty bitmap (or null) when there is nothing to draw.
using TextRasterFn = std::function<std::shared_ptr<const TextBitmap>(std::string_view text, int pixelSize,
                                                                     bool bold, bool italic)>;

struct GpuText {
  uint32_t texture = 0;
  int width = 0, height = 0;  // pixels
  int ascent = 0;             // rows from the top to the baseline
};

struct ResourceCounts {
  int meshUploads = 0;
  int textureUploads = 0;
  int textUploads = 0;
  int atlasUploads = 0;    // atlas pages brought up to date
  int64_t atlasBytes = 0;  // pixel bytes sent to them
};

class GlResources {
 public:
  GlResources();
  ~GlResources();
  GlResources(const GlResources&) = delete;
  GlResources& operator=(const GlResources&) = delete;

  // Where content textures are read from.
  void SetContentFolder(std::string folder) { contentFolder_ = std::move(folder); }
  void SetTextRasteriser(TextRasterFn fn) { raster_ = std::move(fn); }
  bool HasTextRasteriser() const { return static_cast<bool>(raster_); }

  // Null for a mesh with no vertices.
  const GpuMesh* Mesh(const std::shared_ptr<engine::Mesh>& mesh);
  // The texture to sample: a 1x1 white one for none or one that cannot be loaded.
  uint32_t Texture(const std::shared_ptr<engine::Texture>& texture);
  uint32_t White() const { return white_; }
  // The framebuffer of a render texture, (re)made at its present size.
  const GpuTarget* Target(const std::shared_ptr<RenderTexture>& texture);
  // Applies what the UI atlas's pages have pending to their textures (made on a page's first
  // sight; those of pages it no longer has are freed).
  void SyncAtlas(UiAtlas& atlas);
  // The texture of page `index` as of the last SyncAtlas; white for a page it has not seen.
  uint32_t AtlasPage(int index) const;
  // Null when there is no rasteriser or nothing to draw.
  const GpuText* Text(std::string_view text, int pixelSize, bool bold, bool italic = false);

  // The unit quad (0..1 in x and y, facing -z) that sprites and world text are drawn with.
  const GpuMesh& Quad() const { return quad_; }
  // The vertex array of streamed UI and particle vertices, and its buffers.
  uint32_t streamVao() const { return streamVao_; }
  uint32_t streamVbo() const { return streamVbo_; }
  uint32_t streamIbo() const { return streamIbo_; }
  // The per-instance buffer the mesh programs read rows from.
  uint32_t instanceVbo() const { return instanceVbo_; }

  // Frees entries whose source is gone, and text not drawn in the last `keepFrames` frames.
  void Sweep(uint64_t frame, uint64_t keepFrames = 300);
  void BeginFrame(uint64_t frame) {
    frame_ = frame;
    counts_ = {};
  }
  const ResourceCounts& counts() const { return counts_; }
  size_t meshCount() const { return meshes_.size(); }
  size_t textureCount() const { return textures_.size(); }
  size_t textCount() const { return texts_.size(); }

 private:
  struct MeshEntry {
    std::weak_ptr<engine::Mesh> owner;
    uint64_t version = 0;
    GpuMesh gpu;
  };
  struct TextureEntry {
    std::weak_ptr<engine::Texture> owner;
    uint64_t version = 0;
    uint32_t id = 0;
  };
  struct TargetEntry {
    std::weak_ptr<RenderTexture> owner;
    GpuTarget gpu;
  };
  struct TextEntry {
    GpuText gpu;
    uint64_t lastUsed = 0;
  };
  void Upload(MeshEntry& e, const engine::Mesh& mesh);
  bool UploadTexture(TextureEntry& e, const engine::Texture& t);
  static void FreeMesh(GpuMesh& m);
  static void FreeTarget(GpuTarget& t);

  std::unordered_map<const engine::Mesh*, MeshEntry> meshes_;
  std::unordered_map<const engine::Texture*, TextureEntry> textures_;
  std::unordered_map<const engine::Texture*, TargetEntry> targets_;
  std::unordered_map<uint64_t, TextEntry> texts_;  // by bitmap id
  struct PageEntry {
    uint32_t id = 0;
    uint64_t version = 0;
    int size = 0;
  };
  std::vector<PageEntry> pages_;
  AtlasUploads atlasWork_;  // reused while small
  std::unordered_set<std::string> warned_;
  TextRasterFn raster_;
  std::string contentFolder_;
  GpuMesh quad_;
  uint32_t white_ = 0;
  uint32_t streamVao_ = 0, streamVbo_ = 0, streamIbo_ = 0, instanceVbo_ = 0;
  uint64_t frame_ = 0;
  ResourceCounts counts_;
};

}  // namespace engine
