// Device resources: vertex formats, textures and vertex buffers with their
// CPU copies (a texture's only until GL holds its pixels).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string>

#include "platform/video_internal.h"

namespace plat {

uint32_t gGlContextSerial = 0;
DeviceImpl* gLiveDevice = nullptr;

void WarnOnce(const char* key, const char* message, uint32_t value) {
  static std::set<std::string> seen;
  std::string id = std::string(key) + ":" + std::to_string(value);
  if (seen.insert(id).second) {
    std::fprintf(stderr, "video: %s (%u)\n", message, value);
  }
}

namespace {

VertexLayout BuildLayout(uint32_t fvf) {
  VertexLayout layout;
  layout.fvf = fvf;
  uint32_t offset = 0;
  uint32_t position = fvf & kFvfPositionMask;
  if (position == kFvfXyz) {
    offset = 12;
  } else if (position == kFvfXyzRhw) {
    offset = 16;
    layout.pretransformed = true;
  } else {
    return layout;  // no position, or a blended position: not drawn
  }
  const uint32_t known = kFvfPositionMask | kFvfNormal | kFvfPSize | kFvfDiffuse | kFvfSpecular | kFvfTexCountMask;
  if ((fvf & ~known) != 0) return layout;
  if ((fvf & kFvfNormal) != 0) {
    if (layout.pretransformed) return layout;
    layout.normal = static_cast<int>(offset);
    offset += 12;
  }
  if ((fvf & kFvfPSize) != 0) offset += 4;
  if ((fvf & kFvfDiffuse) != 0) {
    layout.diffuse = static_cast<int>(offset);
    offset += 4;
  }
  if ((fvf & kFvfSpecular) != 0) {
    layout.specular = static_cast<int>(offset);
    offset += 4;
  }
  layout.texCount = (fvf & kFvfTexCountMask) >> kFvfTexCountShift;
  if (layout.texCount > 8) return layout;
  if (layout.texCount > 0) layout.texCoord = static_cast<int>(offset);
  offset += 8 * layout.texCount;
  layout.stride = offset;
  layout.valid = true;
  return layout;
}

}  // namespace

const VertexLayout& DecodeVertexFormat(uint32_t fvf) {
  // Formats are decoded once; the game uses a handful of them. Each layout
  // stays in place as formats are added (collected draws point at theirs).
  static std::vector<std::unique_ptr<VertexLayout>> layouts;
  for (const std::unique_ptr<VertexLayout>& layout : layouts) {
    if (layout->fvf == fvf) return *layout;
  }
  layouts.push_back(std::make_unique<VertexLayout>(BuildLayout(fvf)));
  return *layouts.back();
}

uint32_t VertexSize(uint32_t fvf) {
  const VertexLayout& layout = DecodeVertexFormat(fvf);
  return layout.valid ? layout.stride : 0;
}

// --- textures -------------------------------------------------------------

namespace {

uint32_t FullChain(uint32_t width, uint32_t height) {
  uint32_t levels = 1;
  uint32_t size = std::max(width, height);
  while (size > 1) {
    size >>= 1;
    ++levels;
  }
  return levels;
}

uint32_t LevelSize(uint32_t size, uint32_t level) { return std::max(1u, size >> level); }

}  // namespace

BaseTexture::BaseTexture(bool cube, Format format, uint32_t levels) : cube_(cube), format_(format), levels_(levels) {}

namespace {

BaseTexture* gDroppedCopies = nullptr;  // the first texture without a CPU copy

}  // namespace

BaseTexture::~BaseTexture() {
  DeviceImpl::UnlinkDropped(this);
  if (glName_ != 0 && glContextSerial_ == gGlContextSerial && gGlContextSerial != 0) {
    GLuint name = glName_;
    glDeleteTextures(1, &name);
  }
}

// The images of a texture, one by one: the GL target and level of each, its
// pixels and their count. Null past the last.
std::vector<uint32_t>* DeviceImpl::ImageOf(BaseTexture* texture, uint32_t index, GLenum* target, GLint* level,
                                           size_t* count) {
  const uint32_t levels = texture->LevelCount();
  if (texture->IsCube()) {
    auto* cube = static_cast<CubeTexture*>(texture);
    if (index >= 6 * levels) return nullptr;
    *target = GlCubeFace(index / levels);
    *level = static_cast<GLint>(index % levels);
    *count = static_cast<size_t>(cube->Edge(index % levels)) * cube->Edge(index % levels);
    return &cube->pixels_[index];
  }
  auto* flat = static_cast<Texture*>(texture);
  if (index >= levels) return nullptr;
  *target = GL_TEXTURE_2D;
  *level = static_cast<GLint>(index);
  *count = static_cast<size_t>(flat->Width(index)) * flat->Height(index);
  return &flat->pixels_[index];
}

void DeviceImpl::UnlinkDropped(BaseTexture* texture) {
  if (!texture->copyDropped_) return;
  if (texture->droppedPrev_ != nullptr) texture->droppedPrev_->droppedNext_ = texture->droppedNext_;
  if (texture->droppedNext_ != nullptr) texture->droppedNext_->droppedPrev_ = texture->droppedPrev_;
  if (gDroppedCopies == texture) gDroppedCopies = texture->droppedNext_;
  texture->droppedPrev_ = texture->droppedNext_ = nullptr;
  texture->copyDropped_ = false;
}

// Just uploaded into this device's context.
void DeviceImpl::DropCopy(BaseTexture* texture) {
  if (texture->copyDropped_) return;
  GLenum target = 0;
  GLint level = 0;
  size_t count = 0;
  for (uint32_t i = 0; std::vector<uint32_t>* pixels = ImageOf(texture, i, &target, &level, &count); ++i) {
    std::vector<uint32_t>().swap(*pixels);
  }
  texture->copyDropped_ = true;
  texture->droppedNext_ = gDroppedCopies;
  if (gDroppedCopies != nullptr) gDroppedCopies->droppedPrev_ = texture;
  gDroppedCopies = texture;
}

// Reads the pixels back from GL: as exact as the upload, but for the alpha
// of X8R8G8B8, which GL does not keep (it reads back as opaque).
void DeviceImpl::RestoreCopy(BaseTexture* texture) {
  if (!texture->copyDropped_) return;
  UnlinkDropped(texture);
  Flush();
  BindOnActiveUnit(texture);
  MarkDirty(kDirtyStage0 | kDirtyStage1);  // the stages bind their own again
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  GLenum target = 0;
  GLint level = 0;
  size_t count = 0;
  for (uint32_t i = 0; std::vector<uint32_t>* pixels = ImageOf(texture, i, &target, &level, &count); ++i) {
    pixels->resize(count);
    glGetTexImage(target, level, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels->data());
  }
}

// Before this device's context goes: every texture takes its copy back.
void DeviceImpl::RestoreAllCopies() {
  while (gDroppedCopies != nullptr) RestoreCopy(gDroppedCopies);
}

// A texture about to be read or written on the CPU has its copy; one
// written after an upload keeps it.
void DeviceImpl::TakeCopyBack(BaseTexture* texture, bool forWriting) {
  if (texture->copyDropped_ && gLiveDevice != nullptr) gLiveDevice->RestoreCopy(texture);
  if (forWriting && texture->glName_ != 0) texture->keepsCopy_ = true;
}

void BaseTexture::PreLoad() {
  if (gLiveDevice != nullptr) gLiveDevice->PreloadTexture(this);
}

// Collected draws go out first: the upload binds the texture on the
// active unit.
void DeviceImpl::PreloadTexture(BaseTexture* texture) {
  if (!texture->dirty_ && texture->glName_ != 0 && texture->glContextSerial_ == contextSerial) return;
  Flush();
  PrepareTexture(texture);
  MarkDirty(kDirtyStage0 | kDirtyStage1);  // the stages bind their own again
}

Texture::Texture(uint32_t width, uint32_t height, uint32_t levels, Format format)
    : BaseTexture(false, format, levels == 0 ? FullChain(width, height) : std::min(levels, FullChain(width, height))),
      width_(width),
      height_(height) {
  pixels_.resize(LevelCount());
  for (uint32_t level = 0; level < LevelCount(); ++level) {
    pixels_[level].assign(static_cast<size_t>(Width(level)) * Height(level), 0xFF000000u);
  }
}

// Unbinding happens here, while the pixels still exist, since collected
// draws that use the texture go out first.
Texture::~Texture() {
  if (gLiveDevice != nullptr) gLiveDevice->ForgetTexture(this);
}

uint32_t Texture::Width(uint32_t level) const { return LevelSize(width_, level); }
uint32_t Texture::Height(uint32_t level) const { return LevelSize(height_, level); }

bool Texture::WriteLevel(uint32_t level, const uint32_t* argb) {
  if (level >= LevelCount() || argb == nullptr) return false;
  if (gLiveDevice != nullptr) gLiveDevice->FlushIfBound(this);
  DeviceImpl::TakeCopyBack(this, true);
  std::memcpy(pixels_[level].data(), argb, pixels_[level].size() * sizeof(uint32_t));
  dirty_ = true;
  return true;
}

uint32_t* Texture::LockLevel(uint32_t level) {
  if (level >= LevelCount()) return nullptr;
  if (gLiveDevice != nullptr) gLiveDevice->FlushIfBound(this);
  DeviceImpl::TakeCopyBack(this, true);
  return pixels_[level].data();
}

void Texture::UnlockLevel(uint32_t level) {
  if (level < LevelCount()) dirty_ = true;
}

const uint32_t* Texture::LevelPixels(uint32_t level) const {
  if (level >= LevelCount()) return nullptr;
  DeviceImpl::TakeCopyBack(const_cast<Texture*>(this), false);
  return pixels_[level].data();
}

CubeTexture::CubeTexture(uint32_t edge, uint32_t levels, Format format)
    : BaseTexture(true, format, levels == 0 ? FullChain(edge, edge) : std::min(levels, FullChain(edge, edge))),
      edge_(edge) {
  pixels_.resize(6 * static_cast<size_t>(LevelCount()));
  for (uint32_t face = 0; face < 6; ++face) {
    for (uint32_t level = 0; level < LevelCount(); ++level) {
      pixels_[face * LevelCount() + level].assign(static_cast<size_t>(Edge(level)) * Edge(level), 0xFF000000u);
    }
  }
}

CubeTexture::~CubeTexture() {
  if (gLiveDevice != nullptr) gLiveDevice->ForgetTexture(this);
}

uint32_t CubeTexture::Edge(uint32_t level) const { return LevelSize(edge_, level); }

bool CubeTexture::WriteFace(CubeFace face, uint32_t level, const uint32_t* argb) {
  uint32_t* dest = LockFace(face, level);
  if (dest == nullptr || argb == nullptr) return false;
  std::memcpy(dest, argb, static_cast<size_t>(Edge(level)) * Edge(level) * sizeof(uint32_t));
  dirty_ = true;
  return true;
}

uint32_t* CubeTexture::LockFace(CubeFace face, uint32_t level) {
  if (face > kCubeFaceNegativeZ || level >= LevelCount()) return nullptr;
  if (gLiveDevice != nullptr) gLiveDevice->FlushIfBound(this);
  DeviceImpl::TakeCopyBack(this, true);
  return pixels_[face * LevelCount() + level].data();
}

void CubeTexture::UnlockFace(CubeFace face, uint32_t level) {
  if (face <= kCubeFaceNegativeZ && level < LevelCount()) dirty_ = true;
}

const uint32_t* CubeTexture::FacePixels(CubeFace face, uint32_t level) const {
  if (face > kCubeFaceNegativeZ || level >= LevelCount()) return nullptr;
  DeviceImpl::TakeCopyBack(const_cast<CubeTexture*>(this), false);
  return pixels_[face * LevelCount() + level].data();
}

// --- vertex buffers ---------------------------------------------------------

VertexBuffer::VertexBuffer(uint32_t bytes, uint32_t fvf) : bytes_(bytes, 0), fvf_(fvf) {}

VertexBuffer::~VertexBuffer() {
  if (gLiveDevice != nullptr) gLiveDevice->ForgetVertexBuffer(this);
}

void* VertexBuffer::Lock(uint32_t offset, uint32_t size) {
  if (size == 0) size = Size() >= offset ? Size() - offset : 0;
  if (offset > Size() || size > Size() - offset || Size() == 0) return nullptr;
  return bytes_.data() + offset;
}

void VertexBuffer::Unlock() { ++serial_; }

}  // namespace plat
