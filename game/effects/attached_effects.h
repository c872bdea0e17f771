// Attached effects: exhaust emitters, trails, shadows and smoke. Each rides on
// an owner kept in its kWordOwner and fades out by itself once the owner sets
// its kWordStopRequest (a shadow: once its kWordOwner is cleared).
#pragma once

#include <cstdint>

#include "game/actor.h"
#include "platform/maths.h"

struct Actor;
struct ActorType;

constexpr int kTrailRecordCount = 50;
constexpr int kTrailHistory = 80;

// The recent world positions of a trail's two ribbon edges.
struct TrailRecord {
  uint8_t inUse;
  Vec3 p1;                    // edge point 1 in owner space
  Vec3 p2;                    // edge point 2 in owner space
  Vec3 hist1[kTrailHistory];  // world positions of p1, newest first
  Vec3 hist2[kTrailHistory];
  int32_t current;  // points in use
  int32_t length;   // allowed points
};

extern TrailRecord gTrailRecords[kTrailRecordCount];

Actor* SpawnExhaustEmitter(Actor* owner, float offX, float offY, float offZ, float size, float fadePerFrame, float velX,
                           float velY, float velZ);
// Null while the camera rig runs faster than 1.5 units per frame (the entry
// run). The length is kept to 0..80 points.
Actor* SpawnTrail(Actor* owner, float p1x, float p1y, float p1z, float p2x, float p2y, float p2z, int length, float r,
                  float g, float b);
Actor* SpawnSmokeEmitter(Actor* owner, float offX, float offY, float offZ, float r, float g, float b);
Actor* SpawnRisingSmokeEmitter(Actor* owner, float offX, float offY, float offZ, float r, float g, float b);
// Frees every trail record (stage set-up).
void ResetTrailPool();
// The first free record, marked in use, or -1.
int AllocTrailRecord();

// For owners ending their attachments: sets kWordStopRequest of an emitter
// or trail, or clears a shadow's owner word, only while that slot still holds
// an attachment of this owner. A reference left over from an attachment that
// already ended (its slot since taken by another actor) is left alone.
void StopAttachment(Actor* owner, Actor* attachment);
void DetachShadow(Actor* owner, Actor* shadow);

// An effect remembers which kind of actor its owner (kWordOwner) was, so that it
// notices when the owner's slot has been freed or taken by another actor.
void RememberEffectOwner(Actor* effect);
// The owner in kWordOwner is still the actor the effect was attached to.
bool EffectOwnerPresent(const Actor* effect);

// The exhaust and smoke emitters: take a particle set, emit while the owner
// lasts, then give the set back once the last particle has faded.
enum EmitterStep {
  kEmitterSetUp = 0,
  kEmitterRun = 1,
  kEmitterRelease = 2,
};

// The trail: set up, rebuild the ribbon each frame while the owner lasts,
// fade the ribbon out, then give back its record and particle set.
enum TrailStep {
  kTrailSetUp = 0,
  kTrailFollow = 1,
  kTrailFade = 2,
  kTrailRelease = 3,
};

// The shadow: set up, follow the owner, release once the owner is gone.
enum ShadowStep {
  kShadowSetUp = 0,
  kShadowFollow = 1,
  kShadowRelease = 2,
};

// The work words of the attached effects: glow, exhaust, smoke and trail.
namespace attached_words {

constexpr VecWord kWordOffset{61};  // 61..63
constexpr FloatWord kWordSize{64};
constexpr FloatWord kWordFade{65};
constexpr IntWord kWordSet{68};
constexpr VecWord kWordVelocity{76};  // 76..78
constexpr VecWord kWordEdge1{61};     // trail: 61..63
constexpr VecWord kWordEdge2{64};     // trail: 64..66
constexpr IntWord kWordLength{67};
constexpr VecWord kWordTrailColor{68};  // 68..70
constexpr IntWord kWordRecord{71};
constexpr IntWord kWordTrailSet{72};
constexpr VecWord kWordSmokeColor{64};  // 64..66

}  // namespace attached_words
