// The rendering device: creation over the main window's GL context, the back
// buffer, presentation through the gamma ramp, loss and reset, and the
// state setters.
#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/escape.h"
#include "platform/video_internal.h"

namespace plat {

namespace {

// That is 12,288 elements, reserved once in CreateDevice. It is a starting capacity and no limit:
// a larger draw still works, but its vectors then have to grow in the middle of a frame.
constexpr size_t kReservedVertices = 2048 * 6;

// One copy shared by the whole system. failDeviceCreations is counted down in here as devices are
// asked for, so setting the faults again also restarts that count.
GraphicsTestFaults gFaults;
// Starts at 1 because the device's destructor sets gGlContextSerial to 0, which must match no
// context. GL names are only meaningful together with the serial of the context they were made in.
uint32_t gNextContextSerial = 1;
// While set, Draw still checks its arguments and returns the same verdict but collects nothing,
// Clear stops before touching GL, and EndScene does not flush GL. The state setters go on working.
bool gDrawWorkSkipped = false;

// The device is asked for twice in a row at start-up (hardware, then
// software vertex processing) over the same GL: why the GL will not do is
// said the first time, and again only when it is something else.
void SayWhyNoDevice(const std::string& line) {
  // Only the last line is remembered, so the sequence A, A, B, A prints A, B, A.
  static std::string said;
  if (line == said) return;
  said = line;
  std::fprintf(stderr, "%s\n", line.c_str());
}

// Render states the device knows: default value and how it treats them.
enum StatePolicy : uint8_t {
  kPolicyApplied,  // drawn as set
  kPolicyIgnored,  // no visible effect here (dither, clipping, ...)
  kPolicyWarn,     // not drawn: a value other than the default warns once
};

// One row of the table below. The id is also the index into renderStates, so it has to stay below
// the size of that array.
struct RenderStateInfo {
  uint32_t id;
  uint32_t defaultValue;
  StatePolicy policy;
};

// The bits of the single-precision float 1.0 (sign 0, biased exponent 127, fraction 0). Render
// states are held as 32-bit integers, so float states are stored by their bit pattern.
constexpr uint32_t kOneFloatBits = 0x3F800000u;

// An id without a row is unknown: SetRenderState ignores it and GetRenderState answers 0. The
// default serves both the reset and the test for a warning. A new row also needs a case in
// RenderStateGroup unless its state belongs to the raster group.
constexpr RenderStateInfo kRenderStateTable[] = {
    {kRsZEnable, 1, kPolicyApplied},
    {kRsFillMode, kFillSolid, kPolicyApplied},
    {kRsShadeMode, kShadeGouraud, kPolicyApplied},
    {kRsLinePattern, 0, kPolicyWarn},
    {kRsZWriteEnable, 1, kPolicyApplied},
    {kRsAlphaTestEnable, 0, kPolicyApplied},
    {kRsLastPixel, 1, kPolicyIgnored},
    {kRsSrcBlend, kBlendOne, kPolicyApplied},
    {kRsDestBlend, kBlendZero, kPolicyApplied},
    {kRsCullMode, kCullCcw, kPolicyApplied},
    {kRsZFunc, kCmpLessEqual, kPolicyApplied},
    {kRsAlphaRef, 0, kPolicyApplied},
    {kRsAlphaFunc, kCmpAlways, kPolicyApplied},
    {kRsDitherEnable, 0, kPolicyIgnored},
    {kRsAlphaBlendEnable, 0, kPolicyApplied},
    {kRsFogEnable, 0, kPolicyWarn},
    {kRsSpecularEnable, 0, kPolicyApplied},
    {kRsZVisible, 0, kPolicyIgnored},
    {kRsFogColor, 0, kPolicyIgnored},
    {kRsFogTableMode, 0, kPolicyWarn},
    {kRsFogStart, 0, kPolicyIgnored},
    {kRsFogEnd, kOneFloatBits, kPolicyIgnored},
    {kRsFogDensity, kOneFloatBits, kPolicyIgnored},
    {kRsEdgeAntialias, 0, kPolicyIgnored},
    {kRsZBias, 0, kPolicyWarn},
    {kRsRangeFogEnable, 0, kPolicyIgnored},
    {kRsStencilEnable, 0, kPolicyWarn},
    {kRsStencilFail, 1, kPolicyIgnored},
    {kRsStencilZFail, 1, kPolicyIgnored},
    {kRsStencilPass, 1, kPolicyIgnored},
    {kRsStencilFunc, kCmpAlways, kPolicyIgnored},
    {kRsStencilRef, 0, kPolicyIgnored},
    {kRsStencilMask, 0xFFFFFFFFu, kPolicyIgnored},
    {kRsStencilWriteMask, 0xFFFFFFFFu, kPolicyIgnored},
    {kRsTextureFactor, 0xFFFFFFFFu, kPolicyApplied},
    {kRsWrap0 + 0, 0, kPolicyWarn},
    {kRsWrap0 + 1, 0, kPolicyWarn},
    {kRsWrap0 + 2, 0, kPolicyWarn},
    {kRsWrap0 + 3, 0, kPolicyWarn},
    {kRsWrap0 + 4, 0, kPolicyWarn},
    {kRsWrap0 + 5, 0, kPolicyWarn},
    {kRsWrap0 + 6, 0, kPolicyWarn},
    {kRsWrap0 + 7, 0, kPolicyWarn},
    {kRsClipping, 1, kPolicyIgnored},
    {kRsLighting, 1, kPolicyApplied},
    {kRsAmbient, 0, kPolicyApplied},
    {kRsFogVertexMode, 0, kPolicyIgnored},
    {kRsColorVertex, 1, kPolicyApplied},
    {kRsLocalViewer, 1, kPolicyApplied},
    {kRsNormalizeNormals, 0, kPolicyApplied},
    {kRsDiffuseMaterialSource, kMaterialSourceColor1, kPolicyApplied},
    {kRsSpecularMaterialSource, kMaterialSourceColor2, kPolicyWarn},
    {kRsAmbientMaterialSource, kMaterialSourceMaterial, kPolicyWarn},
    {kRsEmissiveMaterialSource, kMaterialSourceMaterial, kPolicyWarn},
    {kRsVertexBlend, 0, kPolicyWarn},
    {kRsClipPlaneEnable, 0, kPolicyWarn},
    {kRsPointSize, kOneFloatBits, kPolicyIgnored},
    {kRsPointSpriteEnable, 0, kPolicyWarn},
    {kRsMultisampleAntialias, 1, kPolicyIgnored},
    {kRsMultisampleMask, 0xFFFFFFFFu, kPolicyIgnored},
    {kRsColorWriteEnable, 0xF, kPolicyApplied},
    {kRsBlendOp, 1, kPolicyWarn},
};

// A linear search; nullptr means the state is unknown. SetRenderState calls it before it indexes
// renderStates, which is what keeps an out-of-range id away from the array.
const RenderStateInfo* FindRenderState(uint32_t id) {
  for (const RenderStateInfo& info : kRenderStateTable) {
    if (info.id == id) return &info;
  }
  return nullptr;
}

// Which group of GL state a render state belongs to.
uint32_t RenderStateGroup(uint32_t id) {
  switch (id) {
    case kRsLighting:
    case kRsAmbient:
    case kRsSpecularEnable:
    case kRsColorVertex:
    case kRsLocalViewer:
    case kRsNormalizeNormals:
    case kRsDiffuseMaterialSource:
      return kDirtyLighting;
    case kRsTextureFactor:
      // Either stage may take the texture factor as an argument, so both have to be set up again.
      return kDirtyStage0 | kDirtyStage1;
    default:
      // Ignored and merely warned-about states end up here as well: changing one still ends the
      // collected draws and marks the raster group dirty.
      return kDirtyRaster;
  }
}

// Besides refusing ids 0 and 12, this is the bounds check for the second index of stageStates; the
// setter and the getter both rely on it.
bool KnownStageState(uint32_t id) { return id >= 1 && id < kTextureStageStateCount && id != 12; }

// By default only stage 0 takes part: it multiplies the texture with the current colour and takes
// the texture's alpha, while stage 1 is disabled. Each stage starts with the coordinate set of its
// own number.
uint32_t DefaultStageState(uint32_t stage, uint32_t id) {
  // clang-format off
  switch (id) {
    case kTssColorOp: return stage == 0 ? kTopModulate : kTopDisable;
    case kTssColorArg1: return kTaTexture;
    case kTssColorArg2: return kTaCurrent;
    case kTssAlphaOp: return stage == 0 ? kTopSelectArg1 : kTopDisable;
    case kTssAlphaArg1: return kTaTexture;
    case kTssAlphaArg2: return kTaCurrent;
    case kTssTexCoordIndex: return stage;
    case kTssAddressU:
    case kTssAddressV:
    case kTssAddressW: return kAddressWrap;
    case kTssMagFilter:
    case kTssMinFilter: return kFilterPoint;
    case kTssMipFilter: return kFilterNone;
    case kTssMaxAnisotropy: return 1;
    case kTssColorArg0:
    case kTssAlphaArg0:
    case kTssResultArg: return kTaCurrent;
    default: return 0;
  }
  // clang-format on
}

// True only when every entry i of all three channels is exactly i * 257, which spreads 0..255 over
// the full 16 bits: 0 gives 0, 128 gives 32896 and 255 gives 65535. A single entry that is off by
// one makes the ramp count as a real one.
bool RampIsIdentity(const GammaRamp& ramp) {
  for (uint32_t i = 0; i < 256; ++i) {
    uint16_t v = static_cast<uint16_t>(i * 257u);
    if (ramp.red[i] != v || ramp.green[i] != v || ramp.blue[i] != v) return false;
  }
  return true;
}

// Does nothing when the window is already in the wanted mode, so a reset that keeps the mode
// leaves the window alone. The fullscreen bit is also part of SDL's desktop-fullscreen flag, so
// the test recognises the mode set here.
void ApplyWindowMode(SDL_Window* window, bool windowed) {
  uint32_t flags = SDL_GetWindowFlags(window);
  bool fullscreen = (flags & SDL_WINDOW_FULLSCREEN) != 0;
  if (fullscreen == !windowed) return;
  SDL_SetWindowFullscreen(window, windowed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

// Each side that is 0 is taken from the window on its own, and only in windowed mode: 0 x 600 in a
// window of 1024 x 768 pixels gives 1024 x 600. A fullscreen request must name both sides. Call it
// after ApplyWindowMode, because it measures the window as it is then. The outputs are written
// even when the result is false.
bool ResolveBackBufferSize(SDL_Window* window, const PresentParams& params, uint32_t* width, uint32_t* height) {
  *width = params.backBufferWidth;
  *height = params.backBufferHeight;
  if (params.windowed && (*width == 0 || *height == 0)) {
    int w = 0, h = 0;
    WindowPixelSize(window, &w, &h);
    if (*width == 0) *width = static_cast<uint32_t>(std::max(w, 0));
    if (*height == 0) *height = static_cast<uint32_t>(std::max(h, 0));
  }
  return *width > 0 && *height > 0 && *width <= 8192 && *height <= 8192;
}

// Rows from the top become rows from the bottom and the other way round.
void TurnRowsOver(uint32_t* pixels, uint32_t width, uint32_t height) {
  // bottom is one past the row to swap. With five rows, 0 swaps with 4 and 1 with 3, then top 2
  // and bottom 3 end the loop and the middle row stays. Heights 0 and 1 swap nothing.
  for (uint32_t top = 0, bottom = height; top + 1 < bottom; ++top, --bottom) {
    std::swap_ranges(pixels + static_cast<size_t>(top) * width, pixels + static_cast<size_t>(top + 1) * width,
                     pixels + static_cast<size_t>(bottom - 1) * width);
  }
}

}  // namespace

void SetGraphicsTestFaults(const GraphicsTestFaults& faults) { gFaults = faults; }

void SkipDrawWork(bool skip) {
  // A repeated call with the same value must not end the collection. On a real change the flush
  // below has to come before the flag is switched, so that the collected draws are finished under
  // the old setting.
  if (skip == gDrawWorkSkipped) return;
  // Draws collected so far are drawn as they were taken.
  if (gLiveDevice != nullptr) gLiveDevice->Flush();
  gDrawWorkSkipped = skip;
}

bool DrawWorkSkipped() { return gDrawWorkSkipped; }
const GraphicsTestFaults& TestFaults() { return gFaults; }

// --- the graphics system -----------------------------------------------------

GraphicsSystem* GraphicsSystem::Create() {
  if (gFaults.failCreate) return nullptr;
  if (!StartVideo()) {
    std::fprintf(stderr, "video: %s\n", EscapeControls(SDL_GetError()).c_str());
    return nullptr;
  }
  return new GraphicsSystem();
}

GraphicsSystem::~GraphicsSystem() = default;

// Describes display 0 and leaves the mode untouched on failure. Palette desktops are sorted out
// before the depth is looked at; 15 and 16 bits are both reported as R5G6B5, and every other depth
// as X8R8G8B8.
bool GraphicsSystem::GetDisplayMode(DisplayMode* mode) const {
  if (gFaults.displayModeFails || mode == nullptr) return false;
  SDL_DisplayMode desktop;
  if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) return false;
  mode->width = static_cast<uint32_t>(desktop.w);
  mode->height = static_cast<uint32_t>(desktop.h);
  mode->refreshRate = static_cast<uint32_t>(desktop.refresh_rate);
  uint32_t bits = SDL_BITSPERPIXEL(desktop.format);
  if (gFaults.paletteDesktop || SDL_ISPIXELFORMAT_INDEXED(desktop.format)) {
    mode->format = kFormatP8;
  } else if (bits == 16 || bits == 15) {
    mode->format = kFormatR5G6B5;
  } else {
    mode->format = kFormatX8R8G8B8;
  }
  return true;
}

bool GraphicsSystem::SupportsMultiSample(Format, bool, uint32_t samples) const {
  // The back buffer is a plain framebuffer object: no multisampling.
  return samples <= 1 || (samples == 2 && gFaults.offerTwoSamples);
}

bool GraphicsSystem::GetCaps(Caps* caps) const {
  if (caps == nullptr) return false;
  *caps = Caps{};
  caps->cubeTextures = !gFaults.noCubeTextures;
  caps->hardwareVertexProcessing = true;
  // Fixed figures, so the caps can be asked for before any GL context exists. The texture limits
  // are repeated as plain numbers in CreateTexture and CreateCubeTexture and have to change
  // together with them.
  caps->maxTextureWidth = 4096;
  caps->maxTextureHeight = 4096;
  caps->maxActiveLights = Device::kMaxLights;
  caps->maxTextureStages = kMaxTextureStages;
  return true;
}

// Only one device may live at a time, and the kind of vertex processing is not looked at. Until
// the Device object exists, each failure after the context is made has to delete that context by
// hand; from then on the device owns it and deleting the device is enough.
Device* GraphicsSystem::CreateDevice(const PresentParams& params, VertexProcessing) {
  if (gFaults.failDeviceCreations > 0) {
    // A count, not a switch: with 2 the next two calls fail and the third goes ahead.
    --gFaults.failDeviceCreations;
    return nullptr;
  }
  if (gLiveDevice != nullptr) {
    std::fprintf(stderr, "video: a device exists already\n");
    return nullptr;
  }
  SDL_Window* window = SdlMainWindow();
  if (window == nullptr) return nullptr;
  ApplyWindowMode(window, params.windowed);
  uint32_t width = 0, height = 0;
  if (!ResolveBackBufferSize(window, params, &width, &height)) return nullptr;

  // These attributes only count when set before the context is created. No particular profile is
  // asked for, since drawing goes through client vertex arrays and other fixed-function calls that
  // a core profile does not have.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (context == nullptr) {
    SayWhyNoDevice("video: no GL context: " + EscapeControls(SDL_GetError()));
    return nullptr;
  }
  // The version and extension queries below ask the current context, so it has to be made current
  // first. The version comes as ten times the major number plus the minor one: 2.1 is 21.
  SDL_GL_MakeCurrent(window, context);
  // Framebuffer objects are part of GL from 3.0 on; an older GL must offer the ARB extension,
  // which includes the combined depth and stencil attachment that the back buffer uses.
  bool hasFbo = epoxy_gl_version() >= 30 || epoxy_has_gl_extension("GL_ARB_framebuffer_object");
  if (epoxy_gl_version() < 21 || !hasFbo) {
    SayWhyNoDevice("video: OpenGL 2.1 with framebuffer objects is needed");
    SDL_GL_DeleteContext(context);
    return nullptr;
  }
  if (std::string why; !RasteriserHasItsThreads(&why)) {
    // With an empty reason the creation still fails, but without a message.
    if (!why.empty()) SayWhyNoDevice(why);
    SDL_GL_DeleteContext(context);
    return nullptr;
  }

