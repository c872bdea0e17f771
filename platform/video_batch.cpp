// Drawing: vertices of every format are converted to one layout, strips and
// fans become lists, and consecutive draws from memory that share their state
// are collected into one GL draw. Their positions go through the world
// matrix on the CPU, so a new world matrix does not end the collection; a
// state change, a draw from a buffer, the end of a scene or a present does.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/video_internal.h"

namespace plat {

namespace {

// Number of vertices (or indices) that primitiveCount primitives use; 0 for
// a type the device does not draw.
uint64_t ElementCount(PrimitiveType type, uint32_t primitiveCount) {
  uint64_t n = primitiveCount;
  // clang-format off
  switch (type) {
    case kPrimPointList: return n;
    case kPrimLineList: return n * 2;
    case kPrimLineStrip: return n + 1;
    case kPrimTriangleList: return n * 3;
    case kPrimTriangleStrip:
    case kPrimTriangleFan: return n + 2;
    default: return 0;
  }
  // clang-format on
}

// The elements of the primitives as a list: strips keep every triangle's
// winding and put first the vertex a flat-shaded triangle takes its colour
// from; fans do the same around their first vertex.
GLenum ExpandElements(PrimitiveType type, uint32_t primitiveCount, std::vector<uint32_t>* out) {
  out->clear();
  uint32_t p = primitiveCount;
  switch (type) {
    case kPrimPointList:
      for (uint32_t i = 0; i < p; ++i) out->push_back(i);
      return GL_POINTS;
    case kPrimLineList:
      for (uint32_t i = 0; i < 2 * p; ++i) out->push_back(i);
      return GL_LINES;
    case kPrimLineStrip:
      for (uint32_t i = 0; i < p; ++i) {
        out->push_back(i);
        out->push_back(i + 1);
      }
      return GL_LINES;
    case kPrimTriangleList:
      for (uint32_t i = 0; i < 3 * p; ++i) out->push_back(i);
      return GL_TRIANGLES;
    case kPrimTriangleStrip:
      for (uint32_t i = 0; i < p; ++i) {
        out->push_back(i);
        out->push_back((i & 1) == 0 ? i + 1 : i + 2);
        out->push_back((i & 1) == 0 ? i + 2 : i + 1);
      }
      return GL_TRIANGLES;
    case kPrimTriangleFan:
      for (uint32_t i = 0; i < p; ++i) {
        out->push_back(i + 1);
        out->push_back(i + 2);
        out->push_back(0);
      }
      return GL_TRIANGLES;
    default:
      return GL_POINTS;
  }
}

float ReadFloat(const uint8_t* p) {
  float f;
  std::memcpy(&f, p, sizeof f);
  return f;
}

void ReadColor(const uint8_t* p, uint8_t out[4]) {
  uint32_t argb;
  std::memcpy(&argb, p, sizeof argb);
  out[0] = static_cast<uint8_t>(argb >> 16);
  out[1] = static_cast<uint8_t>(argb >> 8);
  out[2] = static_cast<uint8_t>(argb);
  out[3] = static_cast<uint8_t>(argb >> 24);
}

// Inverse transpose of the upper 3x3 of m (normals of row vectors transform
// by it); m's own 3x3 when it is singular.
Matrix NormalMatrixOf(const Matrix& m) {
  const float(&a)[4][4] = m.m;
  float c00 = a[1][1] * a[2][2] - a[1][2] * a[2][1];
  float c01 = a[1][2] * a[2][0] - a[1][0] * a[2][2];
  float c02 = a[1][0] * a[2][1] - a[1][1] * a[2][0];
  float det = a[0][0] * c00 + a[0][1] * c01 + a[0][2] * c02;
  Matrix out = Matrix::Identity();
  if (det == 0.0f || !std::isfinite(det)) {
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) out.m[r][c] = a[r][c];
    }
    return out;
  }
  // The cofactor matrix divided by the determinant is the inverse transpose.
  float inv = 1.0f / det;
  out.m[0][0] = c00 * inv;
  out.m[0][1] = c01 * inv;
  out.m[0][2] = c02 * inv;
  out.m[1][0] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) * inv;
  out.m[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) * inv;
  out.m[1][2] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) * inv;
  out.m[2][0] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) * inv;
  out.m[2][1] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) * inv;
  out.m[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) * inv;
  return out;
}

}  // namespace

