// Internals of the rendering device, shared by the platform/video_*.cpp
// files: the state arrays, the GL state cache, the draw batch.
#pragma once

#include <epoxy/gl.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/sdl_internal.h"
#include "platform/video.h"

namespace plat {

// Writes a warning to standard error the first time a given key is seen.
void WarnOnce(const char* key, const char* message, uint32_t value);

// Serial number of the GL context alive now (0: none). A texture whose GL
// name carries another serial has to be created and uploaded again.
extern uint32_t gGlContextSerial;
extern DeviceImpl* gLiveDevice;
// The faults tests have asked the graphics system to report.
const GraphicsTestFaults& TestFaults();
// The program that shows the back buffer through the gamma ramp (0: none).
GLuint BuildGammaProgram();

// The window's size in pixels as the window system holds it now.
void WindowPixelSize(SDL_Window* window, int* width, int* height);

// The part of a window of the given size that shows a picture of the given
// size: scaled to fit, keeping its shape, centred.
struct PresentRect {
  int x, y, width, height;  // from the window's bottom-left corner, as GL counts
};
PresentRect FitPicture(int windowWidth, int windowHeight, uint32_t pictureWidth, uint32_t pictureHeight);

// A vertex format decoded once: byte offsets of each component (-1 absent).
struct VertexLayout {
  uint32_t fvf = 0;
  uint32_t stride = 0;  // natural size of one vertex
  bool valid = false;
  bool pretransformed = false;  // XYZRHW
  int normal = -1;
  int diffuse = -1;
  int specular = -1;
  int texCoord = -1;  // first coordinate set
  uint32_t texCount = 0;
};
const VertexLayout& DecodeVertexFormat(uint32_t fvf);

// The vertex the backend draws: every format is converted to this one.
struct GlVertex {
  float x, y, z, w;
  float nx, ny, nz;
  uint8_t color[4];     // r, g, b, a
  uint8_t specular[4];  // r, g, b, a
  float u, v;
};

// Groups of state that the apply step brings to GL when marked dirty.
enum : uint32_t {
  kDirtyRaster = 1u << 0,    // depth, cull, blend, shade, fill
  kDirtyLighting = 1u << 1,  // lighting on/off, ambient, model, material
  kDirtyLights = 1u << 2,    // light parameters (depend on the view)
  kDirtyTransforms = 1u << 3,
  kDirtyStage0 = 1u << 4,  // combiner, binding, sampler, texgen of stage 0
  kDirtyStage1 = 1u << 5,
  kDirtyAll = 0xFFFFFFFFu,
};

// What the apply step knows about the GL state, so that no call is repeated.
// A value of kUnknown forces the next call.
struct GlCache {
  static constexpr uint32_t kUnknown = 0xFFFFFFFFu;
  uint32_t enabled[16];  // indexed by CapIndex
  uint32_t depthFunc = kUnknown, depthMask = kUnknown;
  uint32_t blendSrc = kUnknown, blendDst = kUnknown;
  uint32_t cullFace = kUnknown, frontFace = kUnknown;
  uint32_t shadeModel = kUnknown;
  uint32_t polygonMode = kUnknown;
  uint32_t lightModelAmbient = kUnknown;
  uint32_t localViewer = kUnknown;
  uint32_t colorMaterial = kUnknown;
  uint32_t alphaFunc = kUnknown, alphaRef = kUnknown;
  uint32_t modelviewKey = kUnknown, projectionKey = kUnknown;
  uint32_t clientArrays[8];  // normal, colour, secondary colour, texcoords of unit 0 and 1
  uint32_t activeUnit = kUnknown;
  uint32_t clientUnit = kUnknown;
  uint32_t matrixMode = kUnknown;
  struct Unit {
    uint32_t target = kUnknown;  // enabled target: 0 none, GL_TEXTURE_2D, GL_TEXTURE_CUBE_MAP
    uint32_t bound2d = kUnknown, boundCube = kUnknown;
    uint32_t combine[12];
    uint32_t texgen = kUnknown;
    uint32_t envColor = kUnknown;
    uint32_t textureMatrixKey = kUnknown;
    bool wantsTexCoords = false;
  } units[kMaxTextureStages];
  uint32_t colorMask = kUnknown;
  void Invalidate();
};

// Collected draws from memory, drawn as one GL draw when flushed.
struct DrawBatch {
  bool active = false;
  GLenum mode = 0;  // GL_TRIANGLES or GL_LINES or GL_POINTS
  const VertexLayout* layout = nullptr;
  bool magnified = false;      // every collected triangle magnifies stage 0's texture
  float magnifiedArea = 0.0f;  // the pixels they cover, while they do
  std::vector<GlVertex> vertices;
};

struct DeviceImpl {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  uint32_t contextSerial = 0;
  PresentParams params;
  uint32_t width = 0, height = 0;  // back buffer

