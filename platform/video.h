// The rendering device: a small fixed-function 3D device with the operations
// the game draws with. States, blend factors, primitive types and vertex
// formats carry the numeric values of the classic fixed-function device that
// the game's tables were written against (blend 6 = inverse source alpha,
// vertex format 0x1C4, ...), so tables and saved state words stay unchanged.
//
// One device renders into the main window (see platform/window.h). Textures
// and vertex buffers keep a CPU copy of their contents; they stay usable when
// the device is reset, and they are uploaded again where needed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/maths.h"

namespace plat {

// ---------------------------------------------------------------------------
// Enumerations (numeric values are part of the interface)

enum Format : uint32_t {
  kFormatUnknown = 0,
  kFormatR8G8B8 = 20,
  kFormatA8R8G8B8 = 21,
  kFormatX8R8G8B8 = 22,
  kFormatR5G6B5 = 23,
  kFormatA8P8 = 40,
  kFormatP8 = 41,
  kFormatD24S8 = 75,
};

enum RenderState : uint32_t {
  kRsZEnable = 7,
  kRsFillMode = 8,
  kRsShadeMode = 9,
  kRsLinePattern = 10,
  kRsZWriteEnable = 14,
  kRsAlphaTestEnable = 15,
  kRsLastPixel = 16,
  kRsSrcBlend = 19,
  kRsDestBlend = 20,
  kRsCullMode = 22,
  kRsZFunc = 23,
  kRsAlphaRef = 24,
  kRsAlphaFunc = 25,
  kRsDitherEnable = 26,
  kRsAlphaBlendEnable = 27,
  kRsFogEnable = 28,
  kRsSpecularEnable = 29,
  kRsZVisible = 30,
  kRsFogColor = 34,
  kRsFogTableMode = 35,
  kRsFogStart = 36,
  kRsFogEnd = 37,
  kRsFogDensity = 38,
  kRsEdgeAntialias = 40,
  kRsZBias = 47,
  kRsRangeFogEnable = 48,
  kRsStencilEnable = 52,
  kRsStencilFail = 53,
  kRsStencilZFail = 54,
  kRsStencilPass = 55,
  kRsStencilFunc = 56,
  kRsStencilRef = 57,
  kRsStencilMask = 58,
  kRsStencilWriteMask = 59,
  kRsTextureFactor = 60,
  kRsWrap0 = 128,
  kRsClipping = 136,
  kRsLighting = 137,
  kRsAmbient = 139,
  kRsFogVertexMode = 140,
  kRsColorVertex = 141,
  kRsLocalViewer = 142,
  kRsNormalizeNormals = 143,
  kRsDiffuseMaterialSource = 145,
  kRsSpecularMaterialSource = 146,
  kRsAmbientMaterialSource = 147,
  kRsEmissiveMaterialSource = 148,
  kRsVertexBlend = 151,
  kRsClipPlaneEnable = 152,
  kRsPointSize = 154,
  kRsPointSpriteEnable = 156,
  kRsMultisampleAntialias = 161,
  kRsMultisampleMask = 162,
  kRsColorWriteEnable = 168,
  kRsBlendOp = 171,
};
constexpr uint32_t kRenderStateCount = 256;  // ids are below this

// Values of the render states above.
enum : uint32_t {
  kCullNone = 1,
  kCullCw = 2,
  kCullCcw = 3,
  kShadeFlat = 1,
  kShadeGouraud = 2,
  kFillPoint = 1,
  kFillWireframe = 2,
  kFillSolid = 3,
  kCmpNever = 1,
  kCmpLess = 2,
  kCmpEqual = 3,
  kCmpLessEqual = 4,
  kCmpGreater = 5,
  kCmpNotEqual = 6,
  kCmpGreaterEqual = 7,
  kCmpAlways = 8,
  kMaterialSourceMaterial = 0,
  kMaterialSourceColor1 = 1,
  kMaterialSourceColor2 = 2,
};

enum Blend : uint32_t {
  kBlendZero = 1,
  kBlendOne = 2,
  kBlendSrcColor = 3,
  kBlendInvSrcColor = 4,
  kBlendSrcAlpha = 5,
  kBlendInvSrcAlpha = 6,
  kBlendDestAlpha = 7,
  kBlendInvDestAlpha = 8,
  kBlendDestColor = 9,
  kBlendInvDestColor = 10,
  kBlendSrcAlphaSat = 11,
};

enum TextureStageState : uint32_t {
  kTssColorOp = 1,
  kTssColorArg1 = 2,
  kTssColorArg2 = 3,
  kTssAlphaOp = 4,
  kTssAlphaArg1 = 5,
  kTssAlphaArg2 = 6,
  kTssTexCoordIndex = 11,
  kTssAddressU = 13,
  kTssAddressV = 14,
  kTssBorderColor = 15,
  kTssMagFilter = 16,
  kTssMinFilter = 17,
  kTssMipFilter = 18,
  kTssMipMapLodBias = 19,
  kTssMaxMipLevel = 20,
  kTssMaxAnisotropy = 21,
  kTssTextureTransformFlags = 24,
  kTssAddressW = 25,
  kTssColorArg0 = 26,
  kTssAlphaArg0 = 27,
  kTssResultArg = 28,
};
constexpr uint32_t kTextureStageStateCount = 29;  // ids are below this
constexpr uint32_t kMaxTextureStages = 2;

enum TextureOp : uint32_t {
  kTopDisable = 1,
  kTopSelectArg1 = 2,
  kTopSelectArg2 = 3,
  kTopModulate = 4,
  kTopModulate2x = 5,
  kTopModulate4x = 6,
  kTopAdd = 7,
  kTopAddSigned = 8,
  kTopAddSigned2x = 9,
  kTopSubtract = 10,
};

// Texture-stage arguments, optionally or'ed with a modifier.
enum : uint32_t {
  kTaDiffuse = 0,
  kTaCurrent = 1,
  kTaTexture = 2,
  kTaTFactor = 3,
  kTaSpecular = 4,
  kTaSelectMask = 0x0F,
  kTaComplement = 0x10,
  kTaAlphaReplicate = 0x20,
};

// kTssTexCoordIndex: the low bits pick the coordinate set; these flags
// generate coordinates instead.
enum : uint32_t {
  kTciPassThru = 0x00000,
  kTciCameraSpaceNormal = 0x10000,
  kTciCameraSpacePosition = 0x20000,
  kTciCameraSpaceReflectionVector = 0x30000,
};

enum : uint32_t {
  kTtffDisable = 0,
  kTtffCount1 = 1,
  kTtffCount2 = 2,
  kTtffCount3 = 3,
  kTtffCount4 = 4,
  kTtffProjected = 256,
};

enum TextureFilter : uint32_t {
  kFilterNone = 0,
  kFilterPoint = 1,
  kFilterLinear = 2,
  kFilterAnisotropic = 3,
};

enum TextureAddress : uint32_t {
  kAddressWrap = 1,
  kAddressMirror = 2,
  kAddressClamp = 3,
  kAddressBorder = 4,
};

enum PrimitiveType : uint32_t {
  kPrimPointList = 1,
  kPrimLineList = 2,
  kPrimLineStrip = 3,
  kPrimTriangleList = 4,
  kPrimTriangleStrip = 5,
  kPrimTriangleFan = 6,
};

enum TransformType : uint32_t {
  kTransformView = 2,
  kTransformProjection = 3,
  kTransformTexture0 = 16,
  kTransformTexture1 = 17,
  kTransformWorld = 256,
};

enum ClearFlags : uint32_t {
  kClearTarget = 1,
  kClearZBuffer = 2,
  kClearStencil = 4,
};

enum LightType : uint32_t {
  kLightPoint = 1,
  kLightSpot = 2,
  kLightDirectional = 3,
};

enum CubeFace : uint32_t {
  kCubeFacePositiveX = 0,
  kCubeFaceNegativeX = 1,
  kCubeFacePositiveY = 2,
  kCubeFaceNegativeY = 3,
  kCubeFacePositiveZ = 4,
  kCubeFaceNegativeZ = 5,
};

// Flexible vertex format bits. Components are laid out in this order:
// position (3 floats, or 4 with RHW), normal (3 floats), diffuse (ARGB
// uint32), specular (ARGB uint32), texture coordinate sets (2 floats each).
enum : uint32_t {
  kFvfXyz = 0x002,
  kFvfXyzRhw = 0x004,
  kFvfPositionMask = 0x00E,
  kFvfNormal = 0x010,
  kFvfPSize = 0x020,
  kFvfDiffuse = 0x040,
  kFvfSpecular = 0x080,
  kFvfTexCountMask = 0xF00,
  kFvfTexCountShift = 8,
  kFvfTex0 = 0x000,
  kFvfTex1 = 0x100,
  kFvfTex2 = 0x200,
};
// Size in bytes of one vertex of the format (0 for a format the device does
// not draw).
uint32_t VertexSize(uint32_t fvf);

// ---------------------------------------------------------------------------
// Plain records

// A colour with float components, 0 to 1 (lights and materials).
struct ColorValue {
  float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
};

struct Light {
  LightType type = kLightDirectional;
  ColorValue diffuse;
  ColorValue specular;
  ColorValue ambient;
  Vec3 position{0.0f, 0.0f, 0.0f};
  Vec3 direction{0.0f, 0.0f, 0.0f};
  float range = 0.0f;
  float falloff = 0.0f;
  float attenuation0 = 0.0f;
  float attenuation1 = 0.0f;
  float attenuation2 = 0.0f;
  float theta = 0.0f;
  float phi = 0.0f;
};

struct Material {
  ColorValue diffuse;
  ColorValue ambient;
  ColorValue specular;
  ColorValue emissive;
  float power = 0.0f;
};

struct Viewport {
  uint32_t x = 0, y = 0, width = 0, height = 0;
  float minZ = 0.0f, maxZ = 1.0f;
};

struct GammaRamp {
  uint16_t red[256];
  uint16_t green[256];
  uint16_t blue[256];
};

struct DisplayMode {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t refreshRate = 0;
  Format format = kFormatUnknown;
};

struct Caps {
  bool cubeTextures = false;
  bool hardwareVertexProcessing = false;
  uint32_t maxTextureWidth = 0;
  uint32_t maxTextureHeight = 0;
  uint32_t maxActiveLights = 0;
  uint32_t maxTextureStages = 0;
};

enum SwapEffect : uint32_t {
  kSwapDiscard = 1,
  kSwapFlip = 2,
  kSwapCopy = 3,
  kSwapCopyVSync = 4,
};

enum VertexProcessing : uint32_t {
  kSoftwareVertexProcessing = 0x20,
  kHardwareVertexProcessing = 0x40,
};

enum : uint32_t { kPresentFlagLockableBackBuffer = 1 };

struct PresentParams {
  // Back-buffer size in pixels. When windowed, 0 by 0 takes the size of the
  // window's client area at creation or reset.
  uint32_t backBufferWidth = 0;
  uint32_t backBufferHeight = 0;
  Format backBufferFormat = kFormatUnknown;
  uint32_t backBufferCount = 0;
  uint32_t multiSampleType = 0;  // samples; 0 = none
  SwapEffect swapEffect = kSwapDiscard;
  bool windowed = false;
  bool enableAutoDepthStencil = false;
  Format autoDepthStencilFormat = kFormatUnknown;
  uint32_t flags = 0;
  uint32_t fullScreenRefreshRate = 0;  // 0 = default
};

// ---------------------------------------------------------------------------
// Resources

class Device;

// A texture of either kind; what SetTexture binds.
class BaseTexture {
 public:
  virtual ~BaseTexture();
  BaseTexture(const BaseTexture&) = delete;
  BaseTexture& operator=(const BaseTexture&) = delete;