void DeviceImpl::ConvertVertices(const uint8_t* vertices, uint32_t stride, uint32_t count, const VertexLayout& layout,
                                 bool worldSpace, std::vector<GlVertex>* out) {
  if (worldSpace && layout.normal >= 0 && (!normalMatrixValid || !(normalSource == world))) {
    normalMatrix = NormalMatrixOf(world);
    normalSource = world;
    normalMatrixValid = true;
  }
  const float(&w)[4][4] = world.m;
  const float(&n)[4][4] = normalMatrix.m;
  size_t base = out->size();
  out->resize(base + count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* src = vertices + static_cast<size_t>(i) * stride;
    GlVertex& v = (*out)[base + i];
    float x = ReadFloat(src), y = ReadFloat(src + 4), z = ReadFloat(src + 8);
    if (layout.pretransformed) {
      // Pixel position and depth, with the reciprocal of w for perspective-
      // correct interpolation.
      float rhw = ReadFloat(src + 12);
      float pw = rhw > 0.0f && std::isfinite(rhw) ? 1.0f / rhw : 1.0f;
      v.x = x * pw;
      v.y = y * pw;
      v.z = z * pw;
      v.w = pw;
    } else if (worldSpace) {
      v.x = x * w[0][0] + y * w[1][0] + z * w[2][0] + w[3][0];
      v.y = x * w[0][1] + y * w[1][1] + z * w[2][1] + w[3][1];
      v.z = x * w[0][2] + y * w[1][2] + z * w[2][2] + w[3][2];
      v.w = x * w[0][3] + y * w[1][3] + z * w[2][3] + w[3][3];
    } else {
      v.x = x;
      v.y = y;
      v.z = z;
      v.w = 1.0f;
    }
    if (layout.normal >= 0) {
      const uint8_t* np = src + layout.normal;
      float nx = ReadFloat(np), ny = ReadFloat(np + 4), nz = ReadFloat(np + 8);
      if (worldSpace) {
        v.nx = nx * n[0][0] + ny * n[1][0] + nz * n[2][0];
        v.ny = nx * n[0][1] + ny * n[1][1] + nz * n[2][1];
        v.nz = nx * n[0][2] + ny * n[1][2] + nz * n[2][2];
      } else {
        v.nx = nx;
        v.ny = ny;
        v.nz = nz;
      }
    } else {
      v.nx = v.ny = v.nz = 0.0f;
    }
    if (layout.diffuse >= 0) {
      ReadColor(src + layout.diffuse, v.color);
    } else {
      v.color[0] = v.color[1] = v.color[2] = v.color[3] = 255;
    }
    if (layout.specular >= 0) {
      ReadColor(src + layout.specular, v.specular);
    } else {
      v.specular[0] = v.specular[1] = v.specular[2] = v.specular[3] = 0;
    }
    if (layout.texCoord >= 0) {
      v.u = ReadFloat(src + layout.texCoord);
      v.v = ReadFloat(src + layout.texCoord + 4);
    } else {
      v.u = v.v = 0.0f;
    }
  }
}

// --- magnification ------------------------------------------------------------------

bool DeviceImpl::Stage0UsesMips(GLenum mode, const VertexLayout& layout) const {
  const uint32_t* ss = stageStates[0];
  const BaseTexture* texture = textures[0];
  if (mode != GL_TRIANGLES || layout.texCoord < 0 || texture == nullptr || texture->IsCube()) return false;
  if (ss[kTssColorOp] == kTopDisable || texture->LevelCount() < 2 || ss[kTssMipFilter] == kFilterNone) return false;
  // Only coordinates taken from the vertices as they stand can be judged.
  if (!layout.pretransformed && ((ss[kTssTexCoordIndex] & 0xFFFF0000u) != kTciPassThru ||
                                 (ss[kTssTextureTransformFlags] & 0xFF) != kTtffDisable)) {
    return false;
  }
  // Where magnification and minification filter alike, a magnified draw
  // looks the same with or without its mip levels.
  return GlMagFilter(ss[kTssMagFilter]) == GlMinFilter(ss[kTssMinFilter], kFilterNone, false);
}

