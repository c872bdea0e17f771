// Stand-ins until the drawing managers and the texture cache land: they hold
// nothing and draw nothing.
#include "engine/graphics/billboards.h"
#include "engine/graphics/line_batch.h"
#include "engine/graphics/sprites.h"
#include "engine/graphics/system_font.h"
#include "engine/graphics/text_queue.h"
#include "engine/graphics/texture_cache.h"

// All six manager pointers start null, so code that reaches a manager through them has to test for
// null until one is assigned.
TextureCache* gTextureCache = nullptr;
TextQueue* gTextQueue = nullptr;
SpriteList* gSpriteList = nullptr;
BillboardList* gBillboardList = nullptr;
LineBatch* gLineBatch = nullptr;
SystemFont* gSystemFont = nullptr;

plat::Texture* TextureCache::GetCachedTexture(const char*) { return nullptr; }

void TextQueue::QueueText(const char*, uint16_t, int16_t, int16_t, uint8_t, uint8_t, uint8_t, uint8_t,
                          uint8_t, float, float, uint8_t, uint8_t, uint8_t) {}
void TextQueue::FlushTextQueue() {}

// Ignores the text itself and counts 15 units plus spacing plus 1 for each character. Four
// characters with spacing 0 at scale 0.5 give 4 * 16 * 0.5 = 32.
int16_t MeasureText(const char*, uint16_t length, uint8_t spacing, float scale) {
  return static_cast<int16_t>(static_cast<float>(length) * (15.0f + spacing + 1.0f) * scale);
}
