/*
 * Keeps a fixed pool of textured quads in the 3D world and draws them from far to near. A caller
 * spawns a billboard, gets its index, changes it through the setters, steps its animation and
 * frees it by that index. DrawBillboards runs the whole drawing path: cull, collect distances,
 * sort, then build and draw each quad. The order, keys and count members are scratch data, filled
 * anew on each draw. The particle sets and bomb lights at the end hold billboard indices, with -1
 * for none.
 */
#include "engine/graphics/billboards.h"

#include <cmath>

#include "engine/graphics/camera.h"
#include "engine/graphics/descending_sort.h"
#include "engine/graphics/device.h"
#include "engine/graphics/texture_cache.h"
#include "engine/system/frame_state.h"
#include "engine/system/record_pool.h"
#include "engine/system/settings_values.h"
#include "platform/video.h"

BillboardList* gBillboardList = nullptr;
int32_t gBillboardDrawCount = 0;
ParticleSet gParticleSets[kParticleSetCount];
BombLight gBombLights[kBombLightCount];

namespace {

// Hidden billboards, the state a spawn starts in, and free slots are both left out.
bool IsShown(const Billboard& b) { return b.state == kAnimFinished || b.state == kAnimPlaying; }

// The right, up and look rows of a billboard that turns toward the camera or
// along its direction.
void FacingRows(const Billboard& b, Vec3* right, Vec3* up, Vec3* look) {
  *look =
      b.orientation == kBillboardFaceDirection ? Vec3Normalize(b.direction) : Vec3Normalize(gCameraEye - b.position);
  // A look straight up or down is parallel to the up axis, so the cross product below would have
  // no length and give no direction. A fixed right vector is used instead.
  if (look->y == 1.0f) {
    *right = {1.0f, 0.0f, 0.0f};
  } else if (look->y == -1.0f) {
    *right = {-1.0f, 0.0f, 0.0f};
  } else {
    *right = Vec3Normalize(Vec3Cross({0.0f, 1.0f, 0.0f}, *look));
  }
  *up = b.orientation == kBillboardUpright ? Vec3{0.0f, 1.0f, 0.0f} : Vec3Normalize(Vec3Cross(*look, *right));
}

// Writes only the first three columns, so the translation in the matrix's last row is kept.
void SetRow(Matrix* m, int row, const Vec3& v) {
  m->m[row][0] = v.x;
  m->m[row][1] = v.y;
  m->m[row][2] = v.z;
}

}  // namespace

void ProjectToViewport(const Vec3* world, float out[2]) {
  const Vec4 v = Vec3Transform(*world, gViewMatrix);
  // The camera looks along negative z, so visible points have z from -0.1 down to -500. Returning
  // here also keeps a z near 0 out of the divisions below.
  if (v.z > -0.1f || v.z < -500.0f) {
    out[0] = kOffScreen;
    out[1] = kOffScreen;
    return;
  }
  static const float kHalfFovTan = static_cast<float>(std::tan(0.5235988));
  const float w = gScreenWidth;
  const float h = gScreenHeight;
  // On a 640 by 480 screen, a view point (1, 1, -10) lands about 42 pixels right of and above the
  // centre, near (362, 198). Dividing by w / h keeps the scale equal on both axes.
  out[0] = -(v.x / v.z * w / 2.0f) / (kHalfFovTan * w / h) + w / 2.0f;
  out[1] = (v.y / v.z * h / 2.0f) / kHalfFovTan + h / 2.0f;
}

BillboardList::BillboardList() { ResetBillboards(); }

// Checks the range only, not the state, so the setters also write to a free slot; SpawnBillboard
// later resets what they wrote, apart from the corners.
Billboard* BillboardList::At(int index) {
  if (index < 0 || index >= kBillboardCapacity) return nullptr;
  return &billboards[index];
}

const Billboard* BillboardList::At(int index) const {
  if (index < 0 || index >= kBillboardCapacity) return nullptr;
  return &billboards[index];
}

void BillboardList::ResetBillboards() {
  for (Billboard& b : billboards) {
    // The corners outlive the reset, while everything else goes back to its defaults.
    Vec3 corners[4] = {b.corners[0], b.corners[1], b.corners[2], b.corners[3]};
    b = Billboard{};
    for (int i = 0; i < 4; ++i) b.corners[i] = corners[i];
  }
  firstMaybeFree_ = 0;
  live_ = 0;
}

