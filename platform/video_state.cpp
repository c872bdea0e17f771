// Applying the device state to GL. The state is kept as the game sets it;
// before each GL draw the groups marked dirty are brought to GL through a
// cache of what GL holds, so that no GL call repeats a value.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/video_internal.h"

namespace plat {

namespace {

// The caps whose enable bit the cache tracks.
constexpr GLenum kCaps[] = {
    GL_DEPTH_TEST, GL_BLEND,  GL_CULL_FACE, GL_LIGHTING, GL_NORMALIZE, GL_COLOR_MATERIAL, GL_ALPHA_TEST, GL_COLOR_SUM,
    GL_LIGHT0,     GL_LIGHT1, GL_LIGHT2,    GL_LIGHT3,   GL_LIGHT4,    GL_LIGHT5,         GL_LIGHT6,     GL_LIGHT7,
};
// Each position in kCaps is the position of the same cap in GlCache::enabled, so the two must have
// equal length; a cap added to one alone stops the build here.
static_assert(sizeof kCaps / sizeof kCaps[0] == sizeof(GlCache::enabled) / sizeof(uint32_t));

// A linear search is enough for so short a table. A cap that is not listed gives -1, which SetCap
// takes as "not cached" and must not use as an index.
int CapIndex(GLenum cap) {
  for (size_t i = 0; i < sizeof kCaps / sizeof kCaps[0]; ++i) {
    if (kCaps[i] == cap) return static_cast<int>(i);
  }
  return -1;
}

// Copies the bit pattern instead of converting the value, so that a float can sit in an array of
// uint32_t and be compared with memcmp: 1.0f becomes 0x3F800000, not 1.
uint32_t FloatBits(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

void ColorToFloats(const ColorValue& c, float out[4]) {
  out[0] = c.r;
  out[1] = c.g;
  out[2] = c.b;
  out[3] = c.a;
}

// Alpha sits in the top byte but goes last in GL's order. For example 0x80FF0000 gives red 1,
// green 0, blue 0 and alpha 128/255, about 0.502.
void ArgbToFloats(uint32_t argb, float out[4]) {
  out[0] = static_cast<float>((argb >> 16) & 0xFF) / 255.0f;
  out[1] = static_cast<float>((argb >> 8) & 0xFF) / 255.0f;
  out[2] = static_cast<float>(argb & 0xFF) / 255.0f;
  out[3] = static_cast<float>((argb >> 24) & 0xFF) / 255.0f;
}

// The fixed matrix applied after the game's projection: depth 0..w becomes
// GL's -w..w, and y is turned over so that the framebuffer holds its rows
// from the top, as the back buffer is read and as the game's pixel rules
// expect (column-major, for glLoadMatrixf). Drawn into the window, whose rows
// run from the bottom, the picture is turned over once more by the window
// origin at the upper left (see video_present.cpp), which keeps the pixel
// rules and the winding as they are here.
constexpr float kClipFixup[16] = {
    1.0f, 0.0f,  0.0f,  0.0f,  //
    0.0f, -1.0f, 0.0f,  0.0f,  //
    0.0f, 0.0f,  2.0f,  0.0f,  //
    0.0f, 0.0f,  -1.0f, 1.0f,  //
};

}  // namespace

// --- mappings, one per enumeration -----------------------------------------------

GLenum GlBlendFactor(uint32_t blend) {
  // clang-format off
  switch (blend) {
    case kBlendZero: return GL_ZERO;
    case kBlendOne: return GL_ONE;
    case kBlendSrcColor: return GL_SRC_COLOR;
    case kBlendInvSrcColor: return GL_ONE_MINUS_SRC_COLOR;
    case kBlendSrcAlpha: return GL_SRC_ALPHA;
    case kBlendInvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case kBlendDestAlpha: return GL_DST_ALPHA;
    case kBlendInvDestAlpha: return GL_ONE_MINUS_DST_ALPHA;
    case kBlendDestColor: return GL_DST_COLOR;
    case kBlendInvDestColor: return GL_ONE_MINUS_DST_COLOR;
    case kBlendSrcAlphaSat: return GL_SRC_ALPHA_SATURATE;
    // An unknown factor still gives a valid GL enum, so glBlendFunc raises no error and the draw
    // goes on.
    default:
      WarnOnce("blend", "blend factor not supported", blend);
      return GL_ONE;
  }
  // clang-format on
}

// Shared by the depth test and the alpha test in ApplyRaster, so the fallback to GL_LEQUAL holds
// for both.
GLenum GlCompareFunc(uint32_t cmp) {
  // clang-format off
  switch (cmp) {
    case kCmpNever: return GL_NEVER;
    case kCmpLess: return GL_LESS;
    case kCmpEqual: return GL_EQUAL;
    case kCmpLessEqual: return GL_LEQUAL;
    case kCmpGreater: return GL_GREATER;
    case kCmpNotEqual: return GL_NOTEQUAL;
    case kCmpGreaterEqual: return GL_GEQUAL;
    case kCmpAlways: return GL_ALWAYS;
    default:
      WarnOnce("compare", "compare function not supported", cmp);
      return GL_LEQUAL;
  }
  // clang-format on
}

// Everything other than flat, unknown values included, is drawn smooth.
GLenum GlShadeModel(uint32_t shade) { return shade == kShadeFlat ? GL_FLAT : GL_SMOOTH; }

GLenum GlPolygonMode(uint32_t fill) {
  // clang-format off
  switch (fill) {
    case kFillPoint: return GL_POINT;
    case kFillWireframe: return GL_LINE;
    default: return GL_FILL;
  }
  // clang-format on
}

// Used for both U and V. ApplyStage calls it for cube textures too, though SetSampler then leaves
// the result unused.
GLenum GlWrapMode(uint32_t address) {
  // clang-format off
  switch (address) {
    case kAddressWrap: return GL_REPEAT;
    case kAddressMirror: return GL_MIRRORED_REPEAT;
    case kAddressClamp: return GL_CLAMP_TO_EDGE;
    case kAddressBorder: return GL_CLAMP_TO_BORDER;
    default:
      WarnOnce("address", "texture address mode not supported", address);
      return GL_REPEAT;
  }
  // clang-format on
}

// Filter 0 (none) as a minification or magnification filter is drawn as point.
GLenum GlMinFilter(uint32_t minFilter, uint32_t mipFilter, bool hasMips) {
  // Anisotropic counts as linear here; no degree of anisotropy is set.
  bool linear = minFilter == kFilterLinear || minFilter == kFilterAnisotropic;
  // Without mip levels a mipmap filter must not be chosen. The caller can also pass hasMips as
  // false for a texture that has levels, to get the plain filter.
  if (!hasMips || mipFilter == kFilterNone) return linear ? GL_LINEAR : GL_NEAREST;
  // In GL's names the first word filters within a level and the last one chooses between levels: a
  // linear minFilter with a point mipFilter gives GL_LINEAR_MIPMAP_NEAREST.
  if (mipFilter == kFilterPoint) return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
  return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
}

GLenum GlMagFilter(uint32_t magFilter) {
  return magFilter == kFilterLinear || magFilter == kFilterAnisotropic ? GL_LINEAR : GL_NEAREST;
}

// GL splits the 2x and 4x operations into a plain operation and a separate scale, so both come
// back together: kTopModulate2x gives GL_MODULATE with *scale 2. The scale is written on every
// path, also for an unsupported operation, where it stays 1.
GLenum GlCombineOp(uint32_t op, float* scale) {
  *scale = 1.0f;
  // clang-format off
  switch (op) {
    // GL_REPLACE reads only source 0, so the caller has to put the selected argument there;
    // ApplyStage does this for kTopSelectArg2 by choosing argument 2 as its first source.
    case kTopSelectArg1:
    case kTopSelectArg2: return GL_REPLACE;
    case kTopModulate: return GL_MODULATE;
    case kTopModulate2x: *scale = 2.0f; return GL_MODULATE;
    case kTopModulate4x: *scale = 4.0f; return GL_MODULATE;
    case kTopAdd: return GL_ADD;
    case kTopAddSigned: return GL_ADD_SIGNED;
    case kTopAddSigned2x: *scale = 2.0f; return GL_ADD_SIGNED;
    case kTopSubtract: return GL_SUBTRACT;
    default:
      WarnOnce("texture-op", "texture operation not supported", op);
      return GL_MODULATE;
  }
  // clang-format on
}

// Only the bits under kTaSelectMask name the source; the modifier bits of the same argument are
// handled by GlCombineOperand, so the two are called in pairs.
GLenum GlCombineSource(uint32_t arg, uint32_t stage) {
  // clang-format off
  switch (arg & kTaSelectMask) {
    case kTaDiffuse: return GL_PRIMARY_COLOR;
    // Stage 0 has no stage before it, so its current colour is the interpolated vertex colour.
    case kTaCurrent: return stage == 0 ? GL_PRIMARY_COLOR : GL_PREVIOUS;
    case kTaTexture: return GL_TEXTURE;
    case kTaTFactor: return GL_CONSTANT;
    default:
      WarnOnce("texture-arg", "texture argument not supported", arg);
      return GL_PRIMARY_COLOR;
  }
  // clang-format on
}

// The alpha combiner accepts only alpha operands, so alpha set to true forces one whatever the
// replicate bit says. In the colour combiner the replicate bit spreads the source's alpha over
// red, green and blue.
GLenum GlCombineOperand(uint32_t arg, bool alpha) {
  bool complement = (arg & kTaComplement) != 0;
  if (alpha || (arg & kTaAlphaReplicate) != 0) return complement ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
  return complement ? GL_ONE_MINUS_SRC_COLOR : GL_SRC_COLOR;
}

// GL numbers the six face targets consecutively as +X, -X, +Y, -Y, +Z, -Z, so face must be 0 to 5
// in that same order.
GLenum GlCubeFace(uint32_t face) { return GL_TEXTURE_CUBE_MAP_POSITIVE_X + face; }

// --- the cache ---------------------------------------------------------------------

void GlCache::Invalidate() {
  // After this every comparison with the cache fails and the next use of each value sends it to
  // GL. That works only as long as kUnknown differs from every real value a field can take,
  // including 0, which several fields use for "off".
  std::fill(std::begin(enabled), std::end(enabled), kUnknown);
  depthFunc = depthMask = blendSrc = blendDst = cullFace = frontFace = kUnknown;
  shadeModel = polygonMode = lightModelAmbient = localViewer = colorMaterial = kUnknown;
  activeUnit = clientUnit = matrixMode = colorMask = kUnknown;
  alphaFunc = alphaRef = kUnknown;
  // These two do not hold GL values but small numbers that ApplyMatrices gives to the kinds of
  // matrix it loads.
  modelviewKey = projectionKey = kUnknown;
  for (Unit& unit : units) {
    unit.target = unit.bound2d = unit.boundCube = kUnknown;
    std::fill(std::begin(unit.combine), std::end(unit.combine), kUnknown);
    unit.texgen = unit.envColor = unit.textureMatrixKey = kUnknown;
  }
  for (uint32_t& array : clientArrays) array = kUnknown;
}

// The cache is written only after the GL call, and a cap outside kCaps goes to GL on every call.
// Caps in the table should be switched through here alone, or the cache no longer matches GL.
void DeviceImpl::SetCap(uint32_t cap, bool on) {
  int index = CapIndex(cap);
  uint32_t value = on ? 1u : 0u;
  if (index >= 0 && cache.enabled[index] == value) return;
  if (on) {
    glEnable(cap);
  } else {
    glDisable(cap);
  }
  if (index >= 0) cache.enabled[index] = value;
}

namespace {

// Texture bindings, enables, environment and texture matrix all belong to the active unit, so this
// has to come before any of those calls.
void SetActiveUnit(GlCache& cache, uint32_t unit) {
  if (cache.activeUnit == unit) return;
  glActiveTexture(GL_TEXTURE0 + unit);
  cache.activeUnit = unit;
}

// The matrix mode is left as it was last set, so code that loads a matrix calls this first instead
// of assuming a mode.
void SetMatrixMode(GlCache& cache, GLenum mode) {
  if (cache.matrixMode == mode) return;
  glMatrixMode(mode);
  cache.matrixMode = mode;
}

}  // namespace

// --- textures --------------------------------------------------------------------

GLenum DeviceImpl::BindOnActiveUnit(BaseTexture* texture) {
  // The target follows the texture's kind; a GL name keeps the target it was first bound to, so
  // one texture must always come through the same branch.
  const GLenum target = texture->IsCube() ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
  glBindTexture(target, texture->glName_);
  // The binding changed behind the cache's back.
  const uint32_t unit = cache.activeUnit < kMaxTextureStages ? cache.activeUnit : 0;
  (texture->IsCube() ? cache.units[unit].boundCube : cache.units[unit].bound2d) = texture->glName_;
  // Handed back so that the caller can set parameters on the texture just bound.
  return target;
}

void DeviceImpl::PrepareTexture(BaseTexture* texture) {
  // A GL name means something only in the context that made it. When contextSerial has moved on,
  // the old number is dropped without being deleted, as it could now belong to another texture.
  bool fresh = texture->glName_ == 0 || texture->glContextSerial_ != contextSerial;
  if (fresh) {
    GLuint name = 0;
    glGenTextures(1, &name);
    texture->glName_ = name;
    texture->glContextSerial_ = contextSerial;
    // A new name has no storage yet, so the levels must be uploaded even if the pixels have not
    // changed.
    texture->dirty_ = true;
    // Zero is neither a filter nor a wrap mode in the values SetSampler gets, except GL_NEAREST's
    // kin, which are nonzero too; the next SetSampler therefore sends all of them.
    texture->glMinFilter_ = texture->glMagFilter_ = texture->glWrapS_ = texture->glWrapT_ = 0;
  }
  // The bind comes before the dirty check because callers need the texture bound in either case,
  // and the parameter and upload calls below act on whatever is bound.
  const GLenum target = BindOnActiveUnit(texture);
  if (!texture->dirty_) return;
  // With GL_RGB8 the unused top byte of an X8R8G8B8 pixel is not stored and alpha samples as 1,
  // whatever that byte holds.
  GLint internal = texture->GetFormat() == kFormatX8R8G8B8 ? GL_RGB8 : GL_RGBA8;
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexParameteri(target, GL_TEXTURE_BASE_LEVEL, 0);
  // GL treats a texture as incomplete when a mipmap filter is used and levels up to the maximum
  // are absent. The limit is the last level present: 4 levels give 3, a single level gives 0.
  glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(texture->LevelCount()) - 1);
  if (texture->IsCube()) {
    auto* cube = static_cast<CubeTexture*>(texture);
    for (uint32_t face = 0; face < 6; ++face) {
      for (uint32_t level = 0; level < cube->LevelCount(); ++level) {
        GLsizei edge = static_cast<GLsizei>(cube->Edge(level));
        // GL_BGRA with GL_UNSIGNED_INT_8_8_8_8_REV reads each pixel as one 32-bit number
        // 0xAARRGGBB, so the pixels need no conversion on the way in.
        glTexImage2D(GlCubeFace(face), static_cast<GLint>(level), internal, edge, edge, 0, GL_BGRA,
                     GL_UNSIGNED_INT_8_8_8_8_REV, cube->FacePixels(static_cast<CubeFace>(face), level));
      }
    }
    // Cube lookups never wrap.
    glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(target, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    // Recorded to agree with the calls above; SetSampler does not touch the wrap modes of a cube
    // texture.
    texture->glWrapS_ = texture->glWrapT_ = GL_CLAMP_TO_EDGE;
  } else {
    auto* flat = static_cast<Texture*>(texture);
    for (uint32_t level = 0; level < flat->LevelCount(); ++level) {
      glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), internal, static_cast<GLsizei>(flat->Width(level)),
                   static_cast<GLsizei>(flat->Height(level)), 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                   flat->LevelPixels(level));
    }
  }
  texture->dirty_ = false;
  // This has to follow the uploads, which read the pixels from the copy.
  if (!texture->keepsCopy_) DropCopy(texture);
}

