// Pieces the three stage bosses share: the points they aim at ahead of the
// camera rig, their music, and the end of a return appearance in stage 3.
#pragma once

#include <cstdint>

#include "game/actor.h"
#include "platform/maths.h"

// The third row of an actor's world matrix: the way it faces away from.
Vec3 WorldBackward(const Actor* a);
// The third row of the rig's world matrix ((0, 0, 1) without a rig).
Vec3 RigBackward();
// The rig's position - k x the rig's third row, with y replaced by 60.
Vec3 BossPointAhead(float k);
// The rig's position - k x the normalised third row: where a boss enters.
Vec3 BossEntryPoint(float k);
// The stage-1 and serpent bosses' music by its music setting: a CD track, the
// loose MIDI song, the built-in song, or nothing...
void PlayBossMusic();
// ... and the last boss's by its own.
void PlayLastBossMusic();

// The stage-3 return appearance of the stage-1 or serpent boss leaves by
// itself once it has lived this long without being destroyed.
constexpr int32_t kReturnEscapeAge = 3600;
// A return appearance (not the primary boss) not yet destroyed whose time is up.
bool IsReturnTimeUp(const Actor* boss, bool primary);
// The last of a stage boss, after its own release: the primary boss ends the
// stage while it plays; a return appearance lifts the wave hold and, when it
// was destroyed, leaves a shield item 200 beyond the far edge.
void FinishStageBoss(Actor* boss, bool primary);
