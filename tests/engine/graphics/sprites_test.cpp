/*
 * Exercises SpriteList without drawing to a device: sprites are spawned into numbered slots,
 * stepped through frame tables, collected into a draw order and turned into four-vertex quads. A
 * spawned sprite is hidden until AnimateSprite or SetSpriteFrame gives it a frame, and that state
 * decides whether it reaches the draw list. BuildSpriteQuad combines the current frame with the
 * sprite's position, scale, rotation, colour and flags, and with the global screen size when the
 * aspect flag is set.
 */
#include "engine/graphics/sprites.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/app.h"

namespace {

// The durations add up to five steps, so the sixth AnimateSprite call is the one that finishes or
// wraps the animation.
const AnimFrame kTwoFrames[] = {
    {.uRight = 0.5f, .vBottom = 1.0f, .width = 10.0f, .height = 20.0f, .duration = 2},
    {.uLeft = 0.5f, .uRight = 1.0f, .vBottom = 1.0f, .width = 10.0f, .height = 20.0f, .duration = 3},
};
const AnimFrame kHeldFrames[] = {
    {.uRight = 1.0f, .vBottom = 1.0f, .width = 8.0f, .height = 8.0f, .duration = 1},
    {.uRight = 1.0f, .vBottom = 1.0f, .width = 8.0f, .height = 8.0f, .duration = 0},
    {.uRight = 1.0f, .vBottom = 1.0f, .width = 8.0f, .height = 8.0f, .duration = 5},
};

class SpriteListTest : public testing::Test {
 protected:
  // Each test gets a new list, which is why the first spawn can be expected in slot 0.
  std::unique_ptr<SpriteList> list_ = std::make_unique<SpriteList>();
};

TEST_F(SpriteListTest, NonLoopingAnimationFinishesOnItsLastFrame) {
  const int s = list_->SpawnSprite(nullptr, kTwoFrames, 2, 0, 0);
  ASSERT_EQ(s, 0);
  EXPECT_EQ(list_->sprites[s].state, kAnimHidden);
  EXPECT_EQ(list_->sprites[s].currentFrame, -1);
  // Frame 0 for two steps, frame 1 for three, then finished on frame 1.
  const int frames[] = {0, 0, 1, 1, 1, 1, 1};
  const int32_t states[] = {kAnimPlaying, kAnimPlaying,  kAnimPlaying, kAnimPlaying,
                            kAnimPlaying, kAnimFinished, kAnimFinished};
  for (int step = 0; step < 7; ++step) {
    // The first step only brings in frame 0 from -1, and it counts as one of that frame's two
    // steps.
    list_->AnimateSprite(s);
    EXPECT_EQ(list_->sprites[s].currentFrame, frames[step]) << "step " << step + 1;
    EXPECT_EQ(list_->sprites[s].state, states[step]) << "step " << step + 1;
  }
  int order[kSpriteCapacity];
  EXPECT_EQ(list_->CollectSpriteDrawList(order), 1);  // still drawn once finished
}

TEST_F(SpriteListTest, LoopingAndHeldFrames) {
  const int looping = list_->SpawnSprite(nullptr, kTwoFrames, 2, 1, 0);
  for (int step = 0; step < 5; ++step) list_->AnimateSprite(looping);
  // Five steps use up 2 + 3, so this sixth one wraps to frame 0 and the state stays playing
  // instead of finished.
  list_->AnimateSprite(looping);
  EXPECT_EQ(list_->sprites[looping].currentFrame, 0);
  EXPECT_EQ(list_->sprites[looping].state, kAnimPlaying);

  // A duration of 0 holds its frame after the first step that shows it.
  const int held = list_->SpawnSprite(nullptr, kHeldFrames, 3, 1, 0);
  list_->AnimateSprite(held);
  list_->AnimateSprite(held);
  // Frame 0 lasts one step, so the second step reaches the frame with duration 0. Its framesLeft
  // of -1 goes with holding: the twenty steps below do not move on to frame 2.
  EXPECT_EQ(list_->sprites[held].currentFrame, 1);
  EXPECT_EQ(list_->sprites[held].framesLeft, -1);
  for (int step = 0; step < 20; ++step) list_->AnimateSprite(held);
  EXPECT_EQ(list_->sprites[held].currentFrame, 1);

  // Setting a frame directly leaves the hold and loads the full duration of the new frame, here 5.
  list_->SetSpriteFrame(held, 2);
  EXPECT_EQ(list_->sprites[held].framesLeft, 5);
  EXPECT_EQ(list_->sprites[held].state, kAnimPlaying);
}

TEST_F(SpriteListTest, DrawListRunsFromLayer15ToLayer0InSlotOrder) {
  const int a = list_->SpawnSprite(nullptr, kTwoFrames, 2, 0, 3);
  const int top = list_->SpawnSprite(nullptr, kTwoFrames, 2, 0, 0);
  const int b = list_->SpawnSprite(nullptr, kTwoFrames, 2, 0, 3);
  const int never = list_->SpawnSprite(nullptr, kTwoFrames, 2, 0, 16);
  const int back = list_->SpawnSprite(nullptr, kTwoFrames, 2, 0, 5);
  const int unshown = list_->SpawnSprite(nullptr, kTwoFrames, 2, 0, 1);
  const int hidden = list_->SpawnSprite(nullptr, kTwoFrames, 2, 0, 2);
  // All but unshown get a frame, since a sprite still at frame -1 is left out of the list.
  for (int s : {a, top, b, never, back, hidden}) list_->SetSpriteFrame(s, 0);
  list_->HideSprite(hidden);
  list_->SendSpriteToBack(back);
  EXPECT_EQ(list_->sprites[back].z, 0.9999f);
  (void)unshown;  // spawned and never given a frame: not drawn

  int order[kSpriteCapacity];
  // Of seven sprites four remain: layer 16 lies outside the layers walked, one is hidden and one
  // never had a frame. The two on layer 3 keep their slot order, and layer 0 comes last.
  ASSERT_EQ(list_->CollectSpriteDrawList(order), 4);
  EXPECT_EQ(order[0], back);
  EXPECT_EQ(order[1], a);
  EXPECT_EQ(order[2], b);
  EXPECT_EQ(order[3], top);
}

TEST_F(SpriteListTest, QuadCornersScaleRotationAndExplicitCorners) {
  const int s = list_->SpawnSprite(nullptr, kTwoFrames, 2, 0, 0);
  list_->SetSpriteFrame(s, 1);
  list_->SetSpritePosition(s, 100.0f, 50.0f);
  // A reference into the list's own slot, so direct writes here and calls through s change the
  // same sprite.
  Sprite& sprite = list_->sprites[s];
  ScreenVertex v[4];

  // Strip order: top-left, bottom-left, top-right, bottom-right.
  list_->BuildSpriteQuad(sprite, v);
  const float plain[4][2] = {{100, 50}, {100, 70}, {110, 50}, {110, 70}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(v[i].x, plain[i][0]);
    EXPECT_EQ(v[i].y, plain[i][1]);
  }
  EXPECT_EQ(v[0].u, 0.5f);
  EXPECT_EQ(v[1].v, 1.0f);
  EXPECT_EQ(v[3].u, 1.0f);

  // Turned by 90 degrees about its position the 10 by 20 quad extends 20
  // pixels to the left of it and 10 below.
  sprite.rotation = 90.0f;
  list_->BuildSpriteQuad(sprite, v);
  // With y pointing down, a corner offset (x, y) turns into (-y, x). The bottom-left offset (0,
  // 20) becomes (-20, 0), which puts it at (80, 50).
  EXPECT_NEAR(v[1].x, 80.0f, 1e-4f);
  EXPECT_NEAR(v[1].y, 50.0f, 1e-4f);
  EXPECT_NEAR(v[2].x, 100.0f, 1e-4f);
  EXPECT_NEAR(v[2].y, 60.0f, 1e-4f);
  EXPECT_NEAR(v[3].x, 80.0f, 1e-4f);
  EXPECT_NEAR(v[3].y, 60.0f, 1e-4f);

  // Scale multiplies size and offset; the position is the pivot.
  sprite.rotation = 0.0f;
  AnimFrame offset = kTwoFrames[0];
  offset.offsetX = -5.0f;
  offset.offsetY = -10.0f;
  sprite.frames = &offset;
  // The table is now a single frame, so the index must go back from 1 to 0 or the quad would be
  // built from memory past it. The sprite keeps only a pointer, so offset has to outlive the
  // builds below.
  sprite.currentFrame = 0;
  list_->SetSpriteScaleX(s, 2.0f);
  list_->SetSpriteScaleY(s, 0.5f);
  list_->BuildSpriteQuad(sprite, v);
  // Left is 100 - 5 * 2 = 90 and top is 50 - 10 * 0.5 = 45; right is 100 + (-5 + 10) * 2 = 110 and
  // bottom is 50 + (-10 + 20) * 0.5 = 55.
  EXPECT_EQ(v[0].x, 90.0f);
  EXPECT_EQ(v[0].y, 45.0f);
  EXPECT_EQ(v[3].x, 110.0f);
  EXPECT_EQ(v[3].y, 55.0f);

  // Explicit corners are taken as they are; explicit texture coordinates are
  // stored TL, TR, BL, BR and used in strip order.
  const float tl[2] = {1, 2}, bl[2] = {3, 4}, tr[2] = {5, 6}, br[2] = {7, 8};
  // The position and the scales of 2 and 0.5 are still set, but they must not affect explicit
  // corners.
  list_->SetSpriteCorners(s, tl, bl, tr, br);
  list_->SetSpriteFlags(s, kSpriteCorners | kSpriteTexCoords);
  for (int i = 0; i < 4; ++i) sprite.texCoords[i] = {0.1f * static_cast<float>(i), 0.0f, 0.0f};
  list_->BuildSpriteQuad(sprite, v);
  const float corners[4][2] = {{1, 2}, {3, 4}, {5, 6}, {7, 8}};
  // Stored entries 0, 1, 2, 3 are read as 0, 2, 1, 3, so the middle two values swap.
  const float us[4] = {0.0f, 0.2f, 0.1f, 0.3f};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(v[i].x, corners[i][0]);
    EXPECT_EQ(v[i].y, corners[i][1]);
    EXPECT_FLOAT_EQ(v[i].u, us[i]);
  }
}