namespace {

void SetSampler(BaseTexture* texture, GLenum target, uint32_t minFilter, uint32_t magFilter, uint32_t wrapS,
                uint32_t wrapT, uint32_t* cachedMin, uint32_t* cachedMag, uint32_t* cachedS, uint32_t* cachedT) {
  // Filters and wrap modes are part of the GL texture object, not of the unit, so the cached
  // values live in the texture. A texture used by two stages with different filters is switched
  // back and forth here. The texture must be bound to the active unit.
  if (*cachedMin != minFilter) {
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minFilter));
    *cachedMin = minFilter;
  }
  if (*cachedMag != magFilter) {
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(magFilter));
    *cachedMag = magFilter;
  }
  // The wrap modes of a cube texture are fixed when it is uploaded.
  if (texture->IsCube()) return;
  if (*cachedS != wrapS) {
    glTexParameteri(target, GL_TEXTURE_WRAP_S, static_cast<GLint>(wrapS));
    *cachedS = wrapS;
  }
  if (*cachedT != wrapT) {
    glTexParameteri(target, GL_TEXTURE_WRAP_T, static_cast<GLint>(wrapT));
    *cachedT = wrapT;
  }
}

}  // namespace

// --- applying the state ----------------------------------------------------------------

void DeviceImpl::ApplyRaster() {
  const uint32_t* rs = renderStates;
  SetCap(GL_DEPTH_TEST, rs[kRsZEnable] != 0);
  // While the test is off its function has no effect and is not sent. The cache keeps the last
  // function GL got, so a change made meanwhile is noticed once the test is on again.
  if (rs[kRsZEnable] != 0) {
    GLenum func = GlCompareFunc(rs[kRsZFunc]);
    if (cache.depthFunc != func) {
      glDepthFunc(func);
      cache.depthFunc = func;
    }
  }
  // Reduced to 0 or 1 so that two different nonzero settings do not count as a change.
  uint32_t depthMask = rs[kRsZWriteEnable] != 0 ? 1u : 0u;
  if (cache.depthMask != depthMask) {
    glDepthMask(depthMask != 0 ? GL_TRUE : GL_FALSE);
    cache.depthMask = depthMask;
  }
  SetCap(GL_BLEND, rs[kRsAlphaBlendEnable] != 0);
  if (rs[kRsAlphaBlendEnable] != 0) {
    GLenum src = GlBlendFactor(rs[kRsSrcBlend]);
    GLenum dst = GlBlendFactor(rs[kRsDestBlend]);
    // One GL call sets both factors, so a change in either sends the pair.
    if (cache.blendSrc != src || cache.blendDst != dst) {
      glBlendFunc(src, dst);
      cache.blendSrc = src;
      cache.blendDst = dst;
    }
  }
  SetCap(GL_ALPHA_TEST, rs[kRsAlphaTestEnable] != 0);
  if (rs[kRsAlphaTestEnable] != 0) {
    GLenum func = GlCompareFunc(rs[kRsAlphaFunc]);
    // Only the low 8 bits count; GL wants the reference as a fraction, so 0x80 becomes 128/255,
    // about 0.502.
    uint32_t ref = rs[kRsAlphaRef] & 0xFF;
    if (cache.alphaFunc != func || cache.alphaRef != ref) {
      glAlphaFunc(func, static_cast<float>(ref) / 255.0f);
      cache.alphaFunc = func;
      cache.alphaRef = ref;
    }
  }
  // The y turn-over of the projection mirrors the picture in GL's window
  // coordinates, so the winding the game culls is the opposite one there.
  uint32_t cull = rs[kRsCullMode];
  SetCap(GL_CULL_FACE, cull == kCullCw || cull == kCullCcw);
  if (cull == kCullCw || cull == kCullCcw) {
    // GL is told which winding is the front and always culls the back. With kCullCw, a triangle
    // clockwise to the game arrives counter-clockwise in GL; with GL_CW as the front it is a back
    // face and is dropped.
    GLenum front = cull == kCullCw ? GL_CW : GL_CCW;
    if (cache.frontFace != front) {
      glFrontFace(front);
      cache.frontFace = front;
    }
    if (cache.cullFace != GL_BACK) {
      glCullFace(GL_BACK);
      cache.cullFace = GL_BACK;
    }
  }
  GLenum shade = GlShadeModel(rs[kRsShadeMode]);
  if (cache.shadeModel != shade) {
    glShadeModel(shade);
    cache.shadeModel = shade;
  }
  GLenum fill = GlPolygonMode(rs[kRsFillMode]);
  if (cache.polygonMode != fill) {
    glPolygonMode(GL_FRONT_AND_BACK, fill);
    cache.polygonMode = fill;
  }
  // Bits 0 to 3 are red, green, blue and alpha: a mask of 7 writes the colour and leaves the alpha
  // in the framebuffer alone.
  uint32_t mask = rs[kRsColorWriteEnable] & 0xF;
  if (cache.colorMask != mask) {
    glColorMask((mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0, (mask & 8) != 0);
    cache.colorMask = mask;
  }
}

// The three flags describe the draw's vertices, not the device state, which is why ApplyState
// marks lighting dirty whenever the vertex layout changes. The material is sent without a cache,
// each time this runs for a lit draw.
void DeviceImpl::ApplyLighting(bool lit, bool hasDiffuse, bool hasSpecular) {
  const uint32_t* rs = renderStates;
  SetCap(GL_LIGHTING, lit);
  bool specularOn = rs[kRsSpecularEnable] != 0;
  // Unlit vertices add their specular colour when specular is on; lit ones
  // get the separate specular colour of the light model.
  SetCap(GL_COLOR_SUM, !lit && specularOn && hasSpecular);
  // Nothing below affects an unlit draw. The change to a lit one passes through here again, since
  // the lighting render state or the vertex key must change for it.
  if (!lit) return;
  if (hasSpecular && specularOn) {
    WarnOnce("lit-specular", "specular colour of lit vertices not drawn", fvf);
  }
  if (cache.lightModelAmbient != rs[kRsAmbient]) {
    float ambient[4];
    ArgbToFloats(rs[kRsAmbient], ambient);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    cache.lightModelAmbient = rs[kRsAmbient];
  }
  uint32_t local = rs[kRsLocalViewer] != 0 ? 1u : 0u;
  // The colour control never changes, so it needs sending only once after the cache is
  // invalidated; it shares the test of the local viewer, which is unknown at that point.
  if (cache.localViewer != local) {
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, static_cast<GLint>(local));
    glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
    cache.localViewer = local;
  }
  SetCap(GL_NORMALIZE, rs[kRsNormalizeNormals] != 0);
  // The material goes in with colour tracking off, then tracking takes the
  // diffuse colour from the vertices where they carry one.
  SetCap(GL_COLOR_MATERIAL, false);
  float values[4];
  ColorToFloats(material.diffuse, values);
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, values);
  ColorToFloats(material.ambient, values);
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, values);
  ColorToFloats(material.emissive, values);
  glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, values);
  if (specularOn) {
    ColorToFloats(material.specular, values);
  } else {
    // GL has no switch for the specular term alone; a black material colour makes it vanish from
    // every light.
    values[0] = values[1] = values[2] = values[3] = 0.0f;
  }
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, values);
  // GL accepts a shininess from 0 to 128 only and rejects others with an error, which would leave
  // the previous material's value in force.
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(material.power, 0.0f, 128.0f));
  // All three must hold: the vertices carry a diffuse colour, vertex colours are enabled, and the
  // diffuse source is that colour. Otherwise the material's diffuse set above stays in use.
  bool track = hasDiffuse && rs[kRsColorVertex] != 0 && rs[kRsDiffuseMaterialSource] == kMaterialSourceColor1;
  if (track) {
    // The tracked property is chosen before tracking is enabled, because enabling it at once
    // copies the current colour into whatever property is selected.
    if (cache.colorMaterial != GL_DIFFUSE) {
      glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
      cache.colorMaterial = GL_DIFFUSE;
    }
    SetCap(GL_COLOR_MATERIAL, true);
  }
}