namespace {

// The pixels a draw must cover for the cheaper filter to pay for a GL draw
// of its own (a draw costs about as much as filtering that many pixels
// through two mip levels instead of one).
constexpr float kPixelsWorthADraw = 4096.0f;

// A vertex where the rasteriser sees it: pixel position and 1/w, the
// factor that perspective-correct interpolation weights attributes by.
struct PixelVertex {
  float x, y, q;
};

// The largest change of a texture coordinate s (in texels) per pixel step
// along one screen axis anywhere in a triangle and up to two pixels beyond
// its edges (the rasteriser takes its steps between the pixels of 2x2
// blocks). Over the screen s * q and q are affine, with gradients sqGrad and
// qGrad, and a step changes s by (sqGrad - s * qGrad) / q: the numerator is
// affine in s, so it is largest at an extreme of s, which lies within reach
// of the vertices' values (reach: how far s can move in two steps along
// each axis, four texels when every step is within one), and q is at least
// qLeast there.
float StepBound(const float s[3], float sqGrad, float qGrad, float qLeast, float reach) {
  float most = 0.0f;
  for (int k = 0; k < 3; ++k) most = std::max(most, std::fabs(sqGrad - s[k] * qGrad));
  return (most + reach * std::fabs(qGrad)) / qLeast;
}

}  // namespace

bool DeviceImpl::MagnifiesStage0(const GlVertex* vertices, const std::vector<uint32_t>& elements, bool pretransformed,
                                 bool worldSpace, float* area) const {
  *area = 0.0f;
  const auto* texture = static_cast<const Texture*>(textures[0]);
  const float texelsU = static_cast<float>(texture->Width(0));
  const float texelsV = static_cast<float>(texture->Height(0));
  // Positions to clip space as GL takes them (row vectors), and clip space
  // to pixels; the turn-over of y and the depth remap change no distances.
  Matrix toClip = MatrixMultiply(view, projection);
  if (!worldSpace) toClip = MatrixMultiply(world, toClip);
  const float(&m)[4][4] = toClip.m;
  const float halfWidth = 0.5f * static_cast<float>(viewport.width);
  const float halfHeight = 0.5f * static_cast<float>(viewport.height);
  for (size_t first = 0; first + 2 < elements.size(); first += 3) {
    PixelVertex p[3];
    float s[3], t[3];
    for (int k = 0; k < 3; ++k) {
      const GlVertex& v = vertices[elements[first + k]];
      // Pretransformed vertices hold pixels times w.
      float cx = v.x, cy = v.y, cw = v.w, scaleX = 1.0f, scaleY = 1.0f;
      if (!pretransformed) {
        cx = v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0] + v.w * m[3][0];
        cy = v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1] + v.w * m[3][1];
        cw = v.x * m[0][3] + v.y * m[1][3] + v.z * m[2][3] + v.w * m[3][3];
        scaleX = halfWidth;
        scaleY = halfHeight;
      }
      // Behind the eye or at it: not a plain projection.
      if (!(cw > 0.0f) || !std::isfinite(cw)) return false;
      const float q = 1.0f / cw;
      p[k] = {cx * q * scaleX, cy * q * scaleY, q};
      s[k] = v.u * texelsU;
      t[k] = v.v * texelsV;
    }
    const float e1x = p[1].x - p[0].x, e1y = p[1].y - p[0].y;
    const float e2x = p[2].x - p[0].x, e2y = p[2].y - p[0].y;
    const float det = e1x * e2y - e1y * e2x;
    if (det == 0.0f) continue;  // covers no pixel
    *area += 0.5f * std::fabs(det);
    const float inv = 1.0f / det;
    auto gradX = [&](float f0, float f1, float f2) { return ((f1 - f0) * e2y - (f2 - f0) * e1y) * inv; };
    auto gradY = [&](float f0, float f1, float f2) { return ((f2 - f0) * e1x - (f1 - f0) * e2x) * inv; };
    const float qx = gradX(p[0].q, p[1].q, p[2].q), qy = gradY(p[0].q, p[1].q, p[2].q);
    // The least q within two pixels of the triangle.
    const float qLeast = std::min({p[0].q, p[1].q, p[2].q}) - 2.0f * (std::fabs(qx) + std::fabs(qy));
    if (!(qLeast > 0.0f)) return false;
    const float sq[3] = {s[0] * p[0].q, s[1] * p[1].q, s[2] * p[2].q};
    const float tq[3] = {t[0] * p[0].q, t[1] * p[1].q, t[2] * p[2].q};
    constexpr float kReach = 4.0f;
    const float sx = StepBound(s, gradX(sq[0], sq[1], sq[2]), qx, qLeast, kReach);
    const float tx = StepBound(t, gradX(tq[0], tq[1], tq[2]), qx, qLeast, kReach);
    const float sy = StepBound(s, gradY(sq[0], sq[1], sq[2]), qy, qLeast, kReach);
    const float ty = StepBound(t, gradY(tq[0], tq[1], tq[2]), qy, qLeast, kReach);
    // A pixel step of at most one texel: level 0 magnified.
    const float stepX = sx * sx + tx * tx, stepY = sy * sy + ty * ty;
    if (!(std::max(stepX, stepY) <= 1.0f)) return false;  // NaN fails too
  }
  return true;
}