  bool IsCube() const { return cube_; }
  Format GetFormat() const { return format_; }
  uint32_t LevelCount() const { return levels_; }
  // Hands the pixels to the renderer now instead of at the first draw that
  // uses the texture, so that the CPU copy goes at once.
  void PreLoad();

 protected:
  BaseTexture(bool cube, Format format, uint32_t levels);

 private:
  friend class Device;
  friend struct DeviceImpl;
  bool cube_;
  Format format_;
  uint32_t levels_;

 protected:
  // Backend bookkeeping: the GL name, the context it belongs to, which
  // parts need uploading, and the sampler parameters last given to it.
  uint32_t glName_ = 0;
  uint32_t glContextSerial_ = 0;
  bool dirty_ = true;
  uint32_t glMinFilter_ = 0, glMagFilter_ = 0, glWrapS_ = 0, glWrapT_ = 0;
  // The CPU copy of the pixels goes once they are uploaded: GL holds them
  // for as long as the context lives (a reset keeps it). Asked for again,
  // they are read back, and before the context goes. A texture written
  // after an upload keeps its copy from then on. Textures without a copy
  // are linked into one list.
  bool copyDropped_ = false;
  bool keepsCopy_ = false;
  BaseTexture* droppedPrev_ = nullptr;
  BaseTexture* droppedNext_ = nullptr;
};

// A 2D texture with a chain of mip levels in A8R8G8B8 or X8R8G8B8. Each level
// holds width(level) x height(level) pixels, row after row from the top, as
// 32-bit values 0xAARRGGBB (the alpha of X8R8G8B8 is ignored when drawing).
class Texture : public BaseTexture {
 public:
  ~Texture() override;
  uint32_t Width(uint32_t level = 0) const;
  uint32_t Height(uint32_t level = 0) const;