  Device* device = new Device();
  DeviceImpl* d = device->impl_;
  // The collected and converted vertices of a frame's largest draws (2,048
  // billboards of six vertices), so that no frame grows them.
  d->batch.vertices.reserve(kReservedVertices);
  d->scratch.reserve(kReservedVertices);
  d->scratchIndices.reserve(kReservedVertices);
  d->window = window;
  d->context = context;
  d->contextSerial = gNextContextSerial++;
  gGlContextSerial = d->contextSerial;
  gLiveDevice = d;
  d->params = params;
  d->width = width;
  d->height = height;
  d->hasProvokingVertex = epoxy_gl_version() >= 32 || epoxy_has_gl_extension("GL_EXT_provoking_vertex");
  d->hasClipControl = epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control");
  // gLiveDevice already points to this device, so deleting it runs the full teardown: the GL
  // objects made so far first, then the context.
  if (!d->CreateBackBuffer()) {
    delete device;
    return nullptr;
  }
  d->ProbeWindowBuffer();
  SDL_GL_SetSwapInterval(params.swapEffect == kSwapCopyVSync ? 1 : 0);
  // Flat-shaded triangles take the colour of their first vertex.
  if (d->hasProvokingVertex) glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
  // Comes last because the default states depend on the parameters and the size stored above: the
  // viewport covers the back buffer, and the depth test follows enableAutoDepthStencil.
  d->ResetStates();
  return device;
}

// --- back buffer -------------------------------------------------------------

bool DeviceImpl::CreateBackBuffer() {
  // width and height must already hold the new size. The names are made first, HoldBackBuffer
  // gives them storage, and only then are they attached and checked for completeness.
  glGenTextures(1, &colorTexture);
  glBindTexture(GL_TEXTURE_2D, colorTexture);
  // Sampled only by the present, which scales the picture to the window.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glGenRenderbuffers(1, &depthStencil);
  glGenFramebuffers(1, &fbo);
  // DestroyBackBuffer leaves this flag as it was, so after a change of size it may still be true.
  // Without clearing it, HoldBackBuffer(true) would return at once and the new names would get no
  // storage.
  backBufferHeld = false;
  HoldBackBuffer(true);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTexture, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    std::fprintf(stderr, "video: the back buffer is incomplete\n");
    return false;
  }
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClearDepth(1.0);
  glClearStencil(0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  // The binds above went straight to GL, so what the cache remembers of the bindings no longer
  // holds.
  cache.Invalidate();
  return true;
}

// The framebuffer object's pixels, of the back buffer's size, or none while
// frames are drawn into the window (the names and attachments stay).
void DeviceImpl::HoldBackBuffer(bool hold) {
  // A call that changes nothing returns before any GL call, so it neither reallocates the storage
  // nor throws away the cached state.
  if (hold == backBufferHeld) return;
  backBufferHeld = hold;
  // A size of 0 x 0 gives the storage back. At 1920 x 1080, with four bytes of colour and four of
  // depth and stencil per pixel, that is about 16.6 million bytes.
  const GLsizei w = hold ? static_cast<GLsizei>(width) : 0, h = hold ? static_cast<GLsizei>(height) : 0;
  glBindTexture(GL_TEXTURE_2D, colorTexture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindRenderbuffer(GL_RENDERBUFFER, depthStencil);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  cache.Invalidate();
}

// Needs the device's context to be current. Names that are 0 are skipped and all are set to 0 at
// the end, so it copes with a half-made back buffer and with a second call.
void DeviceImpl::DestroyBackBuffer() {
  if (fbo != 0) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
  }
  if (depthStencil != 0) glDeleteRenderbuffers(1, &depthStencil);
  if (colorTexture != 0) glDeleteTextures(1, &colorTexture);
  fbo = depthStencil = colorTexture = 0;
}

// Drops the collected vertices without drawing them; a caller that wants them on screen flushes
// first, as Reset does. States without a row in the table become 0.
void DeviceImpl::ResetStates() {
  batch.vertices.clear();
  batch.active = false;
  std::fill(std::begin(renderStates), std::end(renderStates), 0u);
  for (const RenderStateInfo& info : kRenderStateTable) renderStates[info.id] = info.defaultValue;
  // Overrides the table's default: the depth test starts switched on only if the device was asked
  // for a depth buffer.
  renderStates[kRsZEnable] = params.enableAutoDepthStencil ? 1u : 0u;
  for (uint32_t stage = 0; stage < kMaxTextureStages; ++stage) {
    for (uint32_t id = 0; id < kTextureStageStateCount; ++id) {
      stageStates[stage][id] = DefaultStageState(stage, id);
    }
    textures[stage] = nullptr;
    textureMatrix[stage] = Matrix::Identity();
  }
  world = view = projection = Matrix::Identity();
  viewport = Viewport{0, 0, width, height, 0.0f, 1.0f};
  for (uint32_t i = 0; i < Device::kMaxLights; ++i) {
    lights[i] = Light{};
    lights[i].diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
    lights[i].direction = {0.0f, 0.0f, 1.0f};
    lightEnabled[i] = false;
  }
  material = Material{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint16_t v = static_cast<uint16_t>(i * 257u);
    gamma.red[i] = gamma.green[i] = gamma.blue[i] = v;
  }
  gammaIdentity = true;
  // The ramp has just been replaced, so a gamma texture built from the previous one is stale even
  // though the new ramp is the identity.
  gammaTextureDirty = true;
  stream = nullptr;
  streamStride = 0;
  fvf = 0;
  inScene = false;
  // Three things together make the next draw set everything up anew: the cache forgets what GL was
  // told, every group is marked dirty, and the last applied set of draw properties no longer
  // counts.
  cache.Invalidate();
  dirty = kDirtyAll;
  appliedValid = false;
}

// --- loss ---------------------------------------------------------------------

bool DeviceImpl::WindowLosesDevice() {
  if (simulatedLoss) return true;
  uint32_t flags = SDL_GetWindowFlags(window);
  // Inactive counts once the window system has reported the window's focus
  // at all (a window system without focus, as headless, never loses it).
  if ((flags & SDL_WINDOW_INPUT_FOCUS) != 0) windowHadFocus = true;
  // Stands after the focus note above on purpose: focus seen while windowed still counts once the
  // device goes fullscreen. A windowed device is lost only by simulation.
  if (params.windowed) return false;
  if ((flags & SDL_WINDOW_MINIMIZED) != 0) return true;
  return windowHadFocus && (flags & SDL_WINDOW_INPUT_FOCUS) == 0;
}

// lost follows the window at each call, but needsReset stays set until Reset succeeds. Switching
// away from a fullscreen device and back thus goes from kOk to kLost, then kNotReset, and to kOk
// only after a reset. Collected draws are flushed once, on the way into the loss.
void DeviceImpl::UpdateLoss() {
  if (WindowLosesDevice()) {
    if (!lost) Flush();
    lost = true;
    needsReset = true;
  } else {
    lost = false;
  }
}

// Collected draws read their textures only when they are submitted, so they have to go out before
// a bound texture changes. If it is bound to both stages, the second Flush finds no active batch
// and returns.
void DeviceImpl::FlushIfBound(const BaseTexture* texture) {
  for (BaseTexture* bound : textures) {
    if (bound == texture) Flush();
  }
}

// The flush must come while the texture still exists, because the collected draws sample it. The
// cache is checked for each stage whether or not the texture is set there, since a unit can still
// hold a name that has left the stage.
void DeviceImpl::ForgetTexture(BaseTexture* texture) {
  for (uint32_t stage = 0; stage < kMaxTextureStages; ++stage) {
    if (textures[stage] == texture) {
      Flush();
      textures[stage] = nullptr;
      MarkDirty(stage == 0 ? (kDirtyStage0 | kDirtyStage1) : kDirtyStage1);
    }
    // GL unbinds a deleted name and may hand it out again.
    if (texture->glName_ != 0 && texture->glContextSerial_ == contextSerial) {
      // Reached only for a name of this device's context; the same number from an earlier context
      // may belong to a different texture here. A stale entry would make a new texture that gets
      // the same name look bound already.
      GlCache::Unit& unit = cache.units[stage];
      if (unit.bound2d == texture->glName_) unit.bound2d = GlCache::kUnknown;
      if (unit.boundCube == texture->glName_) unit.boundCube = GlCache::kUnknown;
    }
  }
}

// Needs no flush: draws from a buffer are submitted inside Draw, so nothing collected still refers
// to the buffer.
void DeviceImpl::ForgetVertexBuffer(VertexBuffer* buffer) {
  if (stream == buffer) {
    stream = nullptr;
    streamStride = 0;
  }
}

// --- the device ---------------------------------------------------------------

Device::Device() : impl_(new DeviceImpl()) {}

Device::~Device() {
  DeviceImpl* d = impl_;
  // Collected vertices are dropped, not drawn. The GL objects have to go while the context still
  // exists, which is why the context is deleted after this block.
  if (gLiveDevice == d) {
    d->batch.vertices.clear();
    d->batch.active = false;
    d->RestoreAllCopies();
    d->DestroyBackBuffer();
    if (d->gammaTexture != 0) glDeleteTextures(1, &d->gammaTexture);
    if (d->gammaProgram != 0) glDeleteProgram(d->gammaProgram);
    gLiveDevice = nullptr;
    gGlContextSerial = 0;
  }
  if (d->context != nullptr) SDL_GL_DeleteContext(d->context);
  delete d;
}

CooperativeLevel Device::TestCooperativeLevel() {
  impl_->UpdateLoss();
  // lost is asked first because a lost device also has needsReset set; the other order would tell
  // the caller to reset while Reset still refuses.
  if (impl_->lost) return CooperativeLevel::kLost;
  if (impl_->needsReset) return CooperativeLevel::kNotReset;
  return CooperativeLevel::kOk;
}

// Refused while the device is lost. If the size cannot be resolved, the old size, parameters and
// needsReset stay, although the window mode has already been switched. With an unchanged size the
// framebuffer object is kept. On success all states return to their defaults and the textures and
// the vertex stream are unset, so the caller has to set them again.
bool Device::Reset(const PresentParams& params) {
  DeviceImpl* d = impl_;
  d->UpdateLoss();
  if (d->lost) return false;
  d->Flush();
  ApplyWindowMode(d->window, params.windowed);
  uint32_t width = 0, height = 0;
  if (!ResolveBackBufferSize(d->window, params, &width, &height)) return false;
  if (width != d->width || height != d->height) {
    // A new size draws into the new framebuffer object until a present
    // finds the window of that size.
    d->DrawInto(false);
    d->DestroyBackBuffer();
    d->width = width;
    d->height = height;
    if (!d->CreateBackBuffer()) return false;
  }
  SDL_GL_SetSwapInterval(params.swapEffect == kSwapCopyVSync ? 1 : 0);
  d->params = params;
  d->needsReset = false;
  d->ResetStates();
  return true;
}

// Clears the viewport's rectangle, not the whole target. Collected draws go out first, since they
// were issued before the clear. Flags that name no buffer give false, except on a lost device,
// which accepts anything.
bool Device::Clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil) {
  DeviceImpl* d = impl_;
  if (d->lost || d->needsReset) return true;  // nothing to clear into
  d->Flush();
  GLbitfield bits = 0;
  if ((flags & kClearTarget) != 0) bits |= GL_COLOR_BUFFER_BIT;
  if ((flags & kClearZBuffer) != 0) bits |= GL_DEPTH_BUFFER_BIT;
  if ((flags & kClearStencil) != 0) bits |= GL_STENCIL_BUFFER_BIT;
  if (bits == 0) return false;
  if (gDrawWorkSkipped) return true;
  const Viewport& vp = d->viewport;
  glEnable(GL_SCISSOR_TEST);
  glScissor(static_cast<GLint>(vp.x), d->GlRowOf(vp.y, vp.height), static_cast<GLsizei>(vp.width),
            static_cast<GLsizei>(vp.height));
  // glClear obeys the write masks, so one left closed by the last draw would keep its buffer from
  // being cleared.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glStencilMask(0xFFFFFFFFu);
  glClearColor(static_cast<float>((argb >> 16) & 0xFF) / 255.0f, static_cast<float>((argb >> 8) & 0xFF) / 255.0f,
               static_cast<float>(argb & 0xFF) / 255.0f, 1.0f);
  glClearDepth(std::clamp(z, 0.0f, 1.0f));
  glClearStencil(static_cast<GLint>(stencil & 0xFF));
  glClear(bits);
  glDisable(GL_SCISSOR_TEST);
  // The masks were opened behind the cache's back. If it kept its old values, the next draw could
  // take its own masks for already set and write channels or depth that it must not.
  d->cache.colorMask = GlCache::kUnknown;
  d->cache.depthMask = GlCache::kUnknown;
  d->MarkDirty(kDirtyRaster);
  return true;
}