namespace {

void SetClientArray(GlCache& cache, uint32_t slot, GLenum array, bool on) {
  uint32_t value = on ? 1u : 0u;
  if (cache.clientArrays[slot] == value) return;
  if (on) {
    glEnableClientState(array);
  } else {
    glDisableClientState(array);
  }
  cache.clientArrays[slot] = value;
}

}  // namespace

void DeviceImpl::SubmitGl(GLenum mode, const GlVertex* vertices, uint32_t count, const uint32_t* indices,
                          uint32_t indexCount, bool pretransformed, bool useWorld, const VertexLayout& layout,
                          bool magnified) {
  drawMagnified = magnified;
  if (drawMagnified != appliedMagnified) MarkDirty(kDirtyStage0);
  bool hasNormal = layout.normal >= 0;
  bool hasDiffuse = layout.diffuse >= 0;
  bool hasSpecular = layout.specular >= 0;
  bool hasTex = layout.texCoord >= 0;
  for (uint32_t stage = 0; stage < kMaxTextureStages; ++stage) {
    if (textures[stage] != nullptr && textures[stage]->dirty_) {
      MarkDirty(stage == 0 ? kDirtyStage0 : kDirtyStage1);
    }
  }
  ApplyState(pretransformed, useWorld, hasNormal, hasDiffuse, hasSpecular, hasTex);
  const GLsizei stride = sizeof(GlVertex);
  SetClientArray(cache, 7, GL_VERTEX_ARRAY, true);
  glVertexPointer(4, GL_FLOAT, stride, &vertices->x);
  SetClientArray(cache, 0, GL_NORMAL_ARRAY, hasNormal);
  if (hasNormal) {
    glNormalPointer(GL_FLOAT, stride, &vertices->nx);
  } else {
    glNormal3f(0.0f, 0.0f, 0.0f);
  }
  // Vertices without a colour are white and add no specular colour.
  SetClientArray(cache, 1, GL_COLOR_ARRAY, true);
  glColorPointer(4, GL_UNSIGNED_BYTE, stride, vertices->color);
  SetClientArray(cache, 2, GL_SECONDARY_COLOR_ARRAY, true);
  glSecondaryColorPointer(3, GL_UNSIGNED_BYTE, stride, vertices->specular);
  for (uint32_t unit = 0; unit < kMaxTextureStages; ++unit) {
    bool want = cache.units[unit].wantsTexCoords;
    if (cache.clientUnit != unit) {
      glClientActiveTexture(GL_TEXTURE0 + unit);
      cache.clientUnit = unit;
    }
    SetClientArray(cache, 3 + unit, GL_TEXTURE_COORD_ARRAY, want);
    if (want) glTexCoordPointer(2, GL_FLOAT, stride, &vertices->u);
  }
  if (indices != nullptr) {
    glDrawElements(mode, static_cast<GLsizei>(indexCount), GL_UNSIGNED_INT, indices);
  } else {
    glDrawArrays(mode, 0, static_cast<GLsizei>(count));
  }
  ++glDraws;
}