  // Replaces a level's pixels (Width(level) * Height(level) values).
  bool WriteLevel(uint32_t level, const uint32_t* argb);
  // Direct access to a level's pixels; Unlock marks the level for upload.
  uint32_t* LockLevel(uint32_t level);
  void UnlockLevel(uint32_t level);
  const uint32_t* LevelPixels(uint32_t level) const;

 private:
  friend class Device;
  friend struct DeviceImpl;
  Texture(uint32_t width, uint32_t height, uint32_t levels, Format format);
  uint32_t width_, height_;
  std::vector<std::vector<uint32_t>> pixels_;
};

// A cube texture: six square faces of Edge(level) pixels per level, in the
// same pixel layout as Texture. Lookups follow the classic device's face
// orientation: for the +X face, u runs along -z and v along -y, and so on.
class CubeTexture : public BaseTexture {
 public:
  ~CubeTexture() override;
  uint32_t Edge(uint32_t level = 0) const;

  bool WriteFace(CubeFace face, uint32_t level, const uint32_t* argb);
  uint32_t* LockFace(CubeFace face, uint32_t level);
  void UnlockFace(CubeFace face, uint32_t level);
  const uint32_t* FacePixels(CubeFace face, uint32_t level) const;

 private:
  friend class Device;
  friend struct DeviceImpl;
  CubeTexture(uint32_t edge, uint32_t levels, Format format);
  uint32_t edge_;
  std::vector<std::vector<uint32_t>> pixels_;  // [face * levels + level]
};

// Vertex memory for drawing from a stream. Lock gives the CPU copy; Unlock
// makes the new contents the ones drawn.
class VertexBuffer {
 public:
  ~VertexBuffer();
  VertexBuffer(const VertexBuffer&) = delete;
  VertexBuffer& operator=(const VertexBuffer&) = delete;

