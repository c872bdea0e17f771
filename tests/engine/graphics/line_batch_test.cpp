/*
 * Checks how queued lines become vertices and how they are sorted, without opening a device.
 * AddLine fills slots, BuildLineVertices turns each into a start and a fainter end vertex, and
 * CollectLineKeys fills keys and order for QuickSortDescending. The keys depend on the global
 * camera eye, so the sort test sets that first.
 */
#include "engine/graphics/line_batch.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/graphics/camera.h"

namespace {

TEST(LineBatch, EndsFadeToHalfColourAndThreeQuarterOpacity) {
  auto batch = std::make_unique<LineBatch>();
  const Vec3 from{1.0f, 2.0f, 3.0f}, to{4.0f, 5.0f, 6.0f};
  const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  const float mixed[4] = {1.0f, 0.5f, 0.2f, 0.4f};
  EXPECT_EQ(batch->AddLine(white, &from, &to), 1);
  EXPECT_EQ(batch->AddLine(mixed, &to, &from), 1);
  WorldVertex v[4];
  ASSERT_EQ(batch->BuildLineVertices(v), 4);
  EXPECT_EQ(v[0].diffuse, 0xFFFFFFFFu);
  // Half of 255 is 127.5, cut to 127 (0x7F); three quarters is 191.25, cut to 191 (0xBF).
  EXPECT_EQ(v[1].diffuse, 0xBF7F7F7Fu);
  EXPECT_EQ(v[0].x, 1.0f);
  EXPECT_EQ(v[1].z, 6.0f);
  // 0.4 * 255 = 102, 0.5 * 255 = 127, 0.2 * 255 = 51; at the end
  // 0.4 * 0.75 * 255 = 76, 0.5 * 255 = 127, 0.25 * 255 = 63, 0.1 * 255 = 25.
  EXPECT_EQ(v[2].diffuse, 0x66FF7F33u);
  EXPECT_EQ(v[3].diffuse, 0x4C7F3F19u);
  EXPECT_EQ(v[2].x, 4.0f);
}

TEST(LineBatch, RefusesThe1025thLine) {
  auto batch = std::make_unique<LineBatch>();
  const Vec3 a{0.0f, 0.0f, 0.0f}, b{1.0f, 0.0f, 0.0f};
  const float rgba[4] = {1.0f, 0.0f, 0.0f, 1.0f};
  for (int i = 0; i < kLineCapacity; ++i) ASSERT_EQ(batch->AddLine(rgba, &a, &b), 1);
  const LineItem last = batch->items[kLineCapacity - 1];
  const float other[4] = {0.0f, 1.0f, 0.0f, 1.0f};
  EXPECT_EQ(batch->AddLine(other, &b, &a), -1);
  EXPECT_EQ(batch->count, kLineCapacity);
  // The refused line is green and this slot's is red, so an overwrite would show as 1 against 0.
  EXPECT_EQ(batch->items[kLineCapacity - 1].g, last.g);
  batch->ResetLines();
  EXPECT_EQ(batch->count, 0);
  EXPECT_EQ(batch->items[0].used, 0);
  EXPECT_EQ(batch->AddLine(other, &b, &a), 1);
}

TEST(LineBatch, CollectedKeysAndTheirSort) {
  const Vec3 savedEye = gCameraEye;
  gCameraEye = {0.0f, 0.0f, 0.0f};
  auto batch = std::make_unique<LineBatch>();
  const float rgba[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  const Vec3 starts[3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 5.0f, 0.0f}, {0.0f, 0.0f, 3.0f}};
  for (const Vec3& s : starts) batch->AddLine(rgba, &s, &s);
  batch->CollectLineKeys();
  // Put back before the first ASSERT, which on failure would leave the test with the eye still
  // moved.
  gCameraEye = savedEye;
  ASSERT_EQ(batch->count, 3);
  EXPECT_EQ(batch->order[1], &batch->items[1]);  // slot order, unsorted
  EXPECT_EQ(batch->keys[1], 25.0f);
  // Both bounds are inclusive. Keys 1, 25, 9 become 25, 9, 1, and order moves with them.
  LineBatch::QuickSortDescending(batch->keys, reinterpret_cast<void**>(batch->order), 0, 2);
  EXPECT_EQ(batch->keys[0], 25.0f);
  EXPECT_EQ(batch->keys[1], 9.0f);
  EXPECT_EQ(batch->keys[2], 1.0f);
  EXPECT_EQ(batch->order[0], &batch->items[1]);
  EXPECT_EQ(batch->order[2], &batch->items[0]);
}

}  // namespace
