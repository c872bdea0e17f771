// An explosion drawn on the real device over the generated data set's effect
// textures.
#include <vector>

#include "app/app.h"
#include "engine/graphics/billboards.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/device.h"
#include "engine/system/random.h"
#include "frontend/settings.h"
#include "game/actor_types.h"
#include "game/effects/explosions.h"
#include "platform/video.h"
#include "tests/harness/harness.h"

using namespace explosion_words;

namespace {

// The base is the full game harness, not the effects fixture, so the test has to clear the actor,
// particle and billboard pools itself, before and after.
class ExplosionDrawingTest : public harness::GameTest {};

int Red(uint32_t c) { return static_cast<int>((c >> 16) & 0xFF); }
int Green(uint32_t c) { return static_cast<int>((c >> 8) & 0xFF); }
int Blue(uint32_t c) { return static_cast<int>(c & 0xFF); }

TEST_F(ExplosionDrawingTest, FireOfTheFirstStripShowsRedOverBlackAroundTheCentre) {
  ResetActors(nullptr);
  ResetParticleSets();
  gBillboardList->ResetBillboards();
  ReseedRandom();
  gEffectLevel = 2;  // no flash, so that only fire and smoke are drawn
  gExplosionScale = 1.0f;
  gFrameCounter = 0;
  SetCamera(0.0f, 0.0f, 60.0f, 0.0f, 0.0f, 0.0f);
  ApplyCamera();

  Actor* e = SpawnActor(&ExplosionType, 0.0f, 10.0f, 0.0f, nullptr, nullptr);
  ASSERT_NE(e, nullptr);
  ExplosionParams p;
  p.size = 12.0f;
  p.rise = 12.0f;
  p.fireCount = 3;
  p.particleScale = 1.0f;
  p.perFrame = 16;
  p.smokeFraction = 1.0f;  // fire only
  p.fragmentScale = 1.0f;
  p.fireTexture = 1;
  WriteExplosionParams(e, p);
  // Each of the three updates adds 16 billboards, which makes the 48 counted below.
  for (int i = 0; i < 3; ++i) {
    UpdateActors();
    gFrameCounter += 1;
  }
  gFrameCounter = 0;  // a drawing frame
  const ParticleSet& set = gParticleSets[e->Word(kWordSet)];
  int fire = 0;
  for (int i = 2; i < kParticlesPerSet; ++i) {
    // -1 marks an entry without a billboard. The loop starts at 2, so the first two entries are
    // neither counted nor checked.
    if (set.billboards[i] == -1) continue;
    const Billboard& b = gBillboardList->billboards[set.billboards[i]];
    EXPECT_EQ(b.frames, gEffectSprites[kSpriteFireA].frames);
    EXPECT_NE(b.texture, nullptr);
    ++fire;
  }
  EXPECT_EQ(fire, 48);

  plat::Device* d = gDevice;
  // With an opaque black background, any colour read back later must come from the billboards.
  ASSERT_TRUE(d->Clear(plat::kClearTarget | plat::kClearZBuffer, 0xFF000000u, 1.0f, 0));
  ASSERT_TRUE(d->BeginScene());
  // Lighting would change the sprites' colours, the depth test could drop overlapping quads, and
  // culling could drop those facing away.
  d->SetRenderState(plat::kRsLighting, 0);
  d->SetRenderState(plat::kRsZEnable, 0);
  d->SetRenderState(plat::kRsCullMode, plat::kCullNone);
  gBillboardList->DrawBillboards();
  ASSERT_TRUE(d->EndScene());
  gEffectLevel = 0;

  uint32_t w = 0, h = 0;
  const std::vector<uint32_t> pixels = harness::ReadPixels(&w, &h);
  // Stops the test before any pixel is looked up in a buffer of the wrong size.
  ASSERT_EQ(pixels.size(), static_cast<size_t>(w) * h);
  // The fireball's centre lies at y 10, above the middle of the screen.
  int lit = 0, reddish = 0;
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      const uint32_t c = harness::Pixel(pixels, static_cast<int>(x), static_cast<int>(y));
      // Alpha is masked off because the cleared background is opaque, so a black pixel is not 0 as
      // a whole.
      if ((c & 0xFFFFFFu) == 0) continue;
      ++lit;
      // Red must exceed green, and green must be at least blue: (200, 120, 40) counts, a grey (90,
      // 90, 90) does not.
      if (Red(c) > Green(c) && Green(c) >= Blue(c)) ++reddish;
      // Nothing far from the fireball.
      const int dx = static_cast<int>(x) - static_cast<int>(w / 2);
      EXPECT_LT(dx * dx, static_cast<int>(w * w / 4)) << x << "," << y;
    }
  }
  EXPECT_GT(lit, 500);
  // Integer arithmetic: 1000 lit pixels need at least 751 reddish ones, so up to a quarter may
  // have other tints.
  EXPECT_GT(reddish, lit * 3 / 4);
  // The corners stay black.
  EXPECT_EQ(harness::Pixel(pixels, 2, 2) & 0xFFFFFFu, 0u);
  EXPECT_EQ(harness::Pixel(pixels, static_cast<int>(w) - 3, static_cast<int>(h) - 3) & 0xFFFFFFu, 0u);
  // These pools are global, so whatever stayed in them would be carried into the next test.
  ResetActors(nullptr);
  ResetParticleSets();
  gBillboardList->ResetBillboards();
}

}  // namespace