bool Device::BeginScene() {
  if (impl_->inScene) return false;
  impl_->inScene = true;
  return true;
}

bool Device::EndScene() {
  if (!impl_->inScene) return false;
  impl_->Flush();
  impl_->inScene = false;
  // Hands the scene to the renderer now: a software rasteriser then works
  // while the frame waits for its time, and the present finds it done.
  if (!gDrawWorkSkipped) glFlush();
  return true;
}

void Device::SetTransform(TransformType type, const Matrix& m) {
  DeviceImpl* d = impl_;
  switch (type) {
    case kTransformWorld:
      // Draws from memory take the world matrix on the CPU, so a new world
      // matrix does not end the collected draws.
      d->world = m;
      return;
    case kTransformView:
      if (d->view == m) return;
      d->Flush();
      d->view = m;
      // Fixed-function GL transforms a light's position and direction by the modelview matrix at
      // the moment they are set, so a new view matrix means setting the lights again.
      d->MarkDirty(kDirtyTransforms | kDirtyLights);
      return;
    case kTransformProjection:
      if (d->projection == m) return;
      d->Flush();
      d->projection = m;
      d->MarkDirty(kDirtyTransforms);
      return;
    case kTransformTexture0:
    case kTransformTexture1:
      // Unlike view and projection there is no test for an equal matrix here, so each call ends
      // the collected draws. The index below relies on the two texture transforms having
      // consecutive values.
      d->Flush();
      d->textureMatrix[type - kTransformTexture0] = m;
      d->MarkDirty(type == kTransformTexture0 ? kDirtyStage0 : kDirtyStage1);
      return;
    default:
      WarnOnce("transform", "transform not supported", type);
      return;
  }
}

