// Formation fighters: chains of small fighters, each following the one spawned
// before it, released a whole chain at a time by one spawner per stage.
#pragma once

#include "game/actor.h"
#include "game/enemies/wave_generators.h"
#include "platform/maths.h"

// Chain lengths by spawner age, per stage index.
extern const WaveSchedule gFormationSchedules[3];

// The same entry point the wave generators use.
void PickFormationEntryPoint(Vec3* out);

// The work words of the formation spawner (beside the generator words of
// wave_generators.h) and of its fighters (beside the enemy words of enemy_kit.h).
namespace formation_words {

// Spawner words.
constexpr FloatWord kWordChainYaw{64};
constexpr RefWord kWordLastSpawned{70};
constexpr IntWord kWordChainOpen{72};
constexpr VecWord kWordEntryPoint{73};  // the chain's entry point
// Fighter words.
constexpr RefWord kWordFollower{87};

// A fighter sets up, flies until it has blinked out or left the playfield,
// then goes.
enum FighterStep : int32_t {
  kFighterSetUp = 0,
  kFighterFly = 1,
  kFighterRelease = 2,
};

}  // namespace formation_words
