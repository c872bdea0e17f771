// The drawing managers on a real headless device: what they leave in the back
// buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "engine/graphics/billboards.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/line_batch.h"
#include "engine/graphics/sprites.h"
#include "engine/graphics/system_font.h"
#include "engine/graphics/text_queue.h"
#include "frontend/settings.h"
#include "tests/engine/graphics/draw_fixture.h"

namespace {

// ---- text queue --------------------------------------------------------------

// A 256 by 256 glyph sheet whose only glyph is a solid 'A' cell.
class TextQueueDrawTest : public DrawFixture {
 protected:
  void SetUp() override {
    DrawFixture::SetUp();
    sheet_ = gDevice->CreateTexture(256, 256, 1, plat::kFormatA8R8G8B8);
    ASSERT_NE(sheet_, nullptr);
    std::vector<uint32_t> pixels(256 * 256, 0u);
    for (int y = 32; y < 48; ++y) {
      for (int x = 16; x < 32; ++x) pixels[static_cast<size_t>(y * 256 + x)] = 0xFFFFFFFFu;
    }
    sheet_->WriteLevel(0, pixels.data());
    queue_ = std::make_unique<TextQueue>();
    ASSERT_NE(queue_->vertexBuffer, nullptr);
    queue_->fontTexture = sheet_;
  }
  void TearDown() override {
    queue_.reset();
    delete sheet_;
    DrawFixture::TearDown();
  }
  void Queue(int16_t x, int16_t y, uint8_t r, uint8_t g, uint8_t b, uint8_t alpha, uint8_t layer) {
    queue_->QueueText("A", 1, x, y, r, g, b, 0, alpha, 1.0f, 1.0f, layer, 0, 1);
  }