void DeviceImpl::ApplyLights() {
  // Light positions and directions are in world space: GL takes them through
  // the modelview matrix in force, here the view.
  SetMatrixMode(cache, GL_MODELVIEW);
  // Only the view is loaded, without the world matrix; with the world included, the lights would
  // move with each object drawn.
  glLoadMatrixf(&view.m[0][0]);
  // The modelview now holds neither of the matrices ApplyMatrices knows by key, so it must load
  // its own again before the draw.
  cache.modelviewKey = GlCache::kUnknown;
  for (uint32_t i = 0; i < Device::kMaxLights; ++i) {
    GLenum id = GL_LIGHT0 + i;
    SetCap(id, lightEnabled[i]);
    // A disabled light's values are not sent, so switching it on must come with kDirtyLights for
    // them to reach GL.
    if (!lightEnabled[i]) continue;
    const Light& light = lights[i];
    float values[4];
    ColorToFloats(light.diffuse, values);
    glLightfv(id, GL_DIFFUSE, values);
    ColorToFloats(light.specular, values);
    glLightfv(id, GL_SPECULAR, values);
    ColorToFloats(light.ambient, values);
    glLightfv(id, GL_AMBIENT, values);
    if (light.type == kLightDirectional) {
      // GL's directional position points toward the light.
      float position[4] = {-light.direction.x, -light.direction.y, -light.direction.z, 0.0f};
      glLightfv(id, GL_POSITION, position);
      // The same GL light may have been a point light before, so its old attenuation is reset to
      // the neutral 1, 0, 0.
      glLightf(id, GL_CONSTANT_ATTENUATION, 1.0f);
      glLightf(id, GL_LINEAR_ATTENUATION, 0.0f);
      glLightf(id, GL_QUADRATIC_ATTENUATION, 0.0f);
    } else {
      if (light.type == kLightSpot) WarnOnce("spot", "spot light drawn as a point light", i);
      float position[4] = {light.position.x, light.position.y, light.position.z, 1.0f};
      glLightfv(id, GL_POSITION, position);
      glLightf(id, GL_CONSTANT_ATTENUATION, light.attenuation0);
      glLightf(id, GL_LINEAR_ATTENUATION, light.attenuation1);
      glLightf(id, GL_QUADRATIC_ATTENUATION, light.attenuation2);
    }
    // A cutoff of 180 degrees makes the light shine in all directions.
    glLightf(id, GL_SPOT_CUTOFF, 180.0f);
  }
}