TEST_F(SpriteListTest, AspectFlagAndColours) {
  const int s = list_->SpawnSprite(nullptr, kTwoFrames, 2, 0, 0);
  list_->SetSpriteFrame(s, 0);
  list_->SetSpriteFlags(s, kSpriteAspect);
  list_->SetSpriteColor(s, 1.0f, 0.5f, 0.0f);
  list_->SetSpriteAlpha(s, 0.25f);
  const float savedWidth = gScreenWidth, savedHeight = gScreenHeight;
  gScreenWidth = 640.0f;
  gScreenHeight = 360.0f;  // 16:9: heights times 0.75 / 0.5625
  ScreenVertex v[4];
  list_->BuildSpriteQuad(list_->sprites[s], v);
  // The screen size is global, so it is put back before the checks and later tests see their own
  // values.
  gScreenWidth = savedWidth;
  gScreenHeight = savedHeight;
  EXPECT_FLOAT_EQ(v[1].y, 20.0f * (0.75f / 0.5625f));
  // Channels are scaled by 255 and cut off, not rounded: alpha 63.75 gives 0x3F and green 127.5
  // gives 0x7F, packed as alpha, red, green, blue.
  EXPECT_EQ(v[0].diffuse, 0x3FFF7F00u);
  EXPECT_EQ(PackFloatColor(1.0f, 1.0f, 1.0f, 1.0f), 0xFFFFFFFFu);
}