void Device::GetTransform(TransformType type, Matrix* m) const {
  if (m == nullptr) return;
  switch (type) {
    case kTransformWorld:
      *m = impl_->world;
      return;
    case kTransformView:
      *m = impl_->view;
      return;
    case kTransformProjection:
      *m = impl_->projection;
      return;
    case kTransformTexture0:
    case kTransformTexture1:
      *m = impl_->textureMatrix[type - kTransformTexture0];
      return;
    default:
      *m = Matrix::Identity();
      return;
  }
}

void Device::SetViewport(const Viewport& viewport) {
  DeviceImpl* d = impl_;
  Viewport v = viewport;
  // A viewport that is empty or starts outside the back buffer is ignored and the old one stays.
  // This check also keeps the subtractions below from wrapping. In a back buffer 800 wide, x 700
  // with width 200 is cut to width 100, and GetViewport returns the cut one.
  if (v.x >= d->width || v.y >= d->height || v.width == 0 || v.height == 0) return;
  v.width = std::min(v.width, d->width - v.x);
  v.height = std::min(v.height, d->height - v.y);
  d->Flush();
  d->viewport = v;
  d->MarkDirty(kDirtyTransforms);
  d->appliedValid = false;
}

void Device::GetViewport(Viewport* viewport) const {
  if (viewport != nullptr) *viewport = impl_->viewport;
}