  uint32_t Size() const { return static_cast<uint32_t>(bytes_.size()); }
  uint32_t Fvf() const { return fvf_; }
  // The whole buffer when size is 0. Null when the range is outside it.
  void* Lock(uint32_t offset = 0, uint32_t size = 0);
  void Unlock();
  const uint8_t* Data() const { return bytes_.data(); }

 private:
  friend class Device;
  friend struct DeviceImpl;
  VertexBuffer(uint32_t bytes, uint32_t fvf);
  std::vector<uint8_t> bytes_;
  uint32_t fvf_;
  uint32_t serial_ = 0;  // bumped by each Unlock
};

// ---------------------------------------------------------------------------
// The device

enum class CooperativeLevel {
  kOk,        // drawing and presenting work
  kLost,      // lost; cannot be reset yet
  kNotReset,  // lost; can be reset now
};

struct DeviceImpl;

class Device {
 public:
  ~Device();
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  // Device upkeep.
  CooperativeLevel TestCooperativeLevel();
  // Applies new presentation parameters and restores every state to its
  // default. Fails while the device cannot be reset yet.
  bool Reset(const PresentParams& params);
  // Shows the back buffer in the window. Fails while the device is lost.
  bool Present();
  // flags: kClearTarget | kClearZBuffer | kClearStencil; colour 0xAARRGGBB.
  bool Clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil);
  bool BeginScene();
  bool EndScene();