  plat::Texture* sheet_ = nullptr;
  std::unique_ptr<TextQueue> queue_;
};

TEST_F(TextQueueDrawTest, GlyphQuadAtScaleOneAndTwo) {
  struct Case {
    float scale;
    int left, top, size;
  };
  const Case cases[] = {{1.0f, 100, 50, 15}, {2.0f, 200, 100, 30}};
  for (const Case& c : cases) {
    gScaleX = gScaleY = c.scale;
    Clear();
    gFrameDrawn = 0;
    Queue(100, 50, 255, 0, 0, 255, 255);
    queue_->FlushTextQueue();
    EXPECT_EQ(queue_->count, 0);
    EXPECT_EQ(gFrameDrawn, 1);
    ReadBack();
    const int right = c.left + c.size, bottom = c.top + c.size;
    EXPECT_EQ(LitPixels(c.left, c.top, right, bottom), c.size * c.size) << c.scale;
    EXPECT_EQ(LitPixels(c.left - 5, c.top - 5, right + 5, bottom + 5), c.size * c.size) << c.scale;
    EXPECT_EQ(Pixel(c.left + c.size / 2, c.top + c.size / 2), 0xFF0000u);
  }
}

TEST_F(TextQueueDrawTest, ColourAlphaAndLayerOrder) {
  Queue(300, 300, 0, 255, 0, 128, 255);
  // Layer 0 is drawn last, over layer 255, although it was queued first.
  Queue(100, 50, 255, 0, 0, 255, 0);
  Queue(108, 50, 0, 0, 255, 255, 255);
  queue_->FlushTextQueue();
  ReadBack();
  const uint32_t half = Pixel(307, 307);
  EXPECT_EQ(half & 0xFF00FFu, 0u);
  EXPECT_NEAR(static_cast<int>(half >> 8), 128, 2);
  EXPECT_EQ(Pixel(105, 57), 0xFF0000u);
  EXPECT_EQ(Pixel(112, 57), 0xFF0000u);  // where both overlap
  EXPECT_EQ(Pixel(120, 57), 0x0000FFu);
}

TEST_F(TextQueueDrawTest, NonDrawingFramesOnlyEmptyTheQueue) {
  gFrameRate = 30;
  gFrameCounter = 1;
  Queue(100, 50, 255, 0, 0, 255, 255);
  queue_->FlushTextQueue();
  EXPECT_EQ(queue_->count, 0);
  EXPECT_EQ(gFrameDrawn, 0);
  ReadBack();
  EXPECT_EQ(LitPixels(0, 0, 640, 480), 0);
}

// ---- sprites -------------------------------------------------------------------

const AnimFrame kSquare[] = {{.uRight = 1.0f, .vBottom = 1.0f, .width = 20.0f, .height = 20.0f}};

class SpriteDrawTest : public DrawFixture {
 protected:
  int Square(float x, float y, int layer, float r, float g, float b) {
    const int s = list_.SpawnSprite(nullptr, kSquare, 1, 0, layer);
    list_.SetSpritePosition(s, x, y);
    list_.SetSpriteColor(s, r, g, b);
    return s;
  }
  void Draw() {
    ASSERT_TRUE(gDevice->BeginScene());
    list_.DrawSprites();
    gDevice->EndScene();
    ReadBack();
  }
  SpriteList list_;
};

TEST_F(SpriteDrawTest, LowerLayersCoverHigherOnes) {
  const int under = Square(100.0f, 100.0f, 3, 0.0f, 1.0f, 0.0f);
  const int top = Square(110.0f, 100.0f, 0, 1.0f, 0.0f, 0.0f);
  const int under2 = Square(115.0f, 100.0f, 3, 0.0f, 0.0f, 1.0f);
  const int unshown = Square(300.0f, 300.0f, 0, 1.0f, 1.0f, 1.0f);
  const int layer16 = Square(400.0f, 300.0f, 16, 1.0f, 1.0f, 1.0f);
  for (int s : {under, top, under2, layer16}) list_.SetSpriteFrame(s, 0);
  Draw();
  EXPECT_EQ(Pixel(105, 110), 0x00FF00u);
  EXPECT_EQ(Pixel(112, 110), 0xFF0000u);
  EXPECT_EQ(Pixel(127, 110), 0xFF0000u);  // over the second layer-3 sprite too
  EXPECT_EQ(Pixel(132, 110), 0x0000FFu);
  EXPECT_EQ(LitPixels(300, 300, 320, 320), 0);
  EXPECT_EQ(LitPixels(400, 300, 420, 320), 0);
  (void)unshown;
}

TEST_F(SpriteDrawTest, RotatedAdditiveAndImmediateSprites) {
  const int s = Square(200.0f, 200.0f, 0, 1.0f, 0.0f, 0.0f);
  list_.SetSpriteFrame(s, 0);
  list_.sprites[s].rotation = 90.0f;  // now covers x 180..200, y 200..220
  const int glow = Square(300.0f, 200.0f, 1, 0.0f, 0.0f, 1.0f);
  list_.SetSpriteFrame(glow, 0);
  const int add = Square(305.0f, 205.0f, 0, 1.0f, 0.0f, 0.0f);
  list_.SetSpriteFrame(add, 0);
  list_.SetSpriteBlend(add, plat::kBlendOne);
  Draw();
  EXPECT_EQ(Pixel(190, 210), 0xFF0000u);
  EXPECT_EQ(Pixel(210, 210), 0u);
  EXPECT_EQ(Pixel(310, 210), 0xFF00FFu);  // added over the blue one

  // At once, whatever its state; a sprite without a frame draws nothing.
  Clear();
  const int now = Square(50.0f, 50.0f, 0, 1.0f, 1.0f, 1.0f);
  const int none = Square(150.0f, 50.0f, 0, 1.0f, 1.0f, 1.0f);
  list_.sprites[now].currentFrame = 0;
  ASSERT_TRUE(gDevice->BeginScene());
  list_.DrawSpriteNow(now);
  list_.DrawSpriteNow(none);
  gDevice->EndScene();
  ReadBack();
  EXPECT_EQ(LitPixels(50, 50, 70, 70), 400);
  EXPECT_EQ(LitPixels(140, 40, 180, 80), 0);

  // A frame count of 256 keeps only its low byte: the animation finishes at
  // once without ever reaching a frame, and the sprite draws nothing.
  list_.ResetSprites();
  Clear();
  const int empty = list_.SpawnSprite(nullptr, kSquare, 256, 0, 0);
  list_.SetSpritePosition(empty, 100.0f, 100.0f);
  list_.AnimateSprite(empty);
  EXPECT_EQ(list_.sprites[empty].state, kAnimFinished);
  Draw();
  EXPECT_EQ(LitPixels(0, 0, 640, 480), 0);
}

// ---- billboards and lines ------------------------------------------------------

// The camera at the origin looking down -z with the game's 60-degree view.
class WorldDrawTest : public DrawFixture {
 protected:
  void SetUp() override {
    DrawFixture::SetUp();
    savedEye_ = gCameraEye;
    savedView_ = gViewMatrix;
    gCameraEye = {0.0f, 0.0f, 0.0f};
    gViewMatrix = Matrix::Identity();
    gDevice->SetTransform(plat::kTransformView, gViewMatrix);
    gDevice->SetTransform(plat::kTransformProjection,
                          MatrixPerspectiveFovRH(1.0471976f, 640.0f / 480.0f, 1.0f, 1000.0f));
    gDevice->SetRenderState(plat::kRsLighting, 0);
    gBillboardDrawCount = 0;
    // Every billboard each frame: settings a test before loaded may have
    // left the effect level at one that draws half of them a frame.
    gEffectLevel = 0;
  }
  void TearDown() override {
    gCameraEye = savedEye_;
    gViewMatrix = savedView_;
    gEffectLevel = 0;
    gBillboardDrawCount = 0;
    DrawFixture::TearDown();
  }
  // A 2 by 2 unit square facing the camera, centred on (x, y, z).
  int Square(float x, float y, float z, float r, float g, float b, float a) {
    const int i = list_->SpawnBillboard(nullptr, kUnit, 1, 1);
    list_->SetBillboardPosition(i, x, y, z);
    list_->SetBillboardColor(i, r, g, b);
    list_->SetBillboardAlpha(i, a);
    list_->AnimateBillboard(i);
    return i;
  }
  void Draw() {
    Clear();
    ASSERT_TRUE(gDevice->BeginScene());
    list_->DrawBillboards();
    gDevice->EndScene();
    ReadBack();
  }
  // Screen position of a world point, as the culling computes it.
  static void Screen(float x, float y, float z, int* sx, int* sy) {
    const Vec3 p{x, y, z};
    float out[2];
    ProjectToViewport(&p, out);
    *sx = static_cast<int>(out[0]);
    *sy = static_cast<int>(out[1]);
  }

