// The line batch: coloured 3D segments in world coordinates, collected during
// the logic frames (spark sprays, flame arcs) and drawn together, additively,
// as one line list on the next drawing frame. Each line fades from its full
// colour at its start to half colour and three-quarter opacity at its end.
#pragma once

#include <cstdint>

#include "engine/graphics/vertices.h"
#include "platform/maths.h"

namespace plat {
class VertexBuffer;
}

constexpr int kLineCapacity = 1024;

struct LineItem {
  int32_t used = 0;  // 1 while queued
  float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
  Vec3 from;
  Vec3 to;
};

class LineBatch {
 public:
  // Creates the line vertex buffer and empties the batch.
  LineBatch();
  // Releases the line vertex buffer.
  ~LineBatch();
  LineBatch(const LineBatch&) = delete;
  LineBatch& operator=(const LineBatch&) = delete;

  void ResetLines();
  // Queues a line; -1 (and nothing changes) with 1024 lines queued, else 1.
  int AddLine(const float rgba[4], const Vec3* from, const Vec3* to);
  // Draws the queued lines inside the caller's scene and empties the batch;
  // does nothing when no line is queued.
  void DrawLines();
  // The two vertices of every queued line, slot order; returns the count.
  int BuildLineVertices(WorldVertex* out) const;
  // Lists the used lines with their squared camera distance; does not sort.
  void CollectLineKeys();
  // Sorts keys and their payload together, largest key first.
  static void QuickSortDescending(float* keys, void** payload, int lo, int hi);

  LineItem items[kLineCapacity];
  LineItem* order[kLineCapacity] = {};
  float keys[kLineCapacity] = {};
  int32_t count = 0;
};

extern LineBatch* gLineBatch;
// 2048 vertices of 28 bytes, made by the batch's constructor.
extern plat::VertexBuffer* gLineVertexBuffer;
