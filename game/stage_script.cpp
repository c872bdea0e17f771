/*
 * Holds the spawn schedule of each stage and plays it against the stage clock. StageScriptFor
 * picks a table, InstallStageScript puts the cursor on its first row, and AdvanceStageScript
 * spawns whatever has come due and moves the cursor on. Rows must be in ascending frame order,
 * because the cursor stops at the first row that is not yet due and hides those behind it. The
 * closing row of -1 is what keeps the cursor inside the table.
 */
#include "game/stage_script.h"

#include "game/actor.h"
#include "game/actor_types.h"
#include "game/camera_rig.h"
#include "game/play_scene.h"

// In every stage the boss warning comes 300 frames before the stage boss.
const StageEvent gStage1Script[] = {
    {4, &SmallEnemy1WaveType, 0.0f, 0.0f, 0.0f},
    {4, &SmallEnemy2WaveType, 0.0f, 0.0f, 0.0f},
    {4, &SmallEnemy3WaveType, 0.0f, 0.0f, 0.0f},
    {4, &SmallEnemy4WaveType, 0.0f, 0.0f, 0.0f},
    {4, &FormationSpawnerType, 0.0f, 0.0f, 0.0f},
    {4, &BigHelicopterWaveType, 0.0f, 0.0f, 0.0f},
    {3600, &MidBoss1Type, 100.0f, 0.0f, 200.0f},
    {7200, &ShieldItemType, -30.0f, 0.0f, -300.0f},
    {8700, &BossWarningType, 0.0f, 0.0f, 0.0f},
    {9000, &Stage1BossType, 0.0f, 0.0f, 0.0f},
    {-1, nullptr, 0.0f, 0.0f, 0.0f},
};

const StageEvent gStage2Script[] = {
    {4, &SmallEnemy1WaveType, 0.0f, 0.0f, 0.0f},
    {4, &Helicopter1WaveType, 0.0f, 0.0f, 0.0f},
    {4, &Helicopter2WaveType, 0.0f, 0.0f, 0.0f},
    {4, &SmallEnemy3WaveType, 0.0f, 0.0f, 0.0f},
    {4, &TankWaveType, 0.0f, 0.0f, 0.0f},
    {4, &SnakeWaveType, 0.0f, 0.0f, 0.0f},
    {4, &FormationSpawnerType, 0.0f, 0.0f, 0.0f},
    {4, &BigHelicopterWaveType, 0.0f, 0.0f, 0.0f},
    {4, &RockWaveType, 0.0f, 0.0f, 0.0f},
    {2700, &ShieldItemType, -60.0f, 0.0f, -300.0f},
    {5400, &MidBoss2Type, 100.0f, 0.0f, 200.0f},
    {6900, &ShieldItemType, 40.0f, 0.0f, -300.0f},
    {8700, &BossWarningType, 0.0f, 0.0f, 0.0f},
    {9000, &SerpentHeadType, 0.0f, 0.0f, 0.0f},
    {-1, nullptr, 0.0f, 0.0f, 0.0f},
};

const StageEvent gStage3Script[] = {
    {4, &SmallEnemy1WaveType, 0.0f, 0.0f, 0.0f},
    {4, &SmallEnemy2WaveType, 0.0f, 0.0f, 0.0f},
    {4, &SmallEnemy3WaveType, 0.0f, 0.0f, 0.0f},
    {4, &SmallEnemy4WaveType, 0.0f, 0.0f, 0.0f},
    {4, &SnakeWaveType, 0.0f, 0.0f, 0.0f},
    {4, &FormationSpawnerType, 0.0f, 0.0f, 0.0f},
    {4, &BigHelicopterWaveType, 0.0f, 0.0f, 0.0f},
    {480, &ShieldItemType, -40.0f, 0.0f, -300.0f},
    {600, &BattleshipType, 500.0f, 200.0f, 600.0f},
    {3600, &Stage1BossReturnType, 0.0f, 0.0f, 0.0f},
    {7200, &ShieldItemType, 0.0f, 0.0f, -300.0f},
    {9000, &SerpentHeadReturnType, 0.0f, 0.0f, 0.0f},
    {14100, &BossWarningType, 0.0f, 0.0f, 0.0f},
    {14220, &ShieldItemType, 60.0f, 0.0f, -300.0f},
    {14340, &ShieldItemType, -10.0f, 0.0f, -300.0f},
    {14400, &LastBossType, 0.0f, 0.0f, 0.0f},
    {-1, nullptr, 0.0f, 0.0f, 0.0f},
};

const StageEvent* gStageScript = nullptr;
int32_t gStageEventIndex = 0;
int32_t gWaveHold = 0;

const StageEvent* StageScriptFor(int32_t stageIndex) {
  switch (stageIndex) {
    case 1:
      return gStage2Script;
    case 2:
      return gStage3Script;
    default:
      return gStage1Script;
  }
}

// The stage clock is not touched, so rows already due by it fire together at the next advance.
void InstallStageScript(const StageEvent* script) {
  gStageScript = script;
  gStageEventIndex = 0;
}

void AdvanceStageScript() {
  if (gStageScript == nullptr) return;
  for (;;) {
    const StageEvent& row = gStageScript[gStageEventIndex];
    // The cursor stays on the end row for good. In stage 1 at clock 4, the six rows of frame 4
    // fire in one call and the cursor rests on the row of frame 3600.
    if (row.frame == -1 || row.frame > gStageClock) return;
    if (row.type != nullptr) {
      // The rig's height is not used; the offsets run along the world axes.
      const Vec3 rig = CameraRigPosition();
      // The rig travels towards -z, so a dz of -300 puts a shield item ahead of it and 200 puts a
      // mid-boss behind.
      SpawnActor(row.type, rig.x + row.dx, row.y, rig.z + row.dz, nullptr, nullptr);
    }
    // Moves on whether or not anything was spawned, so a row fires once even if the clock stands
    // still.
    gStageEventIndex += 1;
  }
}