bool Device::SetLight(uint32_t index, const Light& light) {
  if (index >= kMaxLights) return false;
  impl_->Flush();
  impl_->lights[index] = light;
  impl_->MarkDirty(kDirtyLights);
  return true;
}

bool Device::GetLight(uint32_t index, Light* light) const {
  if (index >= kMaxLights || light == nullptr) return false;
  *light = impl_->lights[index];
  return true;
}

bool Device::LightEnable(uint32_t index, bool enable) {
  if (index >= kMaxLights) return false;
  if (impl_->lightEnabled[index] == enable) return true;
  impl_->Flush();
  impl_->lightEnabled[index] = enable;
  impl_->MarkDirty(kDirtyLights);
  return true;
}

bool Device::GetLightEnable(uint32_t index) const { return index < kMaxLights && impl_->lightEnabled[index]; }

void Device::SetMaterial(const Material& material) {
  DeviceImpl* d = impl_;
  // Compares bytes, not values: 0.0 and -0.0 count as different. Such a difference costs only a
  // needless flush.
  if (std::memcmp(&d->material, &material, sizeof material) == 0) return;
  d->Flush();
  d->material = material;
  d->MarkDirty(kDirtyLighting);
}

void Device::GetMaterial(Material* material) const {
  if (material != nullptr) *material = impl_->material;
}

