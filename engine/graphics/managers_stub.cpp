// Stand-ins for the drawing managers until they land: they keep their records
// so that play can run headless, and draw nothing. Delete this file when the
// real text queue, sprite list, billboard list, line batch and system font land.
#include <cstdio>

#include "engine/graphics/billboards.h"
#include "engine/graphics/line_batch.h"
#include "engine/graphics/sprites.h"
#include "engine/graphics/system_font.h"
#include "engine/graphics/text_queue.h"

TextQueue* gTextQueue = nullptr;
SpriteList* gSpriteList = nullptr;
BillboardList* gBillboardList = nullptr;
LineBatch* gLineBatch = nullptr;
plat::VertexBuffer* gLineVertexBuffer = nullptr;
SystemFont* gSystemFont = nullptr;
int32_t gBillboardDrawCount = 0;
ParticleSet gParticleSets[kParticleSetCount];
BombLight gBombLights[kBombLightCount];

TextQueue::TextQueue() = default;
TextQueue::~TextQueue() = default;
void TextQueue::QueueText(const char* text, uint16_t length, int16_t x, int16_t y, uint8_t r, uint8_t g, uint8_t b,
                          uint8_t spacing, uint8_t alpha, float scaleX, float scaleY, uint8_t layer,
                          uint8_t fixedPitch, uint8_t dimLeadingZeros) {
  if (count >= kTextQueueCapacity) return;
  items[count++] = {text, length, x, y, r, g, b, alpha, spacing, scaleX, scaleY, layer, fixedPitch, dimLeadingZeros};
}
void TextQueue::FlushTextQueue() { count = 0; }

int16_t MeasureText(const char*, uint16_t length, uint8_t spacing, float scale) {
  return static_cast<int16_t>(static_cast<float>(length) * (8.0f + spacing + 1.0f) * scale);
}

void FormatNumber(uint32_t value, char* buffer, uint32_t length, char pad) {
  for (uint32_t i = 0; i < length; ++i) buffer[i] = pad;
  uint32_t i = length;
  do {
    buffer[--i] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0 && i > 0);
  buffer[length] = '\0';
}

