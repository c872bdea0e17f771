/*
 * Queues coloured line segments in a fixed array and turns them into one vertex buffer draw.
 * AddLine fills the slot at count, DrawLines has BuildLineVertices expand slots 0 to count - 1
 * into the locked buffer, draws them and sets count back to 0. The buffer is a global that the
 * constructor makes from gDevice, so the device has to exist before the batch does.
 */
#include "engine/graphics/line_batch.h"

#include "engine/graphics/camera.h"
#include "engine/graphics/descending_sort.h"
#include "engine/graphics/device.h"
#include "platform/video.h"

LineBatch* gLineBatch = nullptr;
plat::VertexBuffer* gLineVertexBuffer = nullptr;

namespace {
// Names the five render states DrawLines sets between push and pop; a further state set there
// needs its bit here too.
constexpr RenderStateMask kLineStates =
    kMaskShadeMode | kMaskSrcBlend | kMaskDestBlend | kMaskAlphaBlendEnable | kMaskLighting;
constexpr int kLineVertexCount = kLineCapacity * 2;
}  // namespace

LineBatch::LineBatch() {
  if (gDevice != nullptr) {
    gLineVertexBuffer = gDevice->CreateVertexBuffer(kLineVertexCount * sizeof(WorldVertex), kWorldVertexFvf);
  }
  ResetLines();
}

LineBatch::~LineBatch() {
  delete gLineVertexBuffer;
  gLineVertexBuffer = nullptr;
}

void LineBatch::ResetLines() {
  for (LineItem& item : items) item = LineItem{};
  count = 0;
}

int LineBatch::AddLine(const float rgba[4], const Vec3* from, const Vec3* to) {
  if (count >= kLineCapacity) return -1;
  LineItem& item = items[count];
  item.used = 1;
  item.r = rgba[0];
  item.g = rgba[1];
  item.b = rgba[2];
  item.a = rgba[3];
  item.from = *from;
  item.to = *to;
  ++count;
  return 1;
}

int LineBatch::BuildLineVertices(WorldVertex* out) const {
  for (size_t j = 0; j < static_cast<size_t>(count); ++j) {
    const LineItem& l = items[j];
    out[2 * j] = {l.from.x, l.from.y, l.from.z, PackFloatColor(l.r, l.g, l.b, l.a), 0, 0.0f, 0.0f};
    // Source alpha weights the colour when it is blended, so an opaque line adds 0.5 * 0.75 =
    // 0.375 of its starting brightness at its end.
    out[2 * j + 1] = {l.to.x, l.to.y, l.to.z, PackFloatColor(l.r * 0.5f, l.g * 0.5f, l.b * 0.5f, l.a * 0.75f),
                      0,      0.0f,   0.0f};
  }
  return count * 2;
}

void LineBatch::DrawLines() {
  if (count == 0 || gLineVertexBuffer == nullptr) return;
  void* data = gLineVertexBuffer->Lock();
  if (data != nullptr) {
    BuildLineVertices(static_cast<WorldVertex*>(data));
    gLineVertexBuffer->Unlock();
  }
  gDevice->SetTransform(plat::kTransformWorld, Matrix::Identity());
  gDevice->SetTexture(0, nullptr);
  PushRenderStates(&kLineStates);
  gDevice->SetRenderState(plat::kRsShadeMode, plat::kShadeGouraud);
  gDevice->SetRenderState(plat::kRsAlphaBlendEnable, 1);
  gDevice->SetRenderState(plat::kRsSrcBlend, plat::kBlendSrcAlpha);
  gDevice->SetRenderState(plat::kRsDestBlend, plat::kBlendOne);
  gDevice->SetRenderState(plat::kRsLighting, 0);
  gDevice->SetStreamSource(0, gLineVertexBuffer, sizeof(WorldVertex));
  gDevice->SetVertexShader(kWorldVertexFvf);
  // The last argument counts lines, not vertices: 3 queued lines read 6 vertices.
  gDevice->DrawPrimitive(plat::kPrimLineList, 0, count);
  PopRenderStates(&kLineStates);
  for (LineItem& item : items) item.used = 0;
  count = 0;
}

// Goes by the used flag rather than count, packing pointers and keys into matching positions from
// 0. Distance is taken from the line's start point, and left squared because that ranks the same
// as the true distance.
void LineBatch::CollectLineKeys() {
  int n = 0;
  for (LineItem& item : items) {
    if (item.used == 0) continue;
    order[n] = &item;
    keys[n] = Vec3LengthSq(gCameraEye - item.from);
    ++n;
  }
  count = n;
}

void LineBatch::QuickSortDescending(float* sortKeys, void** payload, int lo, int hi) {
  QuickSortDescendingKeys(sortKeys, payload, lo, hi);
}