void Device::SetRenderState(RenderState state, uint32_t value) {
  DeviceImpl* d = impl_;
  const RenderStateInfo* info = FindRenderState(state);
  if (info == nullptr) {
    WarnOnce("render-state", "unknown render state ignored", state);
    return;
  }
  // Tested before the flush, because callers often set a state to the value it has and that must
  // not split the collected draws.
  if (d->renderStates[state] == value) return;
  // The value is still stored after the warning, so GetRenderState returns what was set even
  // though it is not drawn.
  if (info->policy == kPolicyWarn && value != info->defaultValue) {
    WarnOnce("render-state-unsupported", "render state not drawn", state);
  }
  d->Flush();
  d->renderStates[state] = value;
  d->MarkDirty(RenderStateGroup(state));
}

uint32_t Device::GetRenderState(RenderState state) const {
  return state < kRenderStateCount && FindRenderState(state) != nullptr ? impl_->renderStates[state] : 0u;
}

void Device::SetTextureStageState(uint32_t stage, TextureStageState state, uint32_t value) {
  DeviceImpl* d = impl_;
  if (stage >= kMaxTextureStages || !KnownStageState(state)) {
    // Puts stage and state into one number for the message: stage 1 with state 5 is 105.
    WarnOnce("stage-state", "texture stage state ignored", stage * 100 + state);
    return;
  }
  if (d->stageStates[stage][state] == value) return;
  d->Flush();
  d->stageStates[stage][state] = value;
  // Stage 0's operations decide whether stage 1 takes part.
  d->MarkDirty(stage == 0 ? (kDirtyStage0 | kDirtyStage1) : kDirtyStage1);
}

