// Sprites: a fixed pool of 1024 screen-space quads in back-buffer pixels
// (logos, pictures, gauges, panels, overlays), each with a picture from the
// texture cache and a list of animation frames, drawn in 16 layers, 15 first.
#pragma once

#include <cstdint>

#include "engine/graphics/vertices.h"
#include "platform/maths.h"

namespace plat {
class Texture;
}

// One animation frame, shared by sprites and billboards. Frames are written
// with designated initialisers; a field a frame leaves out is 0.
struct AnimFrame {
  float uLeft = 0.0f, vTop = 0.0f, uRight = 0.0f, vBottom = 0.0f;  // texture rectangle
  float width = 0.0f, height = 0.0f;                               // quad size before scaling
  float offsetX = 0.0f, offsetY = 0.0f;                            // top-left corner relative to the position
  int32_t duration = 0;                                            // logic frames shown; 0 or -1 hold for good
};

// State of a sprite or billboard; only finished and playing ones are drawn.
enum AnimState : int32_t {
  kAnimFree = 0,
  kAnimHidden = 1,    // spawned or hidden: kept, not drawn
  kAnimFinished = 2,  // a non-looping animation ran out: drawn on its last frame
  kAnimPlaying = 3,
};

enum SpriteFlags : int32_t {
  kSpriteAspect = 1,     // heights times 0.75 / (screen height / screen width)
  kSpriteCorners = 2,    // draw the explicit corners
  kSpriteTexCoords = 4,  // use the explicit texture coordinates
};

constexpr int kSpriteCapacity = 1024;
constexpr int kSpriteLayers = 16;

struct Sprite {
  int32_t state = kAnimFree;
  int32_t layer = 0;  // 0 to 15; 15 is drawn first
  int32_t flags = 0;
  plat::Texture* texture = nullptr;
  int32_t filter = 2;  // 0 none, 1 point, 2 linear
  float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
  int32_t destBlend = 6;  // 6 inverse source alpha; 2 one (additive)
  float x = 0.0f, y = 0.0f, z = 0.0f;
  float scaleX = 1.0f, scaleY = 1.0f;
  float rotation = 0.0f;  // degrees about the position
  Vec3 corners[4];        // top-left, bottom-left, top-right, bottom-right
  Vec3 texCoords[4];      // top-left, top-right, bottom-left, bottom-right
  const AnimFrame* frames = nullptr;
  int32_t frameCount = 0;
  int32_t loop = 0;
  int32_t currentFrame = 0;
  int32_t framesLeft = -1;
};

// The blend and texture states of the quad managers' draws. BeginQuadStates
// sets the vertex format, the texture and its filters, pushes the render
// states and turns alpha blending on; ApplyItemStates then changes the
// destination blend, the filter and the texture only where an item differs
// from the one before. EndQuadStates pops the render states.
struct QuadStates {
  int32_t destBlend;
  int32_t filter;
  plat::Texture* texture;
};
QuadStates BeginQuadStates(uint32_t fvf, plat::Texture* texture, int32_t magMinFilter, int32_t mipFilter,
                           int32_t destBlend);
void ApplyItemStates(QuadStates& current, int32_t destBlend, int32_t filter, plat::Texture* texture);
void EndQuadStates();

// Whether a sprite or billboard has a current frame to draw.
inline bool HasCurrentFrame(const AnimFrame* frames, int32_t currentFrame) {
  return frames != nullptr && currentFrame >= 0;
}

// Steps an animation once: shared by sprites and billboards. Free and
// finished ones are left alone; a fresh one shows frame 0 from its first step.
void StepAnimation(int32_t& state, const AnimFrame* frames, int32_t frameCount, int32_t loop, int32_t& currentFrame,
                   int32_t& framesLeft);

// Setters ignore an index outside the list, such as the -1 of a failed spawn.
class SpriteList {
 public:
  SpriteList();
  SpriteList(const SpriteList&) = delete;
  SpriteList& operator=(const SpriteList&) = delete;

  void ResetSprites();
  // The first free slot from 0 upward, or -1 when all 1024 are in use. The
  // texture comes from the texture cache (none for a null name).
  int SpawnSprite(const char* textureName, const AnimFrame* frames, int frameCount, int loop, int layer);
  void FreeSprite(int index);
  void HideSprite(int index);
  void SetSpriteFrame(int index, int frame);
  void AnimateSprite(int index);
  void SetSpriteColor(int index, float r, float g, float b);
  void SetSpriteAlpha(int index, float a);
  void SetSpritePosition(int index, float x, float y);
  void SetSpriteScaleX(int index, float scale);
  void SetSpriteScaleY(int index, float scale);
  void SetSpriteFilter(int index, int filter);
  void SetSpriteBlend(int index, int destBlend);
  void SetSpriteFlags(int index, int flags);
  // Each argument points to an (x, y) pair: top-left, bottom-left, top-right,
  // bottom-right.
  void SetSpriteCorners(int index, const float* topLeft, const float* bottomLeft, const float* topRight,
                        const float* bottomRight);
  // Depth 0.9999 and layer 15: a background drawn before the 3D scene.
  void SendSpriteToBack(int index);
  // Draws every shown sprite, layer 15 first, inside the caller's scene.
  void DrawSprites();
  // Draws one sprite at once whatever its state; nothing when it has no frame.
  void DrawSpriteNow(int index);

  // The four vertices of a sprite's quad in strip order.
  void BuildSpriteQuad(const Sprite& sprite, ScreenVertex out[4]) const;
  // The sprites DrawSprites would draw, in drawing order; returns the count.
  int CollectSpriteDrawList(int out[kSpriteCapacity]) const;

  Sprite sprites[kSpriteCapacity];

 private:
  Sprite* At(int index);
  void DrawSprite(const Sprite& sprite);
};

extern SpriteList* gSpriteList;

// A picture sprite of one frame, not looping, layer 0, at (x, y), unfiltered
// and white; its index, or -1 when the sprite list is full.
int SpawnPicture(const char* texture, const AnimFrame* frame, float x, float y);