TEST_F(SpriteListTest, FullListAndOutOfRangeIndices) {
  for (int i = 0; i < kSpriteCapacity; ++i) {
    ASSERT_EQ(list_->SpawnSprite(nullptr, kTwoFrames, 2, 0, 0), i);
  }
  const int failed = list_->SpawnSprite(nullptr, kTwoFrames, 2, 0, 0);
  EXPECT_EQ(failed, -1);
  const Sprite before0 = list_->sprites[0];
  const Sprite beforeLast = list_->sprites[kSpriteCapacity - 1];
  // The result of a failed spawn may be passed straight to these methods: -1 and one past the end
  // are both ignored. Slot 0 and the last slot are compared because they lie next to those
  // indices.
  for (int index : {failed, kSpriteCapacity}) {
    list_->SetSpritePosition(index, 5.0f, 5.0f);
    list_->SetSpriteColor(index, 0.0f, 0.0f, 0.0f);
    list_->SetSpriteAlpha(index, 0.0f);
    list_->SetSpriteFrame(index, 1);
    list_->AnimateSprite(index);
    list_->SendSpriteToBack(index);
    list_->FreeSprite(index);
    list_->DrawSpriteNow(index);
  }
  EXPECT_EQ(list_->sprites[0].x, before0.x);
  EXPECT_EQ(list_->sprites[0].state, before0.state);
  EXPECT_EQ(list_->sprites[kSpriteCapacity - 1].layer, beforeLast.layer);
  EXPECT_EQ(list_->sprites[kSpriteCapacity - 1].state, beforeLast.state);

  list_->FreeSprite(7);
  // Slot 7 is the only free one in a full list, so the new sprite must land there.
  EXPECT_EQ(list_->SpawnSprite(nullptr, kTwoFrames, 2, 0, 0), 7);
  list_->ResetSprites();
  EXPECT_EQ(list_->sprites[7].state, kAnimFree);
  EXPECT_EQ(list_->sprites[7].framesLeft, -1);
}

}  // namespace