  static constexpr AnimFrame kUnit[] = {
      {.uRight = 1.0f, .vBottom = 1.0f, .width = 2.0f, .height = 2.0f, .offsetX = -1.0f, .offsetY = -1.0f}};
  std::unique_ptr<BillboardList> list_ = std::make_unique<BillboardList>();
  Vec3 savedEye_;
  Matrix savedView_;
};

TEST_F(WorldDrawTest, BillboardsDrawFarToNear) {
  // A translucent red square in front of an opaque green one: drawn far to
  // near the red blends over the green; near first, the depth test would keep
  // the green out.
  Square(0.0f, 0.0f, -10.0f, 1.0f, 0.0f, 0.0f, 0.5f);
  Square(0.0f, 0.0f, -20.0f, 0.0f, 1.0f, 0.0f, 1.0f);
  Draw();
  const uint32_t mixed = Pixel(320, 240);
  EXPECT_NEAR(static_cast<int>(mixed >> 16), 127, 2);
  EXPECT_NEAR(static_cast<int>((mixed >> 8) & 0xFF), 128, 2);
  EXPECT_EQ(mixed & 0xFF, 0u);
  EXPECT_EQ(gBillboardDrawCount, 1);
}

TEST_F(WorldDrawTest, EffectLevelDrawsEveryOtherBillboardInTurn) {
  // Four squares side by side at distances 40, 30, 20 and 10 (sorted in that
  // order).
  const float xs[4] = {-12.0f, -4.0f, 4.0f, 12.0f};
  const float zs[4] = {-40.0f, -30.0f, -20.0f, -10.0f};
  int sx[4], sy[4];
  for (int i = 0; i < 4; ++i) {
    const float x = xs[i] * -zs[i] / 40.0f;
    Square(x, 0.0f, zs[i], 1.0f, 1.0f, 1.0f, 1.0f);
    Screen(x, 0.0f, zs[i], &sx[i], &sy[i]);
  }
  auto lit = [&](int i) { return Pixel(sx[i], sy[i]) != 0; };

  gEffectLevel = 1;
  Draw();
  EXPECT_TRUE(lit(0));
  EXPECT_FALSE(lit(1));
  EXPECT_TRUE(lit(2));
  EXPECT_FALSE(lit(3));
  Draw();
  EXPECT_FALSE(lit(0));
  EXPECT_TRUE(lit(1));
  EXPECT_FALSE(lit(2));
  EXPECT_TRUE(lit(3));

  // A frame that is not drawn does not count as a pass.
  gFrameRate = 30;
  gFrameCounter = 1;
  Draw();
  EXPECT_EQ(LitPixels(0, 0, 640, 480), 0);
  EXPECT_EQ(gBillboardDrawCount, 2);
  gFrameCounter = 2;
  Draw();
  EXPECT_TRUE(lit(0));
  EXPECT_FALSE(lit(1));

  gEffectLevel = 0;
  Draw();
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(lit(i)) << i;
}

TEST_F(WorldDrawTest, LinesDrawAdditivelyAndEmptyTheBatch) {
  auto batch = std::make_unique<LineBatch>();
  ASSERT_NE(gLineVertexBuffer, nullptr);
  // With nothing queued the device is left alone.
  gDevice->SetRenderState(plat::kRsDestBlend, plat::kBlendZero);
  const Matrix moved = MatrixTranslation(1.0f, 2.0f, 3.0f);
  gDevice->SetTransform(plat::kTransformWorld, moved);
  ASSERT_TRUE(gDevice->BeginScene());
  batch->DrawLines();
  gDevice->EndScene();
  Matrix world;
  gDevice->GetTransform(plat::kTransformWorld, &world);
  EXPECT_EQ(world, moved);
  EXPECT_EQ(gDevice->GetRenderState(plat::kRsDestBlend), plat::kBlendZero);

  const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
  const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
  const Vec3 a{-10.0f, 0.0f, -30.0f}, b{10.0f, 0.0f, -30.0f};
  const Vec3 c{0.0f, -10.0f, -30.0f}, d{0.0f, 10.0f, -30.0f};
  for (int i = 0; i < kLineCapacity - 1; ++i) ASSERT_EQ(batch->AddLine(red, &a, &b), 1);
  ASSERT_EQ(batch->AddLine(green, &c, &d), 1);
  EXPECT_EQ(batch->AddLine(green, &a, &b), -1);
  Clear();
  ASSERT_TRUE(gDevice->BeginScene());
  batch->DrawLines();
  gDevice->EndScene();
  ReadBack();
  EXPECT_EQ(batch->count, 0);
  EXPECT_EQ(batch->items[0].used, 0);
  EXPECT_EQ(gDevice->GetRenderState(plat::kRsDestBlend), plat::kBlendZero);
  int sx, sy;
  Screen(-5.0f, 0.0f, -30.0f, &sx, &sy);
  EXPECT_GT(LitPixels(sx, sy - 1, sx + 1, sy + 2), 0);
  EXPECT_EQ(LitPixels(sx, sy - 20, sx + 1, sy - 10), 0);
  // Where the green line crosses the red ones, the two add up.
  Screen(0.0f, 0.0f, -30.0f, &sx, &sy);
  bool yellow = false;
  for (int y = sy - 1; y <= sy + 1; ++y) {
    for (int x = sx - 1; x <= sx + 1; ++x) {
      yellow = yellow || ((Pixel(x, y) >> 16) > 0x80 && ((Pixel(x, y) >> 8) & 0xFF) > 0x40);
    }
  }
  EXPECT_TRUE(yellow);
  EXPECT_EQ(batch->AddLine(green, &a, &b), 1);
}

// ---- system font ---------------------------------------------------------------

TEST_F(DrawFixture, SystemFontDrawsJapaneseInItsColour) {
  SystemFont font;
  ASSERT_GT(font.CreateSystemFont(gDevice, 8, 16), 0);
  ASSERT_NE(font.font, nullptr);
  ASSERT_TRUE(gDevice->BeginScene());
  font.DrawSystemText("\x93\xfa\x96\x7b\x8c\xea", 100, 100, 0xFF00FF00u);  // three kanji
  font.DrawSystemText("A\tB", 100, 200, 0xFFFFFFFFu);
  gDevice->EndScene();
  ReadBack();
  // Three full-width characters of 16 pixels on a 16-pixel line.
  for (int k = 0; k < 3; ++k) {
    EXPECT_GT(LitPixels(100 + 16 * k, 100, 116 + 16 * k, 116), 20) << k;
  }
  EXPECT_EQ(LitPixels(0, 0, 640, 98), 0);
  EXPECT_EQ(LitPixels(149, 98, 640, 120), 0);
  bool onlyGreen = true;
  for (int y = 100; y < 116; ++y) {
    for (int x = 100; x < 148; ++x) onlyGreen = onlyGreen && (Pixel(x, y) & 0xFF00FFu) == 0;
  }
  EXPECT_TRUE(onlyGreen);
  // The tab takes B to the stop eight half-width cells along.
  EXPECT_GT(LitPixels(100, 200, 108, 216), 5);
  EXPECT_EQ(LitPixels(110, 196, 164, 220), 0);
  EXPECT_GT(LitPixels(164, 200, 172, 216), 5);

  font.ReleaseSystemFont();
  EXPECT_EQ(font.font, nullptr);
  Clear();
  ASSERT_TRUE(gDevice->BeginScene());
  font.DrawSystemText("\x93\xfa", 100, 100, 0xFFFFFFFFu);
  gDevice->EndScene();
  ReadBack();
  EXPECT_EQ(LitPixels(0, 0, 640, 480), 0);
}

TEST_F(DrawFixture, SystemFontKeepsDrawingWhenItsGlyphCacheOverflows) {
  SystemFont font;
  ASSERT_GT(font.CreateSystemFont(gDevice, 8, 16), 0);
  // More distinct kanji than the glyph cache holds, drawn past the right edge.
  std::string many;
  for (int lead = 0x89; lead <= 0x97; ++lead) {
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      if (trail == 0x7F) continue;
      many += static_cast<char>(lead);
      many += static_cast<char>(trail);
    }
  }
  ASSERT_TRUE(gDevice->BeginScene());
  font.DrawSystemText("\x93\xfa\x96\x7b", 100, 100, 0xFFFFFFFFu);
  font.DrawSystemText(many.c_str(), 700, 300, 0xFFFFFFFFu);
  font.DrawSystemText("\x93\xfa\x96\x7b", 100, 200, 0xFFFFFFFFu);
  gDevice->EndScene();
  ReadBack();
  EXPECT_EQ(LitPixels(0, 280, 640, 340), 0);
  // The same two characters before and after the cache started over.
  for (int k = 0; k < 2; ++k) {
    const int before = LitPixels(100 + 16 * k, 100, 116 + 16 * k, 116);
    EXPECT_GT(before, 20) << k;
    EXPECT_EQ(LitPixels(100 + 16 * k, 200, 116 + 16 * k, 216), before) << k;
  }
}

}  // namespace
