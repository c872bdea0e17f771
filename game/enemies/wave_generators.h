// Wave generators: invisible actors that keep the number of live enemies of
// one kind up to a maximum that follows the generator's age, stage by stage.
#pragma once

#include <cstdint>

#include "game/actor.h"
#include "platform/maths.h"

struct ActorType;

// Frame thresholds in ascending order ended by -1, with the maximum alive
// that takes effect at each; an empty schedule is the single entry -1.
struct WaveSchedule {
  const int32_t* thresholds;
  const int32_t* maximums;
};

constexpr int kWaveGeneratorCount = 10;

struct WaveGeneratorKind {
  const ActorType* generator;
  int32_t variant;
  const ActorType* enemy;
  int32_t wait;  // frames between spawns
  WaveSchedule stages[3];
};

extern const WaveGeneratorKind gWaveGenerators[kWaveGeneratorCount];

// 500 units ahead of the camera rig, 0 to 135 units to a random side.
void PickWaveEntryPoint(Vec3* out);

// The work words of the wave generators, the formation spawner's too.
namespace wave_words {

// Generator words.
constexpr IntWord kWordAlive{60};
constexpr IntWord kWordMaximum{61};
constexpr IntWord kWordWait{62};
constexpr IntWord kWordCountdown{63};
constexpr IntWord kWordWaiting{64};
constexpr IntWord kWordStage{66};  // which stage's schedule it follows
constexpr IntWord kWordNextRow{68};
constexpr IntWord kWordGeneratorVariant{89};  // the variant of the enemies it sends

}  // namespace wave_words
