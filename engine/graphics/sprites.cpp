/*
 * Keeps a fixed pool of screen quads, steps their frame animations and draws the visible ones
 * layer by layer. A sprite is spawned hidden, becomes visible through AnimateSprite or
 * SetSpriteFrame, and is addressed by its slot index from then on. DrawSprites gathers the shown
 * slots in layer order, opens the shared quad states, applies each sprite's differences and
 * submits its quad. The state helpers and StepAnimation take plain values rather than a Sprite, so
 * other quad lists can share them.
 */
#include "engine/graphics/sprites.h"

#include "engine/graphics/device.h"
#include "engine/graphics/texture_cache.h"
#include "engine/system/frame_state.h"
#include "platform/video.h"

SpriteList* gSpriteList = nullptr;

namespace {
constexpr RenderStateMask kQuadStates = kMaskSrcBlend | kMaskDestBlend | kMaskAlphaBlendEnable;

}  // namespace

QuadStates BeginQuadStates(uint32_t fvf, plat::Texture* texture, int32_t magMinFilter, int32_t mipFilter,
                           int32_t destBlend) {
  gDevice->SetVertexShader(fvf);
  gDevice->SetTexture(0, texture);
  gDevice->SetTextureStageState(0, plat::kTssMagFilter, static_cast<uint32_t>(magMinFilter));
  gDevice->SetTextureStageState(0, plat::kTssMinFilter, static_cast<uint32_t>(magMinFilter));
  gDevice->SetTextureStageState(0, plat::kTssMipFilter, static_cast<uint32_t>(mipFilter));
  PushRenderStates(&kQuadStates);
  gDevice->SetRenderState(plat::kRsAlphaBlendEnable, 1);
  gDevice->SetRenderState(plat::kRsSrcBlend, plat::kBlendSrcAlpha);
  gDevice->SetRenderState(plat::kRsDestBlend, static_cast<uint32_t>(destBlend));
  // The returned record has to match what the device was just given, because ApplyItemStates skips
  // whatever equals it. The mip filter is not recorded: it stays as set here until an item brings
  // a different filter.
  return {destBlend, magMinFilter, texture};
}

// Relies on current mirroring the device. If other code changes the blend, filter or texture
// between two calls, the comparison goes stale and a needed change is skipped.
void ApplyItemStates(QuadStates& current, int32_t destBlend, int32_t filter, plat::Texture* texture) {
  if (destBlend != current.destBlend) {
    current.destBlend = destBlend;
    gDevice->SetRenderState(plat::kRsDestBlend, static_cast<uint32_t>(destBlend));
  }
  if (filter != current.filter) {
    current.filter = filter;
    const auto value = static_cast<uint32_t>(filter);
    gDevice->SetTextureStageState(0, plat::kTssMagFilter, value);
    gDevice->SetTextureStageState(0, plat::kTssMinFilter, value);
    gDevice->SetTextureStageState(0, plat::kTssMipFilter, value);
  }
  if (texture != current.texture) {
    current.texture = texture;
    gDevice->SetTexture(0, texture);
  }
}

void EndQuadStates() { PopRenderStates(&kQuadStates); }

// Advances by one logic frame. A spawned sprite has currentFrame -1 and framesLeft 0, so its first
// step moves to frame 0 and loads that duration. With duration 3, framesLeft reads 2, 1, 0 after
// steps one to three, and the fourth step moves on to frame 1.
void StepAnimation(int32_t& state, const AnimFrame* frames, int32_t frameCount, int32_t loop, int32_t& currentFrame,
                   int32_t& framesLeft) {
  if (state == kAnimFree || state == kAnimFinished) return;
  state = kAnimPlaying;
  // A negative counter holds the frame for good. Duration 0 gets here because the step that loads
  // it also decrements it to -1.
  if (framesLeft < 0) return;
  if (framesLeft == 0) {
    int32_t next = currentFrame + 1;
    if (next >= frameCount) {
      if (loop == 0) {
        // currentFrame is left on the last frame, which is what a finished sprite goes on showing.
        state = kAnimFinished;
        return;
      }
      next = 0;
    }
    currentFrame = next;
    framesLeft = frames[currentFrame].duration;
  }
  framesLeft -= 1;
}

SpriteList::SpriteList() { ResetSprites(); }

Sprite* SpriteList::At(int index) {
  if (index < 0 || index >= kSpriteCapacity) return nullptr;
  return &sprites[index];
}

void SpriteList::ResetSprites() {
  for (Sprite& s : sprites) s = Sprite{};
}