  // Transforms (row vectors, as the maths library builds them).
  void SetTransform(TransformType type, const Matrix& m);
  void GetTransform(TransformType type, Matrix* m) const;
  void SetViewport(const Viewport& viewport);
  void GetViewport(Viewport* viewport) const;

  // Lighting.
  static constexpr uint32_t kMaxLights = 8;
  bool SetLight(uint32_t index, const Light& light);
  bool GetLight(uint32_t index, Light* light) const;
  bool LightEnable(uint32_t index, bool enable);
  bool GetLightEnable(uint32_t index) const;
  void SetMaterial(const Material& material);
  void GetMaterial(Material* material) const;

  // Render and texture-stage states by their numeric ids. Unknown ids are
  // ignored (get gives 0).
  void SetRenderState(RenderState state, uint32_t value);
  uint32_t GetRenderState(RenderState state) const;
  void SetTextureStageState(uint32_t stage, TextureStageState state, uint32_t value);
  uint32_t GetTextureStageState(uint32_t stage, TextureStageState state) const;

  // Binds a texture or cube texture to a stage; null unbinds. Deleting a
  // bound texture unbinds it.
  void SetTexture(uint32_t stage, BaseTexture* texture);
  BaseTexture* GetTexture(uint32_t stage) const;

  // Resources. Null when the arguments are unusable (zero sizes, a format
  // other than A8R8G8B8 / X8R8G8B8). levels 0 = the full chain down to 1x1.
  Texture* CreateTexture(uint32_t width, uint32_t height, uint32_t levels, Format format);
  CubeTexture* CreateCubeTexture(uint32_t edge, uint32_t levels, Format format);
  VertexBuffer* CreateVertexBuffer(uint32_t bytes, uint32_t fvf);

