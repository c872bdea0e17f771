// Spark sprays, the charge-up effect and flame arcs: streaks and crackling
// chains drawn as lines through the line batch, their particles kept in two
// fixed pools of blocks.
#pragma once

#include <cstdint>

#include "game/actor.h"
#include "platform/maths.h"

struct Actor;

constexpr int kSparkBlockCount = 120;
constexpr int kSparksPerBlock = 80;
constexpr int kFlameArcBlockCount = 250;
constexpr int kSegmentsPerArc = 25;

struct SparkBlock {
  uint8_t inUse;
  int32_t alive[kSparksPerBlock];  // 1 live, -1 dead
  float colour[kSparksPerBlock][4];
  Vec3 position[kSparksPerBlock];
  Vec3 direction[kSparksPerBlock];
  float speed[kSparksPerBlock];
  int32_t life[kSparksPerBlock];  // frames
};

// Start and end are offsets from the arc's anchor.
struct FlameArcBlock {
  uint8_t inUse;
  int32_t alive[kSegmentsPerArc];
  float colour[kSegmentsPerArc][4];
  Vec3 start[kSegmentsPerArc];
  Vec3 end[kSegmentsPerArc];
  int32_t life[kSegmentsPerArc];
};

extern SparkBlock gSparkBlocks[kSparkBlockCount];
extern FlameArcBlock gFlameArcBlocks[kFlameArcBlockCount];
// The frame count at the last flame-arc sound.
extern uint32_t gFlameArcSoundFrame;

// A spray of `count` streaks (at most 80) fading toward the minimum colour;
// boost doubles the speed and takes 0.9 of the damping. Null when the pool is
// full.
Actor* SpawnSparkSpray(float x, float y, float z, float minR, float minG, float minB, float speed, int life, int count,
                       float driftX, float driftY, float driftZ, float damping, int boost);
// An arc on the owner; size 0 takes a quarter of its sphere radius.
void SpawnFlameArc(Actor* owner, float size);
// Frees every spark block and flame-arc block (stage set-up).
void ResetSparkBlocks();
void ResetFlameArcBlocks();
// The first free block, marked in use, or -1.
int AllocSparkBlock();
int AllocFlameArcBlock();

// The work words of the spark spray, the charge-up effect and the flame arc.
namespace spark_words {

// Spray words.
constexpr VecWord kWordMinColor{60};  // 60..62
constexpr FloatWord kWordSpeed{63};
constexpr IntWord kWordLife{64};
constexpr IntWord kWordSparkCount{65};
constexpr VecWord kWordDrift{66};  // 66..68
constexpr FloatWord kWordDamping{69};
constexpr IntWord kWordBlock{70};
// Charge-up words.
constexpr IntWord kWordChargeStop{60};
// Flame-arc words.
constexpr VecWord kWordStart{62};  // 62..64
constexpr VecWord kWordEnd{65};    // 65..67
constexpr IntWord kWordToGrow{68};
constexpr FloatWord kWordSize{69};
constexpr VecWord kWordAnchor{71};  // 71..73
constexpr IntWord kWordChild{74};
constexpr IntWord kWordArcBlock{90};

}  // namespace spark_words