int SpriteList::SpawnSprite(const char* textureName, const AnimFrame* frames, int frameCount, int loop, int layer) {
  for (int i = 0; i < kSpriteCapacity; ++i) {
    if (sprites[i].state != kAnimFree) continue;
    Sprite& s = sprites[i];
    s = Sprite{};
    // Hidden keeps the slot taken but undrawn until the first AnimateSprite or SetSpriteFrame
    // marks it playing.
    s.state = kAnimHidden;
    s.layer = layer;
    s.texture =
        textureName != nullptr && gTextureCache != nullptr ? gTextureCache->GetCachedTexture(textureName) : nullptr;
    // Only the pointer is kept, so the frame array must outlive the sprite.
    s.frames = frames;
    // Just the low byte counts, which limits an animation to 255 frames; 300 would become 44.
    s.frameCount = frameCount & 0xFF;
    s.loop = loop;
    s.currentFrame = -1;
    s.framesLeft = 0;
    return i;
  }
  return -1;
}

void SpriteList::FreeSprite(int index) {
  // The other fields keep their old values until SpawnSprite resets the slot for its next user.
  if (Sprite* s = At(index)) s->state = kAnimFree;
}

void SpriteList::HideSprite(int index) {
  // The next AnimateSprite shows the sprite again, since StepAnimation turns a hidden state into
  // playing.
  if (Sprite* s = At(index)) s->state = kAnimHidden;
}

// Jumps straight to a frame and makes the sprite visible, which also revives a finished animation.
// The sprite must have frames, and frame must be a valid index into them, as neither is checked.
void SpriteList::SetSpriteFrame(int index, int frame) {
  Sprite* s = At(index);
  if (s == nullptr) return;
  s->currentFrame = frame;
  s->framesLeft = s->frames[frame].duration;
  s->state = kAnimPlaying;
}

void SpriteList::AnimateSprite(int index) {
  Sprite* s = At(index);
  if (s == nullptr) return;
  StepAnimation(s->state, s->frames, s->frameCount, s->loop, s->currentFrame, s->framesLeft);
}

void SpriteList::SetSpriteColor(int index, float r, float g, float b) {
  if (Sprite* s = At(index)) {
    s->r = r;
    s->g = g;
    s->b = b;
  }
}

void SpriteList::SetSpriteAlpha(int index, float a) {
  if (Sprite* s = At(index)) s->a = a;
}

void SpriteList::SetSpritePosition(int index, float x, float y) {
  if (Sprite* s = At(index)) {
    s->x = x;
    s->y = y;
  }
}

void SpriteList::SetSpriteScaleX(int index, float scale) {
  if (Sprite* s = At(index)) s->scaleX = scale;
}

void SpriteList::SetSpriteScaleY(int index, float scale) {
  if (Sprite* s = At(index)) s->scaleY = scale;
}

void SpriteList::SetSpriteFilter(int index, int filter) {
  if (Sprite* s = At(index)) s->filter = filter;
}

void SpriteList::SetSpriteBlend(int index, int destBlend) {
  if (Sprite* s = At(index)) s->destBlend = destBlend;
}

void SpriteList::SetSpriteFlags(int index, int flags) {
  if (Sprite* s = At(index)) s->flags = flags;
}

void SpriteList::SetSpriteCorners(int index, const float* topLeft, const float* bottomLeft, const float* topRight,
                                  const float* bottomRight) {
  Sprite* s = At(index);
  if (s == nullptr) return;
  const float* corners[4] = {topLeft, bottomLeft, topRight, bottomRight};
  for (int i = 0; i < 4; ++i) {
    s->corners[i].x = corners[i][0];
    s->corners[i].y = corners[i][1];
  }
}

void SpriteList::SendSpriteToBack(int index) {
  if (Sprite* s = At(index)) {
    // Just short of the far end of the 0 to 1 depth range.
    s->z = 0.9999f;
    s->layer = 15;
  }
}

