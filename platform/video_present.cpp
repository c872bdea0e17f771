// Presentation: where frames are drawn and how the picture reaches the window.
//
// A frame is drawn into the device's framebuffer object and the present
// copies it into the window (scaled to fit, through the gamma ramp), or,
// when the window shows the back buffer as it is, straight into the window,
// so that the present is only the swap. On a software renderer the copy is a
// whole extra full-screen draw per frame.
//
// Drawing into the window needs the window's buffer to hold the picture just
// shown after each swap: the afterimage draws the next frame over it. That is
// known from the window system where it tells the age of the buffer after a
// swap (1: the picture just shown), from a single-buffered surface (an EGL
// pbuffer, which a swap leaves alone), or else from a probe at creation:
// three swaps of three colours, each read back after its swap. Without that
// knowledge frames stay in the framebuffer object.
#include <SDL_syswm.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/escape.h"
#include "platform/video_internal.h"

#if defined(SDL_VIDEO_DRIVER_X11)
#include <epoxy/glx.h>
#endif
#include <epoxy/egl.h>

namespace plat {

namespace {

const char* const kPresentVertexShader =
    "#version 120\n"
    "void main() { gl_TexCoord[0] = gl_MultiTexCoord0; gl_Position = gl_Vertex; }\n";
const char* const kPresentFragmentShader =
    "#version 120\n"
    "uniform sampler2D image;\n"
    "uniform sampler2D ramp;\n"
    "void main() {\n"
    "  vec3 c = texture2D(image, gl_TexCoord[0].xy).rgb;\n"
    "  vec3 i = (floor(c * 255.0 + 0.5) + 0.5) / 256.0;\n"
    "  gl_FragColor = vec4(texture2D(ramp, vec2(i.r, 0.5)).r, texture2D(ramp, vec2(i.g, 0.5)).g,\n"
    "                      texture2D(ramp, vec2(i.b, 0.5)).b, 1.0);\n"
    "}\n";

GLuint CompileShader(GLenum kind, const char* source) {
  GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[512] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    std::fprintf(stderr, "video: present shader: %s\n", EscapeControls(log).c_str());
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

// The colours of the probe: near black, all different, so that a buffer
// that comes back after two or three swaps is told from the one just shown.
constexpr float kProbeBlue[3] = {1.0f / 255.0f, 2.0f / 255.0f, 3.0f / 255.0f};
constexpr uint32_t kProbePixels[3] = {0x01u, 0x02u, 0x03u};

uint32_t ReadOnePixel(GLenum buffer) {
  uint32_t pixel = 0;
  glReadBuffer(buffer);
  glReadPixels(0, 0, 1, 1, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &pixel);
  return pixel & 0xFFFFFFu;
}

// How the window system tells the age of the window's buffer after a swap.
constexpr uint8_t kAgeUntold = 0, kAgeFromGlx = 1, kAgeFromEgl = 2;

uint8_t SwapAgeSource(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11 && glXGetCurrentContext() != nullptr) {
    Display* display = glXGetCurrentDisplay();
    const bool told =
        display != nullptr && epoxy_has_glx_extension(display, DefaultScreen(display), "GLX_EXT_buffer_age");
    return told ? kAgeFromGlx : kAgeUntold;
  }
#else
  (void)window;
#endif
  EGLDisplay display = eglGetCurrentDisplay();
  return display != EGL_NO_DISPLAY && epoxy_has_egl_extension(display, "EGL_EXT_buffer_age") ? kAgeFromEgl : kAgeUntold;
}

// 1: the buffer holds the picture just shown; more: an older one; 0: untold.
int SwapBufferAge(uint8_t source) {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (source == kAgeFromGlx) {
    unsigned int age = 0;
    glXQueryDrawable(glXGetCurrentDisplay(), glXGetCurrentDrawable(), GLX_BACK_BUFFER_AGE_EXT, &age);
    return static_cast<int>(age);
  }
#endif
  EGLint age = 0;
  if (source != kAgeFromEgl ||
      eglQuerySurface(eglGetCurrentDisplay(), eglGetCurrentSurface(EGL_DRAW), EGL_BUFFER_AGE_EXT, &age) != EGL_TRUE) {
    return 0;
  }
  return static_cast<int>(age);
}

}  // namespace

GLuint BuildGammaProgram() {
  GLuint vs = CompileShader(GL_VERTEX_SHADER, kPresentVertexShader);
  GLuint fs = CompileShader(GL_FRAGMENT_SHADER, kPresentFragmentShader);
  if (vs == 0 || fs == 0) {
    if (vs != 0) glDeleteShader(vs);
    if (fs != 0) glDeleteShader(fs);
    return 0;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    glDeleteProgram(program);
    return 0;
  }
  glUseProgram(program);
  glUniform1i(glGetUniformLocation(program, "image"), 0);
  glUniform1i(glGetUniformLocation(program, "ramp"), 1);
  glUseProgram(0);
  return program;
}

// What the window offers to draw into: its buffers and whether a swap keeps
// the picture. Runs once at creation, before the swap interval is set.
void DeviceImpl::ProbeWindowBuffer() {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  GLint drawBuffer = GL_BACK;
  glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
  windowBuffer = static_cast<GLenum>(drawBuffer);
  GLint depthBits = 0, stencilBits = 0;
  glGetIntegerv(GL_DEPTH_BITS, &depthBits);
  glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
  windowDepthStencil = depthBits == 24 && stencilBits == 8;
  GLboolean doubleBuffered = GL_TRUE;
  glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffered);
  swapAgeSource = doubleBuffered != GL_FALSE ? SwapAgeSource(window) : kAgeUntold;
  if (!windowDepthStencil) {
    swapKeepsPicture = false;
  } else if (doubleBuffered == GL_FALSE) {
    // One colour buffer, which a swap does not exchange.
    swapKeepsPicture = true;
  } else {
    SDL_GL_SetSwapInterval(0);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    swapKeepsPicture = true;
    for (int i = 0; i < 3; ++i) {
      glClearColor(0.0f, 0.0f, kProbeBlue[i], 1.0f);
      glClear(GL_COLOR_BUFFER_BIT);
      SDL_GL_SwapWindow(window);
      const int age = SwapBufferAge(swapAgeSource);
      if ((age != 0 && age != 1) || ReadOnePixel(windowBuffer) != kProbePixels[i]) swapKeepsPicture = false;
    }
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  cache.Invalidate();
}

bool DeviceImpl::WindowCanShowBackBuffer(int windowWidth, int windowHeight) const {
  return hasClipControl && swapKeepsPicture && windowDepthStencil && !TestFaults().swapLosesPicture && gammaIdentity &&
         windowWidth == static_cast<int>(width) && windowHeight == static_cast<int>(height);
}

// Carries the picture with its depth and stencil between the framebuffer
// object and the window's buffer, rows turned over.
void DeviceImpl::CopyPicture(bool intoWindow) {
  HoldBackBuffer(true);
  const GLint w = static_cast<GLint>(width), h = static_cast<GLint>(height);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, intoWindow ? fbo : 0);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, intoWindow ? 0 : fbo);
  if (!intoWindow) glReadBuffer(windowBuffer);
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glStencilMask(0xFFFFFFFFu);
  glBlitFramebuffer(0, 0, w, h, 0, h, w, 0, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT,
                    GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, intoWindow ? 0 : fbo);
}