int BillboardList::SpawnBillboard(const char* textureName, const AnimFrame* frames, int frameCount, int loop) {
  // No slot below firstMaybeFree_ is free, so the search can start there. With slots 0 to 4 taken,
  // a spawn takes 5 and moves the mark to 6; freeing 2 moves it back to 2.
  for (int i = firstMaybeFree_; i < kBillboardCapacity; ++i) {
    Billboard& b = billboards[i];
    if (b.state != kAnimFree) continue;
    firstMaybeFree_ = i + 1;
    live_ += 1;
    b.state = kAnimHidden;
    b.flags = 0;
    b.texture =
        textureName != nullptr && gTextureCache != nullptr ? gTextureCache->GetCachedTexture(textureName) : nullptr;
    b.filter = 2;
    b.r = b.g = b.b = b.a = 1.0f;
    b.destBlend = 6;
    b.position = {0.0f, 0.0f, 0.0f};
    b.direction = {0.0f, 0.0f, -1.0f};
    b.orientation = kBillboardFaceCamera;
    b.orientationMatrix = nullptr;
    b.scaleX = b.scaleY = 1.0f;
    b.rotation = 0.0f;
    // Only the pointer is kept, so the frames must stay in memory as long as the billboard uses
    // them.
    b.frames = frames;
    // Only the low 8 bits are kept: 255 is the largest count, and 256 becomes 0.
    b.frameCount = frameCount & 0xFF;
    b.loop = loop;
    // There is no current frame yet. The corners are not set here either, so a billboard drawn by
    // its world corners needs SetBillboardCorners, or it shows those of the slot's earlier user.
    b.currentFrame = -1;
    b.framesLeft = 0;
    return i;
  }
  // With the mark at the end, further spawns fail without a search until a billboard is freed.
  firstMaybeFree_ = kBillboardCapacity;
  return -1;
}

void BillboardList::FreeBillboard(int index) {
  Billboard* b = At(index);
  // Ignoring a slot that is already free keeps live_ from being lowered twice.
  if (b == nullptr || b->state == kAnimFree) return;
  b->state = kAnimFree;
  live_ -= 1;
  if (index < firstMaybeFree_) firstMaybeFree_ = index;
}

void BillboardList::AnimateBillboard(int index) {
  if (Billboard* b = At(index)) {
    StepAnimation(b->state, b->frames, b->frameCount, b->loop, b->currentFrame, b->framesLeft);
  }
}

int32_t BillboardList::GetBillboardState(int index) const {
  const Billboard* b = At(index);
  return b != nullptr ? b->state : kAnimFree;
}

const AnimFrame* BillboardList::GetBillboardFrames(int index) const {
  const Billboard* b = At(index);
  return b != nullptr ? b->frames : nullptr;
}

int32_t BillboardList::GetBillboardFrame(int index) const {
  const Billboard* b = At(index);
  return b != nullptr ? b->currentFrame : -1;
}

void BillboardList::SetBillboardColor(int index, float r, float g, float b) {
  if (Billboard* bb = At(index)) {
    bb->r = r;
    bb->g = g;
    bb->b = b;
  }
}

void BillboardList::SetBillboardAlpha(int index, float a) {
  if (Billboard* b = At(index)) b->a = a;
}

void BillboardList::SetBillboardBlend(int index, int destBlend) {
  if (Billboard* b = At(index)) b->destBlend = destBlend;
}

void BillboardList::SetBillboardPosition(int index, float x, float y, float z) {
  if (Billboard* b = At(index)) b->position = {x, y, z};
}

void BillboardList::GetBillboardPosition(int index, float* x, float* y, float* z) const {
  // For an index out of range the outputs are left untouched, so callers should set them
  // beforehand.
  if (const Billboard* b = At(index)) {
    *x = b->position.x;
    *y = b->position.y;
    *z = b->position.z;
  }
}

void BillboardList::MoveBillboard(int index, float dx, float dy, float dz) {
  if (Billboard* b = At(index)) b->position += Vec3{dx, dy, dz};
}

void BillboardList::SetBillboardDirection(int index, float x, float y, float z) {
  if (Billboard* b = At(index)) b->direction = {x, y, z};
}