  // The back buffer: a framebuffer object with colour texture and depth-stencil.
  GLuint fbo = 0, colorTexture = 0, depthStencil = 0;
  bool backBufferHeld = false;  // the framebuffer object has its pixels
  // The ramp's shader, built when a ramp other than the identity is first
  // shown (the compiler's state it leaves behind is megabytes).
  GLuint gammaTexture = 0, gammaProgram = 0;
  bool gammaProgramTried = false;
  bool hasProvokingVertex = false;

  // Where frames are drawn. Into the framebuffer object, rows from the top,
  // which the present copies into the window; or, when the window shows the
  // back buffer as it is, straight into the window's own colour buffer,
  // whose rows run from the bottom, and the present only swaps. The mode
  // changes only at a present, which carries the picture over.
  bool direct = false;
  bool hasClipControl = false;      // the window origin can be put at the upper left
  GLenum windowBuffer = GL_BACK;    // the window's colour buffer that frames are drawn into
  bool windowDepthStencil = false;  // the window has depth 24 and stencil 8 of its own
  bool swapKeepsPicture = false;    // after a swap the window's buffer holds the picture just shown
  uint8_t swapAgeSource = 0;        // how the window system tells that after each swap, if at all
  // Whether the rows of the framebuffer drawn into, as glViewport, glScissor
  // and glReadPixels count them, run from the top of the picture.
  bool RowsFromTop() const { return !direct; }
  // GL's first row of the rectangle of height h whose top row is y.
  GLint GlRowOf(uint32_t y, uint32_t h) const { return static_cast<GLint>(RowsFromTop() ? y : height - y - h); }

  // Loss.
  bool lost = false;        // lost, cannot be reset yet
  bool needsReset = false;  // lost, can be reset now
  bool simulatedLoss = false;
  bool windowHadFocus = false;
  bool inScene = false;

  // State as the game sets it.
  uint32_t renderStates[kRenderStateCount];
  uint32_t stageStates[kMaxTextureStages][kTextureStageStateCount];
  BaseTexture* textures[kMaxTextureStages] = {};
  Matrix world, view, projection;
  Matrix textureMatrix[kMaxTextureStages];
  Viewport viewport;
  Light lights[Device::kMaxLights];
  bool lightEnabled[Device::kMaxLights] = {};
  Material material;
  GammaRamp gamma;
  bool gammaIdentity = true;
  bool gammaTextureDirty = true;
  VertexBuffer* stream = nullptr;
  uint32_t streamStride = 0;
  uint32_t fvf = 0;

  // Backend.
  uint32_t dirty = kDirtyAll;
  bool appliedValid = false;
  uint32_t appliedVertexKey = 0;
  Matrix appliedWorld;
  GlCache cache;
  DrawBatch batch;
  bool batching = true;
  bool capturePresents = false;
  std::vector<uint32_t> presented;  // the window's picture at the last present
  uint32_t presentedWidth = 0, presentedHeight = 0;
  uint64_t glDraws = 0;
  std::vector<GlVertex> scratch;  // converted vertices of unbatched draws
  std::vector<uint32_t> scratchIndices;

  // video_device.cpp
  bool CreateBackBuffer();
  void DestroyBackBuffer();
  void HoldBackBuffer(bool hold);
  // video_present.cpp
  void ProbeWindowBuffer();
  bool WindowCanShowBackBuffer(int windowWidth, int windowHeight) const;
  void CopyPicture(bool intoWindow);
  void CopyToWindow(int windowWidth, int windowHeight);
  void LearnSwapAge();
  void DrawInto(bool window);
  void ResetStates();
  void ForgetTexture(BaseTexture* texture);
  // video_resources.cpp
  void DropCopy(BaseTexture* texture);
  void RestoreCopy(BaseTexture* texture);
  void RestoreAllCopies();
  static void TakeCopyBack(BaseTexture* texture, bool forWriting);
  static void UnlinkDropped(BaseTexture* texture);
  static std::vector<uint32_t>* ImageOf(BaseTexture* texture, uint32_t index, GLenum* target, GLint* level,
                                        size_t* count);
  void ForgetVertexBuffer(VertexBuffer* buffer);
  bool WindowLosesDevice();
  void UpdateLoss();