// The framebuffer object's picture into the window's buffer, scaled to fit
// and through the gamma ramp.
void DeviceImpl::CopyToWindow(int windowWidth, int windowHeight) {
  const PresentRect fit = FitPicture(windowWidth, windowHeight, width, height);
  const int x = fit.x, y = fit.y, w = fit.width, h = fit.height;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glViewport(0, 0, windowWidth, windowHeight);
  // Only the border the picture leaves is cleared.
  if (x > 0 || y > 0 || w < windowWidth || h < windowHeight) {
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  if (!gammaIdentity && !gammaProgramTried) {
    gammaProgramTried = true;
    gammaProgram = BuildGammaProgram();
  }
  if (gammaIdentity || gammaProgram == 0) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    // Turned over: the framebuffer's first row is the top of the picture.
    glBlitFramebuffer(0, static_cast<GLint>(height), static_cast<GLint>(width), 0, x, y, x + w, y + h,
                      GL_COLOR_BUFFER_BIT,
                      (w == static_cast<int>(width) && h == static_cast<int>(height)) ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return;
  }
  if (gammaTexture == 0) glGenTextures(1, &gammaTexture);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, gammaTexture);
  if (gammaTextureDirty) {
    uint16_t texels[256 * 3];
    for (uint32_t i = 0; i < 256; ++i) {
      texels[i * 3 + 0] = gamma.red[i];
      texels[i * 3 + 1] = gamma.green[i];
      texels[i * 3 + 2] = gamma.blue[i];
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB16, 256, 1, 0, GL_RGB, GL_UNSIGNED_SHORT, texels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gammaTextureDirty = false;
  }
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, colorTexture);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDisable(GL_ALPHA_TEST);
  glViewport(x, y, w, h);
  glUseProgram(gammaProgram);
  glBegin(GL_TRIANGLE_STRIP);
  glTexCoord2f(0.0f, 1.0f);
  glVertex2f(-1.0f, -1.0f);
  glTexCoord2f(1.0f, 1.0f);
  glVertex2f(1.0f, -1.0f);
  glTexCoord2f(0.0f, 0.0f);
  glVertex2f(-1.0f, 1.0f);
  glTexCoord2f(1.0f, 0.0f);
  glVertex2f(1.0f, 1.0f);
  glEnd();
  glUseProgram(0);
}

