/*
 * Computes points ahead of the camera rig, picks the boss music and closes a stage boss's life.
 * The points all derive from the third row of the rig's world matrix, which faces backward and is
 * therefore subtracted. The ending depends on the caller's primary flag and on the boss's dying
 * word.
 */
#include "game/bosses/stage_boss.h"

#include "engine/audio/cd_audio.h"
#include "engine/audio/sound.h"
#include "engine/system/settings_values.h"
#include "game/actor_types.h"
#include "game/bosses/boss_body.h"
#include "game/camera_rig.h"
#include "game/enemies/enemy_kit.h"
#include "game/play_scene.h"
#include "game/stage_script.h"

using namespace boss_words;

namespace {

// Where the boss and last-boss music settings stand among the music choices.
constexpr int kBossMusicSetting = 3;
constexpr int kLastBossMusicSetting = 4;

// A choice of 1 or more is itself the CD track number; a value that matches no branch leaves the
// music as it is.
void PlayMusicByChoice(int32_t choice, int midiSong, int builtInSong) {
  if (choice >= 1) {
    PlayCdTrack(choice);
  } else if (choice == kMusicMidi) {
    PlayMusic(midiSong);
  } else if (choice == kMusicDefault) {
    PlayMusic(builtInSong);
  }
}

}  // namespace

Vec3 WorldBackward(const Actor* a) { return {a->world.m[2][0], a->world.m[2][1], a->world.m[2][2]}; }

Vec3 RigBackward() { return gCameraRig != nullptr ? WorldBackward(gCameraRig) : Vec3{0.0f, 0.0f, 1.0f}; }

// Unlike BossEntryPoint this does not normalise the row, so a scaled rig matrix would stretch k.
Vec3 BossPointAhead(float k) {
  Vec3 p = CameraRigPosition() - RigBackward() * k;
  p.y = 60.0f;
  return p;
}

Vec3 BossEntryPoint(float k) { return CameraRigPosition() - Vec3Normalize(RigBackward()) * k; }

void PlayBossMusic() { PlayMusicByChoice(gMusicChoice[kBossMusicSetting], kSoundBossFile, kSoundBossSong); }

void PlayLastBossMusic() {
  PlayMusicByChoice(gMusicChoice[kLastBossMusicSetting], kSoundLastBossFile, kSoundLastBossSong);
}

bool IsReturnTimeUp(const Actor* boss, bool primary) {
  return !primary && boss->Word(kWordDying) == 0 && boss->age >= kReturnEscapeAge;
}

void FinishStageBoss(Actor* boss, bool primary) {
  if (primary) {
    if (gStageState == kStagePlaying) gStageState = kStageEnding;
    return;
  }
  gWaveHold = 0;
  // A boss that left by itself was never marked as dying and drops nothing.
  if (boss->Word(kWordDying) == 1) {
    SpawnActor(&ShieldItemType, boss->position.x, boss->position.y, gPlayfieldCorners[0].z - 200.0f, nullptr, boss);
  }
}