  // Drawing. The vertex format set by SetVertexShader describes the vertices
  // of every draw. Draws fail outside a scene's begin and end, for a format
  // or primitive type the device does not draw, for vertices or indices past
  // the end of their data, and (from the stream) without a stream source.
  // While the device is lost they succeed and draw nothing.
  bool SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t stride);
  void SetVertexShader(uint32_t fvf);
  uint32_t GetVertexShader() const;
  bool DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount);
  bool DrawPrimitiveUP(PrimitiveType type, uint32_t primitiveCount, const void* vertices, uint32_t stride);
  bool DrawIndexedPrimitiveUP(PrimitiveType type, uint32_t minIndex, uint32_t vertexCount, uint32_t primitiveCount,
                              const uint16_t* indices, const void* vertices, uint32_t stride);

  // Brightness: the ramp through which presented pixels pass.
  void SetGammaRamp(const GammaRamp& ramp);
  void GetGammaRamp(GammaRamp* ramp) const;

  // The back buffer as 0xFFRRGGBB values, row after row from the top
  // (before the gamma ramp). Fails while the device is lost.
  bool ReadBackBuffer(std::vector<uint32_t>* pixels, uint32_t* width, uint32_t* height);
  uint32_t BackBufferWidth() const;
  uint32_t BackBufferHeight() const;
  const PresentParams& GetPresentParams() const;

  // For tests: behave as if the full-screen window had been minimised
  // (lost = true) and brought back (lost = false, after which the device
  // awaits a reset).
  void SimulateLoss(bool lost);
  // For tests: draws from memory are drawn one by one instead of collected.
  void SetBatchingEnabled(bool enabled);
  // For tests and the benchmark: GL draw calls issued so far.
  uint64_t GlDrawCount() const;
  // For tests: keep what each present puts in the window (scaled, through
  // the gamma ramp) and read it back, row after row from the top.
  void CapturePresents(bool capture);
  bool ReadPresentedPicture(std::vector<uint32_t>* pixels, uint32_t* width, uint32_t* height) const;
  // For tests: whether frames are drawn straight into the window, which the
  // present then only swaps (it is when the window shows the back buffer as
  // it is: same size, no gamma ramp, and a swap keeps the picture for the
  // next frame to draw over), rather than into the back buffer's own
  // framebuffer that the present copies into the window. Decided at each
  // present for the frames after it.
  bool DrawsIntoWindow() const;

 private:
  friend class GraphicsSystem;
  Device();
  DeviceImpl* impl_;
};

// The graphics system: adapter queries and device creation.
class GraphicsSystem {
 public:
  // Null when video is unavailable.
  static GraphicsSystem* Create();
  ~GraphicsSystem();
  GraphicsSystem(const GraphicsSystem&) = delete;
  GraphicsSystem& operator=(const GraphicsSystem&) = delete;

  // The desktop's current mode.
  bool GetDisplayMode(DisplayMode* mode) const;
  // Whether a back buffer of the format can be multisampled with the given
  // number of samples.
  bool SupportsMultiSample(Format format, bool windowed, uint32_t samples) const;
  bool GetCaps(Caps* caps) const;
  // Creates the device for the main window. Null on failure. Where the
  // software rasteriser could not make the threads it was asked for (it
  // would wait on them for ever at its first drawing), it fails, saying so;
  // or, the first time and where AllowStartingAgain was called, the
  // program is started again in this process (exec), with the rasteriser
  // drawing on the game's own thread. Null too, saying nothing, where a
  // request to end came in while it looked at the rasteriser's threads
  // (DeviceGivenUpForEnd): the game is to end, not to start again.
  Device* CreateDevice(const PresentParams& params, VertexProcessing processing);

 private:
  GraphicsSystem() = default;
};

// For the game's own program: CreateDevice may start it again (see there).
void AllowStartingAgain();
// Whether the last device was given up for a request to end: nothing
// failed, and there is nothing to tell the player.
bool DeviceGivenUpForEnd();

// For headless runs that judge the logic alone (tests, the demo planner):
// while the draw work is skipped, the device takes every call as before (the
// states, the resources, each draw's checks and its result) but gives the
// renderer nothing to do: draws, clears and presents reach no pixel. Drawing
// never feeds back into play, so a run computes the same bits either way. It
// holds for the process, devices made later included, until turned off.
void SkipDrawWork(bool skip);
bool DrawWorkSkipped();

// For tests: faults the graphics system reports from now on.
struct GraphicsTestFaults {
  bool displayModeFails = false;
  bool paletteDesktop = false;  // the desktop is 8-bit palettised
  bool noCubeTextures = false;
  uint32_t failDeviceCreations = 0;  // the next n CreateDevice calls fail
  bool failCreate = false;           // GraphicsSystem::Create fails
  bool offerTwoSamples = false;      // two-sample multisampling is reported available
  bool swapLosesPicture = false;     // the window's buffer never keeps the picture across a swap
};
void SetGraphicsTestFaults(const GraphicsTestFaults& faults);

}  // namespace plat