// Needs a sprite with frames and a currentFrame of at least 0; DrawSprite tests this with
// HasCurrentFrame before calling.
void SpriteList::BuildSpriteQuad(const Sprite& sprite, ScreenVertex out[4]) const {
  const AnimFrame& f = sprite.frames[sprite.currentFrame];
  float px[4], py[4];
  // Explicit corners are final screen positions: the frame's size and offset and the sprite's
  // position, scale and rotation are not applied to them.
  if ((sprite.flags & kSpriteCorners) != 0) {
    for (int i = 0; i < 4; ++i) {
      px[i] = sprite.corners[i].x;
      py[i] = sprite.corners[i].y;
    }
  } else {
    const float ox = f.offsetX * sprite.scaleX;
    const float oy = f.offsetY * sprite.scaleY;
    const float w = f.width * sprite.scaleX;
    const float h = f.height * sprite.scaleY;
    const float lx[4] = {ox, ox, ox + w, ox + w};
    const float ly[4] = {oy, oy + h, oy, oy + h};
    // A 4:3 screen gives 0.75 / 0.75 = 1. At 1280 by 720 it is 0.75 / 0.5625, about 1.33, so
    // heights grow by a third.
    const float aspect = (sprite.flags & kSpriteAspect) != 0 ? 0.75f / (gScreenHeight / gScreenWidth) : 1.0f;
    const bool rotated = sprite.rotation != 0.0f;
    const Matrix turn = MatrixRotationZ(sprite.rotation * kDegreesToRadians);
    // The corners are still relative to the position here, so the turn pivots on (x, y) and
    // carries the frame offset round with it. The aspect factor follows the turn and therefore
    // stretches along the screen's vertical, not the sprite's own.
    for (int i = 0; i < 4; ++i) {
      if (rotated) {
        const Vec4 t = Vec2Transform(Vec2{lx[i], ly[i]}, turn);
        px[i] = t.x;
        py[i] = t.y * aspect;
      } else {
        px[i] = lx[i];
        py[i] = ly[i] * aspect;
      }
      px[i] += sprite.x;
      py[i] += sprite.y;
    }
  }
  float tu[4], tv[4];
  if ((sprite.flags & kSpriteTexCoords) != 0) {
    // Stored coordinates run along the rows and the strip runs down the columns, so the middle two
    // swap places.
    static constexpr int kStripToStored[4] = {0, 2, 1, 3};
    for (int i = 0; i < 4; ++i) {
      tu[i] = sprite.texCoords[kStripToStored[i]].x;
      tv[i] = sprite.texCoords[kStripToStored[i]].y;
    }
  } else {
    tu[0] = tu[1] = f.uLeft;
    tu[2] = tu[3] = f.uRight;
    tv[0] = tv[2] = f.vTop;
    tv[1] = tv[3] = f.vBottom;
  }
  const uint32_t color = PackFloatColor(sprite.r, sprite.g, sprite.b, sprite.a);
  for (int i = 0; i < 4; ++i) out[i] = {px[i], py[i], sprite.z, 1.0f, color, 0, tu[i], tv[i]};
}

// Lists the shown slots once, then scans that list for each layer from 15 down to 0. Within a
// layer slot order is kept, so a higher slot covers a lower one. Slots 2, 5 and 7 in layers 0, 15
// and 0 come out as 5, 2, 7.
int SpriteList::CollectSpriteDrawList(int out[kSpriteCapacity]) const {
  int shown[kSpriteCapacity];
  int shownCount = 0;
  for (int i = 0; i < kSpriteCapacity; ++i) {
    const int32_t state = sprites[i].state;
    if (state == kAnimFinished || state == kAnimPlaying) shown[shownCount++] = i;
  }
  int n = 0;
  for (int layer = kSpriteLayers - 1; layer >= 0; --layer) {
    for (int k = 0; k < shownCount; ++k) {
      // A layer whose low byte is above 15 matches no pass, so its sprite is left out of the list.
      if ((sprites[shown[k]].layer & 0xFF) == layer) out[n++] = shown[k];
    }
  }
  return n;
}

void SpriteList::DrawSprite(const Sprite& sprite) {
  if (!HasCurrentFrame(sprite.frames, sprite.currentFrame)) return;
  ScreenVertex quad[4];
  BuildSpriteQuad(sprite, quad);
  gDevice->DrawPrimitiveUP(plat::kPrimTriangleStrip, 2, quad, sizeof(ScreenVertex));
}

void SpriteList::DrawSprites() {
  int list[kSpriteCapacity];
  const int n = CollectSpriteDrawList(list);
  if (n == 0) return;
  // These are only starting values; ApplyItemStates corrects them for the first sprite where they
  // differ.
  QuadStates states =
      BeginQuadStates(kScreenVertexFvf, nullptr, plat::kFilterLinear, plat::kFilterLinear, plat::kBlendInvSrcAlpha);
  for (int k = 0; k < n; ++k) {
    const Sprite& s = sprites[list[k]];
    ApplyItemStates(states, s.destBlend, s.filter, s.texture);
    DrawSprite(s);
  }
  EndQuadStates();
}

void SpriteList::DrawSpriteNow(int index) {
  const Sprite* s = At(index);
  if (s == nullptr || !HasCurrentFrame(s->frames, s->currentFrame)) return;
  // The sprite's own states go in directly, so no ApplyItemStates is needed. Mip filtering is off
  // here, whereas DrawSprites starts with it linear.
  BeginQuadStates(kScreenVertexFvf, s->texture, s->filter, plat::kFilterNone, s->destBlend);
  DrawSprite(*s);
  EndQuadStates();
}

int SpawnPicture(const char* texture, const AnimFrame* frame, float x, float y) {
  // A failed spawn returns -1, which the setters below ignore, so it reaches the caller unchanged.
  const int sprite = gSpriteList->SpawnSprite(texture, frame, 1, 0, 0);
  // Without this the picture would stay hidden, as SpawnSprite leaves it.
  gSpriteList->SetSpriteFrame(sprite, 0);
  gSpriteList->SetSpritePosition(sprite, x, y);
  gSpriteList->SetSpriteFilter(sprite, 0);
  gSpriteList->SetSpriteColor(sprite, 1.0f, 1.0f, 1.0f);
  return sprite;
}