  // video_state.cpp
  void MarkDirty(uint32_t groups) { dirty |= groups; }
  void ApplyState(bool pretransformed, bool useWorld, bool hasNormal, bool hasDiffuse, bool hasSpecular, bool hasTex);
  void ApplyRaster();
  void ApplyLighting(bool lit, bool hasDiffuse, bool hasSpecular);
  void ApplyLights();
  void ApplyMatrices(bool pretransformed, bool useWorld);
  void ApplyStage(uint32_t stage, bool pretransformed, bool hasTex);
  bool drawMagnified = false;     // the draw being applied magnifies stage 0
  bool appliedMagnified = false;  // what stage 0's filters were last chosen for
  // Binds the texture on the active unit and notes it in the cache; the
  // stages' own bindings are not restored.
  GLenum BindOnActiveUnit(BaseTexture* texture);
  void PrepareTexture(BaseTexture* texture);
  void PreloadTexture(BaseTexture* texture);
  void SetCap(uint32_t cap, bool on);

  // video_batch.cpp
  void Flush();
  // Draws primitiveCount primitives of vertices [0, vertexLimit) (indexed
  // or not); draws from memory are collected into the batch.
  bool Draw(PrimitiveType type, uint32_t primitiveCount, const uint8_t* vertices, uint32_t stride,
            const uint16_t* indices, uint32_t vertexLimit, bool fromMemory);
  void FlushIfBound(const BaseTexture* texture);
  // magnified: every triangle samples stage 0's texture magnified (see
  // MagnifiesStage0), so that its mip levels cannot show.
  void SubmitGl(GLenum mode, const GlVertex* vertices, uint32_t count, const uint32_t* indices, uint32_t indexCount,
                bool pretransformed, bool useWorld, const VertexLayout& layout, bool magnified);
  // Whether stage 0 filters through mip levels that a draw magnifying its
  // texture everywhere would never reach.
  bool Stage0UsesMips(GLenum mode, const VertexLayout& layout) const;
  // Whether every triangle of elements (indices into vertices) covers at
  // most one texel of stage 0's level 0 per pixel step, so that the
  // magnification filter alone decides its pixels; worldSpace as for
  // ConvertVertices. area: the pixels the triangles cover.
  bool MagnifiesStage0(const GlVertex* vertices, const std::vector<uint32_t>& elements, bool pretransformed,
                       bool worldSpace, float* area) const;
  // Converts vertices [0, count) to the backend's layout into out;
  // worldSpace takes positions and normals through the world matrix.
  void ConvertVertices(const uint8_t* vertices, uint32_t stride, uint32_t count, const VertexLayout& layout,
                       bool worldSpace, std::vector<GlVertex>* out);
  Matrix normalMatrix;  // inverse transpose of normalSource's 3x3
  Matrix normalSource;
  bool normalMatrixValid = false;
};

// Mappings from the device's enumerations to GL, one function each.
GLenum GlBlendFactor(uint32_t blend);
GLenum GlCompareFunc(uint32_t cmp);
GLenum GlShadeModel(uint32_t shade);
GLenum GlPolygonMode(uint32_t fill);
GLenum GlWrapMode(uint32_t address);
GLenum GlMinFilter(uint32_t minFilter, uint32_t mipFilter, bool hasMips);
GLenum GlMagFilter(uint32_t magFilter);
GLenum GlCombineOp(uint32_t op, float* scale);
GLenum GlCombineSource(uint32_t arg, uint32_t stage);
GLenum GlCombineOperand(uint32_t arg, bool alpha);
GLenum GlCubeFace(uint32_t face);

// With the new GL context current, before anything is drawn: false, with
// why, where Mesa's software rasteriser runs fewer raster threads than it
// was asked for, and the program could not be started again instead
// (rasteriser_threads.cpp); false with why empty where a request to end
// came in while it looked, and the game is to end.
bool RasteriserHasItsThreads(std::string* why);

}  // namespace plat