SpriteList::SpriteList() { ResetSprites(); }
void SpriteList::ResetSprites() {
  for (Sprite& s : sprites) s = Sprite{};
}
int SpriteList::SpawnSprite(const char*, const AnimFrame* frames, int frameCount, int loop, int layer) {
  for (int i = 0; i < kSpriteCapacity; ++i) {
    if (sprites[i].state != kAnimFree) continue;
    sprites[i] = Sprite{};
    sprites[i].state = kAnimHidden;
    sprites[i].layer = layer;
    sprites[i].frames = frames;
    sprites[i].frameCount = frameCount & 0xFF;
    sprites[i].loop = loop;
    sprites[i].currentFrame = -1;
    sprites[i].framesLeft = 0;
    return i;
  }
  return -1;
}
Sprite* SpriteList::At(int index) { return index >= 0 && index < kSpriteCapacity ? &sprites[index] : nullptr; }
void SpriteList::FreeSprite(int index) {
  if (Sprite* s = At(index)) s->state = kAnimFree;
}
void SpriteList::HideSprite(int index) {
  if (Sprite* s = At(index)) s->state = kAnimHidden;
}
void SpriteList::SetSpriteFrame(int index, int frame) {
  if (Sprite* s = At(index)) {
    s->currentFrame = frame;
    s->framesLeft = s->frames != nullptr ? s->frames[frame].duration : 0;
    s->state = kAnimPlaying;
  }
}
void SpriteList::AnimateSprite(int index) {
  Sprite* s = At(index);
  if (s == nullptr || s->state == kAnimFree || s->state == kAnimFinished) return;
  s->state = kAnimPlaying;
  if (s->currentFrame < 0) s->currentFrame = 0;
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
void SpriteList::SetSpriteCorners(int, const float*, const float*, const float*, const float*) {}
void SpriteList::SendSpriteToBack(int index) {
  if (Sprite* s = At(index)) {
    s->z = 0.9999f;
    s->layer = 15;
  }
}
void SpriteList::DrawSprites() {}
void SpriteList::DrawSpriteNow(int) {}

BillboardList::BillboardList() { ResetBillboards(); }
void BillboardList::ResetBillboards() {
  for (Billboard& b : billboards) b = Billboard{};
}
Billboard* BillboardList::At(int index) {
  return index >= 0 && index < kBillboardCapacity ? &billboards[index] : nullptr;
}
const Billboard* BillboardList::At(int index) const {
  return index >= 0 && index < kBillboardCapacity ? &billboards[index] : nullptr;
}
int BillboardList::SpawnBillboard(const char*, const AnimFrame* frames, int frameCount, int loop) {
  for (int i = 0; i < kBillboardCapacity; ++i) {
    if (billboards[i].state != kAnimFree) continue;
    billboards[i] = Billboard{};
    billboards[i].state = kAnimHidden;
    billboards[i].frames = frames;
    billboards[i].frameCount = frameCount & 0xFF;
    billboards[i].loop = loop;
    billboards[i].currentFrame = -1;
    billboards[i].framesLeft = 0;
    return i;
  }
  return -1;
}
void BillboardList::FreeBillboard(int index) {
  if (Billboard* b = At(index)) b->state = kAnimFree;
}
void BillboardList::AnimateBillboard(int index) {
  Billboard* b = At(index);
  if (b == nullptr || b->state == kAnimFree || b->state == kAnimFinished) return;
  b->state = kAnimPlaying;
  if (b->currentFrame < 0) b->currentFrame = 0;
}
int32_t BillboardList::GetBillboardState(int index) const {
  const Billboard* b = At(index);
  return b != nullptr ? b->state : kAnimFree;
}
void BillboardList::SetBillboardColor(int index, float r, float g, float b) {
  if (Billboard* p = At(index)) {
    p->r = r;
    p->g = g;
    p->b = b;
  }
}
void BillboardList::SetBillboardAlpha(int index, float a) {
  if (Billboard* p = At(index)) p->a = a;
}
void BillboardList::SetBillboardBlend(int index, int destBlend) {
  if (Billboard* p = At(index)) p->destBlend = destBlend;
}
void BillboardList::SetBillboardPosition(int index, float x, float y, float z) {
  if (Billboard* p = At(index)) p->position = {x, y, z};
}
void BillboardList::SetBillboardScale(int index, float scale) {
  if (Billboard* p = At(index)) p->scaleX = p->scaleY = scale;
}
void BillboardList::SetBillboardRotation(int index, float degrees) {
  if (Billboard* p = At(index)) p->rotation = degrees;
}
void BillboardList::SetBillboardFlags(int index, int flags) {
  if (Billboard* p = At(index)) p->flags = flags;
}
void BillboardList::SetBillboardCorners(int index, const Vec3* tl, const Vec3* bl, const Vec3* tr, const Vec3* br) {
  if (Billboard* p = At(index)) {
    p->corners[0] = *tl;
    p->corners[1] = *bl;
    p->corners[2] = *tr;
    p->corners[3] = *br;
  }
}
int BillboardList::CountBillboards() const {
  int n = 0;
  for (const Billboard& b : billboards) n += b.state != kAnimFree ? 1 : 0;
  return n;
}
void BillboardList::DrawBillboards() {}

void ResetParticleSets() {
  for (ParticleSet& s : gParticleSets) {
    s.inUse = 0;
    for (int i = 0; i < kParticlesPerSet; ++i) {
      s.billboards[i] = -1;
      s.owners[i] = 0;
    }
  }
  for (BombLight& l : gBombLights) {
    l.inUse = 0;
    l.billboard = -1;
  }
}
int AllocParticleSet() {
  for (int i = 0; i < kParticleSetCount; ++i) {
    if (!gParticleSets[i].inUse) {
      gParticleSets[i].inUse = 1;
      return i;
    }
  }
  return -1;
}
int AllocBombLight() {
  for (int i = 0; i < kBombLightCount; ++i) {
    if (!gBombLights[i].inUse) {
      gBombLights[i].inUse = 1;
      return i;
    }
  }
  return -1;
}

LineBatch::LineBatch() = default;
LineBatch::~LineBatch() = default;
void LineBatch::ResetLines() { count = 0; }
void LineBatch::DrawLines() {}

SystemFont::~SystemFont() = default;
int32_t SystemFont::CreateSystemFont(plat::Device*, int, int) { return 1; }
void SystemFont::DrawSystemText(const char*, int, int, uint32_t) {}
void SystemFont::ReleaseSystemFont() {}