uint32_t Device::GetTextureStageState(uint32_t stage, TextureStageState state) const {
  if (stage >= kMaxTextureStages || !KnownStageState(state)) return 0;
  return impl_->stageStates[stage][state];
}

void Device::SetTexture(uint32_t stage, BaseTexture* texture) {
  DeviceImpl* d = impl_;
  if (stage >= kMaxTextureStages) return;
  // Setting the same texture again is skipped only while its contents are unchanged; a dirty one
  // goes on, so that its stages are marked and set up again.
  if (d->textures[stage] == texture && (texture == nullptr || !texture->dirty_)) return;
  d->Flush();
  d->textures[stage] = texture;
  d->MarkDirty(stage == 0 ? (kDirtyStage0 | kDirtyStage1) : kDirtyStage1);
}

BaseTexture* Device::GetTexture(uint32_t stage) const {
  return stage < kMaxTextureStages ? impl_->textures[stage] : nullptr;
}

Texture* Device::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, Format format) {
  if (width == 0 || height == 0 || width > 4096 || height > 4096) return nullptr;
  if (format != kFormatA8R8G8B8 && format != kFormatX8R8G8B8) {
    WarnOnce("texture-format", "texture format not supported", format);
    return nullptr;
  }
  return new Texture(width, height, levels, format);
}

CubeTexture* Device::CreateCubeTexture(uint32_t edge, uint32_t levels, Format format) {
  if (edge == 0 || edge > 4096) return nullptr;
  if (format != kFormatA8R8G8B8 && format != kFormatX8R8G8B8) {
    WarnOnce("texture-format", "texture format not supported", format);
    return nullptr;
  }
  return new CubeTexture(edge, levels, format);
}

VertexBuffer* Device::CreateVertexBuffer(uint32_t bytes, uint32_t fvf) {
  if (bytes == 0) return nullptr;
  return new VertexBuffer(bytes, fvf);
}

bool Device::SetStreamSource(uint32_t streamIndex, VertexBuffer* buffer, uint32_t stride) {
  if (streamIndex != 0) return false;
  // No flush is needed: collected draws hold converted copies of their vertices and never read the
  // stream. Without a buffer the stride becomes 0, and DrawPrimitive refuses either.
  impl_->stream = buffer;
  impl_->streamStride = buffer != nullptr ? stride : 0;
  return true;
}