// After a swap: what the window system says of the buffer now drawn into.
// Where it says nothing, the probe's finding stands.
void DeviceImpl::LearnSwapAge() {
  const int age = SwapBufferAge(swapAgeSource);
  if (age != 0 && windowDepthStencil) swapKeepsPicture = age == 1;
}

// Frames from now on are drawn into the window or into the framebuffer
// object. In the window the origin of GL's window coordinates moves to the
// upper left: the picture comes out as the framebuffer object holds it,
// turned over, pixel for pixel (the rasteriser breaks its ties at pixel
// centres on the mirrored edges, and the winding is counted mirrored too).
//
// While frames go into the window the framebuffer object gives up its
// pixels; the copy of the window's picture back into it holds them again.
// Where the switch back comes without that copy (a swap that lost the
// picture), the framebuffer object starts black.
void DeviceImpl::DrawInto(bool window) {
  direct = window;
  if (hasClipControl) glClipControl(direct ? GL_UPPER_LEFT : GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
  if (!direct && !backBufferHeld) {
    HoldBackBuffer(true);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFFFFFFFFu);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClearDepth(1.0);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, direct ? 0 : fbo);
  if (direct) HoldBackBuffer(false);
}

bool Device::Present() {
  DeviceImpl* d = impl_;
  d->UpdateLoss();
  if (d->lost || d->needsReset) return false;
  d->Flush();
  if (DrawWorkSkipped()) return true;
  int windowWidth = 0, windowHeight = 0;
  WindowPixelSize(d->window, &windowWidth, &windowHeight);
  const bool showsAsItIs = d->WindowCanShowBackBuffer(windowWidth, windowHeight);
  const bool wasDirect = d->direct;
  if (d->direct && !showsAsItIs) {
    // The window's picture goes back into the framebuffer object, which
    // frames are drawn into from now on.
    d->CopyPicture(false);
    d->DrawInto(false);
  }
  if (!d->direct) d->CopyToWindow(windowWidth, windowHeight);
  if (d->capturePresents) {
    d->presented.resize(static_cast<size_t>(windowWidth) * static_cast<size_t>(std::max(windowHeight, 0)));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(d->windowBuffer);
    glReadPixels(0, 0, windowWidth, windowHeight, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, d->presented.data());
    d->presentedWidth = static_cast<uint32_t>(windowWidth);
    d->presentedHeight = static_cast<uint32_t>(windowHeight);
  }
  SDL_GL_SwapWindow(d->window);
  d->LearnSwapAge();
  bool direct = d->direct;
  if (!d->swapKeepsPicture) {
    // Were frames drawn into the window, the picture just shown is gone from
    // its buffer: the next frame starts from the last one copied into the
    // framebuffer object.
    direct = false;
  } else if (!d->direct && showsAsItIs) {
    // The window's buffer holds the picture just copied into it, unscaled
    // and without a ramp; its depth and stencil follow.
    d->CopyPicture(true);
    direct = true;
  }
  d->DrawInto(direct);
  if (!wasDirect || !d->direct) {
    d->cache.Invalidate();
    d->MarkDirty(kDirtyAll);
    d->appliedValid = false;
  }
  return true;
}

}  // namespace plat