void BillboardList::GetBillboardDirection(int index, float* x, float* y, float* z) const {
  if (const Billboard* b = At(index)) {
    *x = b->direction.x;
    *y = b->direction.y;
    *z = b->direction.z;
  }
}

void BillboardList::SetBillboardScale(int index, float scale) {
  if (Billboard* b = At(index)) b->scaleX = b->scaleY = scale;
}

void BillboardList::SetBillboardScaleX(int index, float scale) {
  if (Billboard* b = At(index)) b->scaleX = scale;
}

void BillboardList::SetBillboardScaleY(int index, float scale) {
  if (Billboard* b = At(index)) b->scaleY = scale;
}

void BillboardList::SetBillboardRotation(int index, float degrees) {
  if (Billboard* b = At(index)) b->rotation = degrees;
}

void BillboardList::RotateBillboard(int index, float degrees) {
  // The angle adds up without being wrapped to 360 degrees.
  if (Billboard* b = At(index)) b->rotation += degrees;
}

void BillboardList::SetBillboardOrientation(int index, int mode) {
  if (Billboard* b = At(index)) b->orientation = mode;
}

void BillboardList::SetBillboardFlags(int index, int flags) {
  // Replaces all flags at once, the off-screen bit included; CullBillboards works that bit out
  // again at the next draw.
  if (Billboard* b = At(index)) b->flags = flags;
}

void BillboardList::SetBillboardCorners(int index, const Vec3* topLeft, const Vec3* bottomLeft, const Vec3* topRight,
                                        const Vec3* bottomRight) {
  if (Billboard* b = At(index)) {
    b->corners[0] = *topLeft;
    b->corners[1] = *bottomLeft;
    b->corners[2] = *topRight;
    b->corners[3] = *bottomRight;
  }
}

int BillboardList::CountBillboards() const { return live_; }

void BillboardList::CullBillboards() {
  const float w = gScreenWidth;
  const float h = gScreenHeight;
  for (Billboard& b : billboards) {
    if (b.state == kAnimFree) continue;
    bool onScreen = true;
    // Billboards with world corners skip the test and count as on screen, since their position
    // doesn't say where they are.
    if ((b.flags & kBillboardWorldCorners) == 0) {
      float p[2];
      ProjectToViewport(&b.position, p);
      // Only the centre is tested, so a wide margin keeps large quads that are partly visible. On
      // a 640 by 480 screen x may run from -640 to below 1280, and y from -640 to below 1120.
      onScreen = p[0] >= -w && p[0] < 2.0f * w && p[1] >= -w && p[1] < h + w;
    }
    if (onScreen) {
      b.flags &= ~kBillboardOffScreen;
    } else {
      b.flags |= kBillboardOffScreen;
    }
  }
}

void BillboardList::CollectBillboardKeys() {
  int n = 0;
  for (Billboard& b : billboards) {
    if (!IsShown(b) || (b.flags & kBillboardOffScreen) != 0) continue;
    Vec3 point = b.position;
    if ((b.flags & kBillboardWorldCorners) != 0) {
      // The mean of the four corners stands in for the position, which such a billboard doesn't
      // use.
      point = (b.corners[0] + b.corners[1] + b.corners[2] + b.corners[3]) * 0.25f;
    }
    order[n] = &b;
    // Squared distances sort in the same order as distances and save the square root. keys[n] and
    // order[n] belong together, and the sort has to move them as pairs.
    keys[n] = Vec3LengthSq(gCameraEye - point);
    ++n;
  }
  count = n;
}

void BillboardList::SortBillboardKeys() {
  // Farthest first, so that nearer quads blend over those behind them.
  if (count > 1) QuickSortDescendingKeys(keys, order, 0, count - 1);
}