void DeviceImpl::Flush() {
  if (!batch.active) return;
  batch.active = false;
  if (!batch.vertices.empty() && batch.layout != nullptr) {
    SubmitGl(batch.mode, batch.vertices.data(), static_cast<uint32_t>(batch.vertices.size()), nullptr, 0,
             batch.layout->pretransformed, false, *batch.layout, batch.magnified);
  }
  batch.vertices.clear();
}

bool DeviceImpl::Draw(PrimitiveType type, uint32_t primitiveCount, const uint8_t* vertices, uint32_t stride,
                      const uint16_t* indices, uint32_t vertexLimit, bool fromMemory) {
  if (!inScene) {
    WarnOnce("draw-outside-scene", "draw outside a scene refused", type);
    return false;
  }
  const VertexLayout& layout = DecodeVertexFormat(fvf);
  if (!layout.valid) {
    WarnOnce("vertex-format", "vertex format not drawn", fvf);
    return false;
  }
  if (stride < layout.stride || primitiveCount == 0) return false;
  uint64_t elements = ElementCount(type, primitiveCount);
  if (elements == 0 || elements > 0x00FFFFFFu) return false;
  if (indices == nullptr && elements > vertexLimit) return false;
  if (lost || needsReset) return true;  // drawing into a lost device shows nothing
  if (DrawWorkSkipped()) {
    // Every element below the count belongs to a primitive, so each index
    // is checked here as the expanded list would check it.
    for (uint64_t i = 0; indices != nullptr && i < elements; ++i) {
      if (indices[i] >= vertexLimit) return false;
    }
    return true;
  }

  std::vector<uint32_t>& order = scratchIndices;
  GLenum mode = ExpandElements(type, primitiveCount, &order);
  if (indices != nullptr) {
    for (uint32_t& element : order) {
      element = indices[element];
      if (element >= vertexLimit) return false;
    }
  }

  if (fromMemory && indices == nullptr) {
    // Collected: converted in list order, positions in world space.
    if (batch.active && (batch.mode != mode || batch.layout != &layout)) Flush();
    std::vector<GlVertex>& staged = scratch;
    staged.clear();
    ConvertVertices(vertices, stride, static_cast<uint32_t>(elements), layout, !layout.pretransformed, &staged);
    float area = 0.0f;
    const bool magnified =
        Stage0UsesMips(mode, layout) && MagnifiesStage0(staged.data(), order, layout.pretransformed, true, &area);
    // Collected draws that magnify keep the plain filter only while all of
    // them do: a draw of the other kind goes into a GL draw of its own where
    // the magnified pixels this keeps are worth the extra draw.
    if (batch.active && magnified != batch.magnified && (magnified ? area : batch.magnifiedArea) >= kPixelsWorthADraw) {
      Flush();
    }
    if (batch.active) {
      batch.magnified = batch.magnified && magnified;
    } else {
      batch.magnified = magnified;
      batch.magnifiedArea = 0.0f;
    }
    batch.magnifiedArea += area;
    batch.active = true;
    batch.mode = mode;
    batch.layout = &layout;
    for (uint32_t element : order) batch.vertices.push_back(staged[element]);
    if (!batching) Flush();
    return true;
  }

  Flush();
  // Only the vertices the indices reach are converted (a mesh subset uses a
  // part of the mesh's vertices).
  uint32_t first = 0, count = static_cast<uint32_t>(elements);
  if (indices != nullptr) {
    uint32_t low = 0xFFFFFFFFu, high = 0;
    for (uint32_t element : order) {
      low = std::min(low, element);
      high = std::max(high, element);
    }
    first = low;
    count = high - low + 1;
    for (uint32_t& element : order) element -= first;
  }
  std::vector<GlVertex>& converted = scratch;
  converted.clear();
  ConvertVertices(vertices + static_cast<size_t>(first) * stride, stride, count, layout, false, &converted);
  float area = 0.0f;
  const bool magnified =
      Stage0UsesMips(mode, layout) && MagnifiesStage0(converted.data(), order, layout.pretransformed, false, &area);
  SubmitGl(mode, converted.data(), count, order.data(), static_cast<uint32_t>(order.size()), layout.pretransformed,
           !layout.pretransformed, layout, magnified);
  return true;
}

}  // namespace plat