// The cache keys stand for what is loaded: 1 for pretransformed vertices, 2 for the game's
// projection, 3 for view times world and 4 for the view alone. Each branch replaces the other's
// projection, viewport and depth range, so changing branch reloads them all.
void DeviceImpl::ApplyMatrices(bool pretransformed, bool useWorld) {
  if (pretransformed) {
    // Back-buffer pixels, with pixel centres on whole coordinates: x + 0.5
    // and y + 0.5 in GL's window, rows from the top; depth 0..1 as given.
    uint32_t key = 1;
    if (cache.projectionKey != key || (dirty & kDirtyTransforms) != 0) {
      // For a width of 640, x = 0 gives 1/640 - 1, which the viewport turns into 0.5, the centre
      // of the first pixel. Depth goes through 2z - 1 and the depth range brings it back to z. The
      // size is that of the back buffer, not of the game's viewport.
      float w = static_cast<float>(width);
      float h = static_cast<float>(height);
      float ortho[16] = {
          2.0f / w,
          0.0f,
          0.0f,
          0.0f,  //
          0.0f,
          2.0f / h,
          0.0f,
          0.0f,  //
          0.0f,
          0.0f,
          2.0f,
          0.0f,  //
          1.0f / w - 1.0f,
          1.0f / h - 1.0f,
          -1.0f,
          1.0f  //
      };
      SetMatrixMode(cache, GL_PROJECTION);
      glLoadMatrixf(ortho);
      SetMatrixMode(cache, GL_MODELVIEW);
      glLoadIdentity();
      glViewport(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
      glDepthRange(0.0, 1.0);
      cache.projectionKey = key;
      cache.modelviewKey = key;
    }
    return;
  }
  if (cache.projectionKey != 2 || (dirty & kDirtyTransforms) != 0) {
    SetMatrixMode(cache, GL_PROJECTION);
    // Loaded first and then multiplied, so that a vertex goes through the game's projection before
    // the fix-up.
    glLoadMatrixf(kClipFixup);
    glMultMatrixf(&projection.m[0][0]);
    glViewport(static_cast<GLint>(viewport.x), GlRowOf(viewport.y, viewport.height),
               static_cast<GLsizei>(viewport.width), static_cast<GLsizei>(viewport.height));
    glDepthRange(viewport.minZ, viewport.maxZ);
    cache.projectionKey = 2;
    // The view may have changed along with the projection, as both are under kDirtyTransforms, so
    // the modelview is loaded again too.
    cache.modelviewKey = GlCache::kUnknown;
  }
  uint32_t key = useWorld ? 3u : 4u;
  // The world matrix is compared by value with the one last loaded, so a new one is noticed
  // without a dirty bit and setting an equal one costs no GL call.
  if (cache.modelviewKey != key || (useWorld && !(appliedWorld == world))) {
    SetMatrixMode(cache, GL_MODELVIEW);
    glLoadMatrixf(&view.m[0][0]);
    // GL multiplies on the right, so vertices pass through the world matrix first and the view
    // second.
    if (useWorld) {
      glMultMatrixf(&world.m[0][0]);
      appliedWorld = world;
    }
    cache.modelviewKey = key;
  }
}

void DeviceImpl::ApplyStage(uint32_t stage, bool pretransformed, bool hasTex) {
  const uint32_t* ss = stageStates[stage];
  bool enabled = ss[kTssColorOp] != kTopDisable;
  // The first disabled stage ends the chain: with stage 0 disabled, stage 1 is off whatever its
  // own operation says.
  for (uint32_t earlier = 0; earlier < stage; ++earlier) {
    if (stageStates[earlier][kTssColorOp] == kTopDisable) enabled = false;
  }
  BaseTexture* texture = textures[stage];
  // Records which choice the filter below was made with. It is set before the early return, so it
  // is up to date also when the stage turns out inactive.
  if (stage == 0) appliedMagnified = drawMagnified;
  // A stage without a texture passes the colour of the stage before it.
  bool active = enabled && texture != nullptr;
  GlCache::Unit& unit = cache.units[stage];
  SetActiveUnit(cache, stage);
  uint32_t target = active ? (texture->IsCube() ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D) : 0u;
  // GL prefers the cube map when both targets are enabled on a unit, so the one not wanted is
  // switched off explicitly.
  if (unit.target != target) {
    if (target == GL_TEXTURE_2D) {
      glDisable(GL_TEXTURE_CUBE_MAP);
      glEnable(GL_TEXTURE_2D);
    } else if (target == GL_TEXTURE_CUBE_MAP) {
      glDisable(GL_TEXTURE_2D);
      glEnable(GL_TEXTURE_CUBE_MAP);
    } else {
      glDisable(GL_TEXTURE_2D);
      glDisable(GL_TEXTURE_CUBE_MAP);
    }
    unit.target = target;
  }
  // The upper half says how coordinates are generated; the index in the lower half is not used
  // here.
  uint32_t tci = ss[kTssTexCoordIndex] & 0xFFFF0000u;
  bool generate = active && !pretransformed && tci != kTciPassThru;
  // Set before the early return so that an inactive stage reads false. Generated coordinates
  // replace the vertex's own, so those are not wanted either.
  unit.wantsTexCoords = active && hasTex && !generate;
  if (!active) {
    // Only generation is turned off for an inactive stage. Its combiner and matrix stay in GL and
    // in the cache, and are compared again when the stage comes back.
    if (unit.texgen != 0) {
      glDisable(GL_TEXTURE_GEN_S);
      glDisable(GL_TEXTURE_GEN_T);
      glDisable(GL_TEXTURE_GEN_R);
      unit.texgen = 0;
    }
    return;
  }
  uint32_t& bound = texture->IsCube() ? unit.boundCube : unit.bound2d;
  // The name alone is not enough: a texture from an earlier context can carry the same number as
  // the one bound now, and a bound texture may have new pixels to upload.
  if (bound != texture->glName_ || texture->dirty_ || texture->glContextSerial_ != contextSerial) {
    PrepareTexture(texture);
  }
  GLenum glTarget = static_cast<GLenum>(target);
  // A draw that magnifies the texture everywhere never reaches its mip
  // levels: the plain filter gives the same pixels for less work.
  const bool mips = texture->LevelCount() > 1 && !(stage == 0 && drawMagnified);
  SetSampler(texture, glTarget, GlMinFilter(ss[kTssMinFilter], ss[kTssMipFilter], mips), GlMagFilter(ss[kTssMagFilter]),
             GlWrapMode(ss[kTssAddressU]), GlWrapMode(ss[kTssAddressV]), &texture->glMinFilter_, &texture->glMagFilter_,
             &texture->glWrapS_, &texture->glWrapT_);

  // The combiner.
  float rgbScale = 1.0f, alphaScale = 1.0f;
  uint32_t colorOp = ss[kTssColorOp];
  uint32_t alphaOp = ss[kTssAlphaOp];
  // Entries 0 to 5 hold the colour half and 6 to 11 the alpha half, each as operation, two source
  // and operand pairs, and scale. Every entry is filled on both paths below, as the whole array is
  // compared at once.
  uint32_t combine[12];
  combine[0] = GlCombineOp(colorOp, &rgbScale);
  uint32_t colorArgA = colorOp == kTopSelectArg2 ? ss[kTssColorArg2] : ss[kTssColorArg1];
  combine[1] = GlCombineSource(colorArgA, stage);
  combine[2] = GlCombineOperand(colorArgA, false);
  combine[3] = GlCombineSource(ss[kTssColorArg2], stage);
  combine[4] = GlCombineOperand(ss[kTssColorArg2], false);
  combine[5] = FloatBits(rgbScale);
  // A disabled alpha operation passes the alpha through unchanged. GL_REPLACE ignores the second
  // source, which gets fixed values so that equal setups compare equal.
  if (alphaOp == kTopDisable) {
    combine[6] = GL_REPLACE;
    combine[7] = stage == 0 ? GL_PRIMARY_COLOR : GL_PREVIOUS;
    combine[8] = GL_SRC_ALPHA;
    combine[9] = GL_PRIMARY_COLOR;
    combine[10] = GL_SRC_ALPHA;
  } else {
    combine[6] = GlCombineOp(alphaOp, &alphaScale);
    uint32_t alphaArgA = alphaOp == kTopSelectArg2 ? ss[kTssAlphaArg2] : ss[kTssAlphaArg1];
    combine[7] = GlCombineSource(alphaArgA, stage);
    combine[8] = GlCombineOperand(alphaArgA, true);
    combine[9] = GlCombineSource(ss[kTssAlphaArg2], stage);
    combine[10] = GlCombineOperand(ss[kTssAlphaArg2], true);
  }
  combine[11] = FloatBits(alphaScale);
  if (std::memcmp(unit.combine, combine, sizeof combine) != 0) {
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, static_cast<GLint>(combine[0]));
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_RGB, static_cast<GLint>(combine[1]));
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, static_cast<GLint>(combine[2]));
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC1_RGB, static_cast<GLint>(combine[3]));
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, static_cast<GLint>(combine[4]));
    glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, rgbScale);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, static_cast<GLint>(combine[6]));
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_ALPHA, static_cast<GLint>(combine[7]));
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, static_cast<GLint>(combine[8]));
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC1_ALPHA, static_cast<GLint>(combine[9]));
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA, static_cast<GLint>(combine[10]));
    glTexEnvf(GL_TEXTURE_ENV, GL_ALPHA_SCALE, alphaScale);
    std::memcpy(unit.combine, combine, sizeof combine);
  }
  // The constant colour belongs to the unit in GL, so each unit remembers its own, compared as the
  // packed ARGB value before any conversion.
  if (unit.envColor != renderStates[kRsTextureFactor]) {
    float factor[4];
    ArgbToFloats(renderStates[kRsTextureFactor], factor);
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, factor);
    unit.envColor = renderStates[kRsTextureFactor];
  }

  // Generated coordinates. The game's camera space is GL's eye space (the
  // view matrix is loaded unchanged), so the reflection vector needs no
  // further turn, and the cube faces are uploaded in the same orientation
  // as the lookups expect.
  uint32_t texgen = generate ? tci : 0u;
  if (unit.texgen != texgen) {
    if (texgen == 0) {
      glDisable(GL_TEXTURE_GEN_S);
      glDisable(GL_TEXTURE_GEN_T);
      glDisable(GL_TEXTURE_GEN_R);
    } else {
      GLint mode = GL_REFLECTION_MAP;
      if (texgen == kTciCameraSpaceNormal) {
        mode = GL_NORMAL_MAP;
      } else if (texgen != kTciCameraSpaceReflectionVector) {
        // An unsupported mode is drawn with the reflection map chosen above, and is cached under
        // its own value so that it is not set again.
        WarnOnce("texgen", "texture coordinate generation not supported", texgen);
      }
      glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, mode);
      glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, mode);
      glTexGeni(GL_R, GL_TEXTURE_GEN_MODE, mode);
      glEnable(GL_TEXTURE_GEN_S);
      glEnable(GL_TEXTURE_GEN_T);
      glEnable(GL_TEXTURE_GEN_R);
    }
    unit.texgen = texgen;
  }
  // The texture matrix, where the stage transforms its coordinates.
  bool transform = !pretransformed && (ss[kTssTextureTransformFlags] & 0xFF) != kTtffDisable;
  uint32_t matrixKey = transform ? 1u : 0u;
  // An identity needs loading only once, but a stage that transforms must also reload when its
  // dirty bit is set, as the key 1 does not tell one matrix from another.
  if (unit.textureMatrixKey != matrixKey || (transform && (dirty & (stage == 0 ? kDirtyStage0 : kDirtyStage1)) != 0)) {
    SetMatrixMode(cache, GL_TEXTURE);
    if (transform) {
      glLoadMatrixf(&textureMatrix[stage].m[0][0]);
    } else {
      glLoadIdentity();
    }
    unit.textureMatrixKey = matrixKey;
  }
}