void BillboardList::BuildBillboard(const Billboard& b, Matrix* world, WorldVertex out[4]) {
  // Needs a valid current frame; DrawBillboards checks that with HasCurrentFrame before calling.
  const AnimFrame& f = b.frames[b.currentFrame];
  Vec3 corners[4];
  if ((b.flags & kBillboardWorldCorners) != 0) {
    *world = Matrix::Identity();
    for (int i = 0; i < 4; ++i) corners[i] = b.corners[i];
  } else {
    *world = MatrixTranslation(b.position.x, b.position.y, b.position.z);
    const float ox = f.offsetX * b.scaleX;
    const float oy = f.offsetY * b.scaleY;
    const float w = f.width * b.scaleX;
    const float h = f.height * b.scaleY;
    // Frame offsets run downward while y runs upward, hence the minus signs. A frame of 2 by 2
    // with both offsets -1 and scale 1 spans -1 to 1 on both axes, centred on the position.
    corners[0] = {ox, -oy, 0.0f};
    corners[1] = {ox, -oy - h, 0.0f};
    corners[2] = {ox + w, -oy, 0.0f};
    corners[3] = {ox + w, -oy - h, 0.0f};
    // Turned while still flat in its own plane, before the facing is applied, so the quad spins
    // around its look axis.
    if (b.rotation != 0.0f) {
      const Matrix turn = MatrixRotationZ(b.rotation * kDegreesToRadians);
      for (Vec3& c : corners) {
        const Vec4 t = Vec2Transform(Vec2{c.x, c.y}, turn);
        c.x = t.x;
        c.y = t.y;
      }
    }
    // A matrix that has been given wins over the orientation mode, whatever that mode is.
    if (b.orientation == kBillboardMatrix || b.orientationMatrix != nullptr) {
      // A matrix billboard whose matrix has not been given yet keeps the
      // world's axes.
      if (b.orientationMatrix != nullptr) {
        for (int row = 0; row < 3; ++row) {
          for (int col = 0; col < 3; ++col) world->m[row][col] = b.orientationMatrix->m[row][col];
        }
      }
    } else {
      Vec3 right, up, look;
      FacingRows(b, &right, &up, &look);
      SetRow(world, 0, right);
      SetRow(world, 1, up);
      SetRow(world, 2, look);
    }
  }
  const uint32_t color = PackFloatColor(b.r, b.g, b.b, b.a);
  // Follows the order of the corners: top left, bottom left, top right, bottom right. The triangle
  // strip in DrawBillboards relies on that order.
  const float u[4] = {f.uLeft, f.uLeft, f.uRight, f.uRight};
  const float v[4] = {f.vTop, f.vBottom, f.vTop, f.vBottom};
  for (int i = 0; i < 4; ++i) {
    out[i] = {corners[i].x, corners[i].y, corners[i].z, color, 0, u[i], v[i]};
  }
}

void BillboardList::DrawBillboards() {
  CullBillboards();
  CollectBillboardKeys();
  // Culling and collecting have already run, so the flags and count are fresh even when nothing is
  // drawn. The draw counter doesn't advance in that case.
  if (count == 0 || !IsDrawingFrame()) return;
  SortBillboardKeys();

  QuadStates states =
      BeginQuadStates(kWorldVertexFvf, nullptr, plat::kFilterLinear, plat::kFilterLinear, plat::kBlendInvSrcAlpha);
  const bool alternate = gEffectLevel >= 1;
  const int parity = gBillboardDrawCount & 1;
  for (int p = 0; p < count; ++p) {
    // At effect level 1 and above, each draw shows half the sorted list: positions 0, 2, 4 when
    // the counter is even and 1, 3, 5 when it is odd. Successive draws thus take turns.
    if (alternate && (p & 1) != parity) continue;
    const Billboard& b = *order[p];
    // Skipped before any state is applied, because BuildBillboard would index the frames with this
    // number.
    if (!HasCurrentFrame(b.frames, b.currentFrame)) continue;
    ApplyItemStates(states, b.destBlend, b.filter, b.texture);
    Matrix world;
    WorldVertex quad[4];
    BuildBillboard(b, &world, quad);
    gDevice->SetTransform(plat::kTransformWorld, world);
    gDevice->DrawPrimitiveUP(plat::kPrimTriangleStrip, 2, quad, sizeof(WorldVertex));
  }
  EndQuadStates();
  // Advanced once per completed draw, which flips the parity for the next one.
  gBillboardDrawCount += 1;
}

void ResetParticleSets() {
  for (ParticleSet& set : gParticleSets) {
    set.inUse = 0;
    for (int i = 0; i < kParticlesPerSet; ++i) {
      // Only forgets the indices; the billboards themselves are not freed in gBillboardList.
      set.billboards[i] = -1;
      set.owners[i] = 0;
    }
  }
  for (BombLight& light : gBombLights) {
    light.inUse = 0;
    light.billboard = -1;
  }
}

int AllocParticleSet() { return TakeFirstFree(gParticleSets); }

int AllocBombLight() { return TakeFirstFree(gBombLights); }
