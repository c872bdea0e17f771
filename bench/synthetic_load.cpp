// A busy drawing frame made of the drawing managers' full loads: 1,024
// sprites, 2,048 billboards, 1,024 lines and a screen of text, drawn through
// the real managers and device at each resolution.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/app.h"
#include "bench/runs.h"
#include "engine/graphics/billboards.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/device.h"
#include "engine/graphics/line_batch.h"
#include "engine/graphics/sprites.h"
#include "engine/graphics/text_queue.h"
#include "platform/clock.h"
#include "tests/harness/headless.h"

namespace bench {
namespace {

constexpr AnimFrame kGlowFrame = {
    .uRight = 1.0f, .vBottom = 1.0f, .width = 8.0f, .height = 8.0f, .offsetX = -4.0f, .offsetY = -4.0f};
constexpr AnimFrame kPanelFrame = {
    .uRight = 1.0f, .vBottom = 1.0f, .width = 24.0f, .height = 24.0f, .offsetX = -12.0f, .offsetY = -12.0f};

constexpr int kTextRows = 30;
constexpr int kTextColumns = 64;  // 30 rows of 64: 1,920 of the 2,000 characters
char gTextRows[kTextRows][kTextColumns + 1];

// GL draws made by each manager in one frame.
struct FrameDraws {
  uint64_t sprites = 0, billboards = 0, lines = 0, text = 0;
  int32_t billboardsShown = 0;  // sorted and drawn, not culled
};

// The back buffer at a new size, as a change of the resolution setting makes
// it: the screen scale follows, and the managers are made again with the
// device.
bool SwitchBackBuffer(const Resolution& r) {
  gScreenWidth = static_cast<float>(r.width);
  gScreenHeight = static_cast<float>(r.height);
  gScaleX = gScreenWidth / 640.0f;
  gScaleY = gScreenHeight / 480.0f;
  return RecreateDevice() == 0 && gDevice->BackBufferWidth() == static_cast<uint32_t>(r.width);
}

// Fills the sprite and billboard pools; they stay for every frame.
bool FillPools() {
  for (int i = 0; i < kSpriteCapacity; ++i) {
    const int s = gSpriteList->SpawnSprite("tex\\warning.tga", &kPanelFrame, 1, 0, i % kSpriteLayers);
    if (s < 0) return false;
    gSpriteList->SetSpritePosition(s, static_cast<float>(i % 32) * gScreenWidth / 32.0f,
                                   static_cast<float>(i / 32) * gScreenHeight / 32.0f);
    gSpriteList->SetSpriteAlpha(s, 0.5f);
    gSpriteList->SetSpriteFrame(s, 0);
  }
  // A block of 16 by 8 by 16 glows in front of the camera.
  for (int i = 0; i < kBillboardCapacity; ++i) {
    const int b = gBillboardList->SpawnBillboard("tex\\o_light.tga", &kGlowFrame, 1, 1);
    if (b < 0) return false;
    const float x = static_cast<float>(i % 16) * 12.0f - 90.0f;
    const float y = static_cast<float>((i / 16) % 8) * 12.0f - 42.0f;
    const float z = static_cast<float>(i / 128) * 12.0f - 90.0f;
    gBillboardList->SetBillboardPosition(b, x, y, z);
    gBillboardList->SetBillboardBlend(b, plat::kBlendOne);
    gBillboardList->AnimateBillboard(b);
  }
  for (int row = 0; row < kTextRows; ++row) {
    for (int c = 0; c < kTextColumns; ++c) gTextRows[row][c] = static_cast<char>('!' + (row * 7 + c) % 94);
    gTextRows[row][kTextColumns] = '\0';
  }
  return true;
}

// What the logic frames queue anew every frame: the lines and the text.
void QueueFrameItems(uint32_t frame) {
  const float turn = static_cast<float>(frame) * 0.01f;
  const float colour[4] = {1.0f, 0.6f, 0.2f, 1.0f};
  for (int i = 0; i < kLineCapacity; ++i) {
    const float a = turn + static_cast<float>(i) * 0.0061359f;  // 2 pi / 1024
    const Vec3 from{0.0f, 0.0f, 0.0f};
    const Vec3 to{cosf(a) * 100.0f, sinf(a) * 70.0f, sinf(a * 3.0f) * 50.0f};
    gLineBatch->AddLine(colour, &from, &to);
  }
  for (int row = 0; row < kTextRows; ++row) {
    gTextQueue->QueueText(gTextRows[row], kTextColumns, 4, static_cast<int16_t>(row * 16), 255, 255, 255, 0, 255,
                          0.62f * gScaleX, gScaleY, static_cast<uint8_t>(row % 4), 0, 0);
  }
}

// One frame: present the last one and clear, queue, draw as the stage draws.
FrameDraws DrawFrame(uint32_t frame) {
  FrameDraws draws;
  harness::Pump();
  plat::AdvanceClockMs(harness::kFrameMs);
  PresentAndClear();
  QueueFrameItems(frame);
  for (int i = 0; i < kBillboardCapacity; ++i) gBillboardList->RotateBillboard(i, 3.0f);
  SetCamera(0.0f, 40.0f, 220.0f, 0.0f, 0.0f, 0.0f);
  ApplyCamera();
  gDevice->SetRenderState(plat::kRsLighting, 0);
  gDevice->SetRenderState(plat::kRsCullMode, plat::kCullNone);

  // Each manager in its own scene: the end of a scene sends what the device
  // has collected, so every count is the manager's own.
  uint64_t before = gDevice->GlDrawCount();
  auto take = [&before](uint64_t* into) {
    const uint64_t now = gDevice->GlDrawCount();
    *into = now - before;
    before = now;
  };
  if (gDevice->BeginScene()) {
    gLineBatch->DrawLines();
    gDevice->EndScene();
  }
  take(&draws.lines);
  if (gDevice->BeginScene()) {
    gBillboardList->DrawBillboards();
    gDevice->EndScene();
  }
  take(&draws.billboards);
  draws.billboardsShown = gBillboardList->count;
  if (gDevice->BeginScene()) {
    gSpriteList->DrawSprites();
    gDevice->EndScene();
  }
  take(&draws.sprites);
  gTextQueue->FlushTextQueue();
  take(&draws.text);
  gFrameDrawn = 1;
  return draws;
}

}  // namespace

void MeasureSyntheticLoad(Report& report, const Options& options) {
  if (!harness::StartGame()) {
    report.Failed("full manager load", "start-up failed");
    harness::StopGame();
    return;
  }
  gFrameRate = 60;
  for (const Resolution& r : kResolutions) {
    const std::string name = Format("full manager load drawn at %s", r.name);
    if (!SwitchBackBuffer(r) || !FillPools()) {
      report.Failed(name, "no device or pools");
      break;
    }
    DrawFrame(0);  // textures uploaded, buffers made
    FrameDraws worst;
    worst.billboardsShown = kBillboardCapacity;
    const double ms = MedianBatchMs(options.drawFrames, [&worst](int i) {
      const FrameDraws d = DrawFrame(static_cast<uint32_t>(i + 1));
      worst.sprites = std::max(worst.sprites, d.sprites);
      worst.billboards = std::max(worst.billboards, d.billboards);
      worst.lines = std::max(worst.lines, d.lines);
      worst.text = std::max(worst.text, d.text);
      worst.billboardsShown = std::min(worst.billboardsShown, d.billboardsShown);
      return true;
    });
    PresentAndClear();  // the last frame shown
    report.Time(name, ms, kFrameBudgetMs, "<= 16 ms (drawing at 60/s)");
    // A manager that drew nothing has not been measured.
    auto draws = [&report, &r](const char* what, uint64_t count, double limit, const char* target) {
      const std::string line = Format("  GL draws for %s at %s", what, r.name);
      if (count == 0) {
        report.Failed(line, "nothing drawn");
      } else {
        report.Amount(line, static_cast<double>(count), "", limit, target);
      }
    };
    if (worst.billboardsShown < kBillboardCapacity) {
      report.Failed(Format("  GL draws for 2,048 billboards at %s", r.name),
                    Format("%d on screen", worst.billboardsShown));
    } else {
      draws("2,048 billboards", worst.billboards, 8.0, "<= 8 (a handful)");
    }
    draws("1,024 lines", worst.lines, 1.0, "1");
    draws("1,920 characters", worst.text, 1.0, "1");
    report.Note(Format("  GL draws for 1,024 sprites at %s", r.name),
                Format("%llu", static_cast<unsigned long long>(worst.sprites)));
  }
  harness::StopGame();
}

}  // namespace bench