void DeviceImpl::ApplyState(bool pretransformed, bool useWorld, bool hasNormal, bool hasDiffuse, bool hasSpecular,
                            bool hasTex) {
  // One bit per vertex property: untransformed vertices with a normal, a diffuse colour and
  // texture coordinates give 2 + 4 + 16 = 22.
  uint32_t vertexKey = (pretransformed ? 1u : 0u) | (hasNormal ? 2u : 0u) | (hasDiffuse ? 4u : 0u) |
                       (hasSpecular ? 8u : 0u) | (hasTex ? 16u : 0u);
  // Lighting and both stages depend on the vertex layout as well as on the device state, so a new
  // layout makes them dirty even if the game changed nothing. The matrices depend only on the
  // pretransformed bit.
  if (!appliedValid || vertexKey != appliedVertexKey) {
    dirty |= kDirtyLighting | kDirtyStage0 | kDirtyStage1;
    if (!appliedValid || (vertexKey & 1u) != (appliedVertexKey & 1u)) dirty |= kDirtyTransforms;
    appliedVertexKey = vertexKey;
    appliedValid = true;
  }
  if ((dirty & kDirtyRaster) != 0) ApplyRaster();
  if ((dirty & kDirtyLighting) != 0)
    ApplyLighting(renderStates[kRsLighting] != 0 && !pretransformed, hasDiffuse, hasSpecular);
  // Pretransformed draws take no lighting, so the lights stay marked dirty until a draw that can
  // use them.
  if ((dirty & kDirtyLights) != 0 && !pretransformed) {
    ApplyLights();
    dirty &= ~kDirtyLights;
  }
  if ((dirty & kDirtyStage0) != 0) ApplyStage(0, pretransformed, hasTex);
  if ((dirty & kDirtyStage1) != 0) ApplyStage(1, pretransformed, hasTex);
  // Called on every draw, as it finds changes of the world matrix and of useWorld by itself. It
  // must follow ApplyLights, which leaves the bare view in the modelview matrix.
  ApplyMatrices(pretransformed, useWorld);
  // Clears every group except the lights, whose bit is still set if they were skipped above. It
  // comes last because the stages and matrices read the dirty bits while they are applied.
  dirty &= kDirtyLights;
}

}  // namespace plat