void Device::SetVertexShader(uint32_t fvf) {
  if (impl_->fvf == fvf) return;
  impl_->Flush();
  impl_->fvf = fvf;
}

uint32_t Device::GetVertexShader() const { return impl_->fvf; }

void Device::SetGammaRamp(const GammaRamp& ramp) {
  // Takes effect on the finished picture at the present and not on single draws, so the collected
  // draws can stay.
  impl_->gamma = ramp;
  impl_->gammaIdentity = RampIsIdentity(ramp);
  impl_->gammaTextureDirty = true;
}

void Device::GetGammaRamp(GammaRamp* ramp) const {
  if (ramp != nullptr) *ramp = impl_->gamma;
}

bool Device::ReadBackBuffer(std::vector<uint32_t>* pixels, uint32_t* width, uint32_t* height) {
  DeviceImpl* d = impl_;
  if (pixels == nullptr || d->lost || d->needsReset) return false;
  d->Flush();
  pixels->resize(static_cast<size_t>(d->width) * d->height);
  // When frames are drawn straight into the window, the framebuffer object does not hold the
  // picture and the window's buffer is read instead.
  if (d->direct) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(d->windowBuffer);
  } else {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, d->fbo);
  }
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  // This format and type pack each pixel into one 32-bit value as 0xAARRGGBB whatever the byte
  // order of the machine. The alpha in the target has no meaning for the caller and is set to
  // opaque below.
  glReadPixels(0, 0, static_cast<GLsizei>(d->width), static_cast<GLsizei>(d->height), GL_BGRA,
               GL_UNSIGNED_INT_8_8_8_8_REV, pixels->data());
  if (!d->RowsFromTop()) TurnRowsOver(pixels->data(), d->width, d->height);
  for (uint32_t& pixel : *pixels) pixel |= 0xFF000000u;
  if (width != nullptr) *width = d->width;
  if (height != nullptr) *height = d->height;
  return true;
}

uint32_t Device::BackBufferWidth() const { return impl_->width; }
uint32_t Device::BackBufferHeight() const { return impl_->height; }
const PresentParams& Device::GetPresentParams() const { return impl_->params; }

void Device::SimulateLoss(bool lost) {
  // Ending a simulated loss does not make the device usable by itself: needsReset stays set, as
  // after a real loss, until Reset is called.
  impl_->simulatedLoss = lost;
  impl_->UpdateLoss();
}

void Device::SetBatchingEnabled(bool enabled) {
  // What was collected under the old setting is drawn first. With batching off, draws from memory
  // still take the collecting path, but Draw flushes after each one.
  impl_->Flush();
  impl_->batching = enabled;
}

uint64_t Device::GlDrawCount() const { return impl_->glDraws; }

void Device::CapturePresents(bool capture) { impl_->capturePresents = capture; }

bool Device::DrawsIntoWindow() const { return impl_->direct; }

bool Device::ReadPresentedPicture(std::vector<uint32_t>* pixels, uint32_t* width, uint32_t* height) const {
  const DeviceImpl* d = impl_;
  if (pixels == nullptr || d->presented.empty()) return false;
  // GL's rows run from the bottom of the window.
  *pixels = d->presented;
  // Turns over the caller's copy, so the stored picture keeps its row order and a second call
  // returns the same result.
  TurnRowsOver(pixels->data(), d->presentedWidth, d->presentedHeight);
  if (width != nullptr) *width = d->presentedWidth;
  if (height != nullptr) *height = d->presentedHeight;
  return true;
}

bool Device::DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) {
  DeviceImpl* d = impl_;
  if (d->stream == nullptr || d->streamStride == 0) return false;
  // Computed in 64 bits, as a large start vertex times the stride can exceed 32. Only whole
  // vertices behind the start count: 100 bytes with stride 24 and start 1 leave 76 bytes, so 3
  // vertices, and Draw refuses a call that needs more.
  uint64_t offset = static_cast<uint64_t>(startVertex) * d->streamStride;
  if (offset >= d->stream->Size()) return false;
  uint32_t available = static_cast<uint32_t>((d->stream->Size() - offset) / d->streamStride);
  return d->Draw(type, primitiveCount, d->stream->Data() + offset, d->streamStride, nullptr, available, false);
}

bool Device::DrawPrimitiveUP(PrimitiveType type, uint32_t primitiveCount, const void* vertices, uint32_t stride) {
  if (vertices == nullptr || stride == 0) return false;
  // The length of the caller's memory is not known here, so the limit is the largest value and the
  // caller answers for having enough vertices. The last argument marks the draw as one that may be
  // collected.
  return impl_->Draw(type, primitiveCount, static_cast<const uint8_t*>(vertices), stride, nullptr, 0xFFFFFFFFu, true);
}

bool Device::DrawIndexedPrimitiveUP(PrimitiveType type, uint32_t minIndex, uint32_t vertexCount,
                                    uint32_t primitiveCount, const uint16_t* indices, const void* vertices,
                                    uint32_t stride) {
  if (vertices == nullptr || indices == nullptr || stride == 0) return false;
  // The limit is one past the highest index allowed: minIndex 10 with 20 vertices lets 29 through
  // and makes Draw refuse 30. Indexed draws are not collected; they flush what is pending and go
  // out on their own.
  return impl_->Draw(type, primitiveCount, static_cast<const uint8_t*>(vertices), stride, indices,
                     minIndex + vertexCount, false);
}

}  // namespace plat
