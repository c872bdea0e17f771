// The actor pool: every moving thing in play is one slot of a fixed pool of
// 2000 actors, run once per logic frame in slot order by its type's handler.
#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

#include "platform/maths.h"

namespace plat {
class Mesh;
class Texture;
struct Material;
}  // namespace plat

struct Actor;
struct StageEvent;
struct Task;

enum ActorState : int32_t {
  kActorFree = 0,
  kActorLive = 2,
  kActorRelease = 3,
};

// Written only by the draw pass: the material mode it last chose.
enum DrawMode : int32_t {
  kDrawOwn = 0,
  kDrawWreck = 1,
  kDrawShadow = 2,
  kDrawDebris = 3,
  kDrawHitFlash = 4,
  kDrawLowHpBlink = 5,
};

enum ActorFlags : uint32_t {
  kFlagSharedModel = 0x2,
  kFlagOwnMatrix = 0x4,
  kFlagHidden = 0x8,
  kFlagEnvironmentMapped = 0x10,
  kFlagAdditive = 0x20,
  kFlagKeepColorsWhenDestroyed = 0x40,
  kFlagIgnoreDrawModeSource = 0x80,
  kFlagNoDamageTint = 0x100,
  kFlagNoCollision = 0x20000000,
  kFlagBoxCollision = 0x40000000,
  kFlagOutsideActiveArea = 0x80000000,
};

// Collision categories; queries pass a mask of these bits.
enum ActorCategory : uint32_t {
  kCategoryNone = 0,
  kCategoryPlayerShip = 0x1,
  kCategoryPlayerShot = 0x2,
  kCategoryEnemy = 0x4,
  kCategoryEnemyBullet = 0x8,
  kCategoryEnemyMissile = 0x10,
  kCategoryLaserBeam = 0x20,
  kCategoryDebris = 0x40,
  kCategoryShadow = 0x80000000,
};

using ActorHandler = void (*)();

// One kind of actor: static and read-only, compared by identity. Its name is
// the record's own identifier, for reports and test output.
struct ActorType {
  const char* name = nullptr;
  uint32_t category = kCategoryNone;
  uint32_t flags = 0;
  int32_t hitPoints = 0;  // -1 = indestructible
  int32_t damage = 0;
  int32_t lifetime = 0;  // frames; 0 = no limit
  const char* modelDirectory = nullptr;
  const char* modelFile = nullptr;  // null = no mesh
  Vec3 sphereCenter = {};
  float sphereRadius = 0.0f;  // above 0: replaces the model's sphere at spawn
  float mass = 0.0f;
  ActorHandler handler = nullptr;
};

// A work word holds an int32, a float or a reference to another actor, as
// the family that owns the actor decides.
union ActorWord {
  int32_t i;
  float f;
  Actor* a;
};

constexpr int kActorCount = 2000;
constexpr int kFirstWord = 60;
constexpr int kWordCount = 32;

// Typed handles on the work words. Each family names its words once, in a
// namespace of its own, as constants of these types (the word's number and
// what it holds), and reads and writes them only through Actor::Word, Vec and
// SetVec, so a word read as the wrong type does not compile. A VecWord names
// three consecutive floats. A handle made from a number outside 60 to 91 stops
// the build: the constructors run at compile time only, and the words a handle
// leads to (Offset, X, Y, Z) are checked where they are made.
namespace word_range {
// Not a constant expression, so calling it in a constant evaluation fails it.
void HandleOutsideWords();
consteval int Check(int first, int count) {
  if (first < kFirstWord || first + count > kFirstWord + kWordCount) HandleOutsideWords();
  return first;
}
// A word reached from a checked handle; out of range only by a caller's fault.
void ReportOutside(int word);
constexpr int Follow(int word) {
  if (!std::is_constant_evaluated() && (word < kFirstWord || word >= kFirstWord + kWordCount)) ReportOutside(word);
  return word;
}
struct Derived {
  int n;
};
}  // namespace word_range

struct IntWord {
  explicit consteval IntWord(int word) : n(word_range::Check(word, 1)) {}
  explicit constexpr IntWord(word_range::Derived d) : n(word_range::Follow(d.n)) {}
  // The word k places on, for a family's row of like words.
  constexpr IntWord Offset(int k) const { return IntWord(word_range::Derived{n + k}); }
  int n;
};
struct FloatWord {
  explicit consteval FloatWord(int word) : n(word_range::Check(word, 1)) {}
  explicit constexpr FloatWord(word_range::Derived d) : n(word_range::Follow(d.n)) {}
  // The word k places on, for a family's row of like words.
  constexpr FloatWord Offset(int k) const { return FloatWord(word_range::Derived{n + k}); }
  int n;
};
struct RefWord {
  explicit consteval RefWord(int word) : n(word_range::Check(word, 1)) {}
  explicit constexpr RefWord(word_range::Derived d) : n(word_range::Follow(d.n)) {}
  // The word k places on, for a family's row of like words.
  constexpr RefWord Offset(int k) const { return RefWord(word_range::Derived{n + k}); }
  int n;
};
struct VecWord {
  explicit consteval VecWord(int word) : n(word_range::Check(word, 3)) {}
  constexpr FloatWord X() const { return FloatWord(word_range::Derived{n}); }
  constexpr FloatWord Y() const { return FloatWord(word_range::Derived{n + 1}); }
  constexpr FloatWord Z() const { return FloatWord(word_range::Derived{n + 2}); }
  int n;
};

// The words whose meaning crosses families.
// An actor that follows another (a shadow, an attached effect, a gauge, a
// flame arc, a laser beam) names the actor it follows here.
constexpr RefWord kWordOwner{60};
// An attached effect stops (and frees itself once faded) when its owner sets
// this to 1; StopAttachment does so.
constexpr IntWord kWordStopRequest{74};
// An enemy's ground shadow, the actor AttachShadow made for it.
constexpr RefWord kWordShadow{88};
// Set to 1 on both actors of a contact push (game/collision.h); a pushed
// actor skips its next push, and its handler clears the word when it starts.
constexpr IntWord kWordPushed{68};
// The words every enemy and boss keeps in the same place, set and read by the
// shoot-down (game/enemies/enemy_parts.h) and the boss skeleton alike: its
// dying mark (set once it is shot down, or once a boss's last blast has gone
// off), its thrust and its smoke emitter.
constexpr IntWord kWordDying{60};
constexpr FloatWord kWordThrust{62};
constexpr RefWord kWordSmoke{87};
// What an enemy or boss pays when it is destroyed: the score value and its
// multiplier (a charge bomb's blast sets 2 or 3), passed to AwardScore.
constexpr IntWord kWordMultiplier{90};
constexpr IntWord kWordScore{91};
// A turret that aims beams or carries a gun: the state a beam sets to 3 when
// it arms the turret and clears when it ends, the permission to go on firing
// (a beam of a kind that asks for it stops at 0), and the actor that carries
// the turret, which its beams never hit.
constexpr IntWord kWordTurretFireState{62};
constexpr IntWord kWordTurretPermission{63};
constexpr RefWord kWordTurretParent{74};
// A turret's yaw spin per frame of aiming, and its seat on the actor that
// carries it (1 up, in the order the carrier made its turrets).
constexpr FloatWord kWordTurretAimStep{72};
constexpr IntWord kWordTurretIndex{89};
// What kWordTurretFireState holds.
enum TurretFireState : int32_t {
  kTurretReady = 0,
  // A beam is ordered (the last boss's turrets); the battleship's laser turret
  // stays armed while its beam lives.
  kTurretArmed = 1,
  kTurretBeamLaunched = 2,
  kTurretBeamHolding = 3,  // the beam holds the turret's aim while it fires
};

struct Actor {
  int32_t state;
  int32_t step;
  int32_t drawMode;
  uint32_t flags;
  int32_t hitPoints;
  int32_t damage;
  int32_t age;
  int32_t flashTimer;
  plat::Mesh* mesh;
  std::vector<uint32_t>* adjacency;
  uint32_t materialCount;
  plat::Texture** textures;
  plat::Material* materials;
  Vec3 sphereCenter;
  float sphereRadius;
  Vec3 boxMax;
  Vec3 boxMin;
  Vec3 position;
  Vec3 rotation;  // degrees: x pitch, y yaw, z roll
  Vec3 scale;
  Vec3 framePosition;
  Vec3 velocity;
  Vec3 spin;
  Matrix world;
  const ActorType* type;
  Actor* drawModeSource;
  int32_t* cacheUseCount;
  ActorWord work[kWordCount];  // words 60 to 91

  // A work word through its typed handle.
  int32_t& Word(IntWord w) { return work[w.n - kFirstWord].i; }
  float& Word(FloatWord w) { return work[w.n - kFirstWord].f; }
  Actor*& Word(RefWord w) { return work[w.n - kFirstWord].a; }
  int32_t Word(IntWord w) const { return work[w.n - kFirstWord].i; }
  float Word(FloatWord w) const { return work[w.n - kFirstWord].f; }
  Actor* Word(RefWord w) const { return work[w.n - kFirstWord].a; }
  Vec3 Vec(VecWord w) const { return {Word(w.X()), Word(w.Y()), Word(w.Z())}; }
  void SetVec(VecWord w, const Vec3& v) {
    Word(w.X()) = v.x;
    Word(w.Y()) = v.y;
    Word(w.Z()) = v.z;
  }
};

extern Actor gActors[kActorCount];
// The actor whose handler is running; set by the update pass only.
extern Actor* gCurrentActor;

// Clears every slot (no model is released), installs the stage schedule,
// zeroes every model-cache use count and sets the fixed draw materials.
void ResetActors(const StageEvent* script);
// Every handler's step machine starts at its set-up: a spawned actor's step.
constexpr int32_t kActorSetUp = 0;
Actor* SpawnActor(const ActorType* type, float x, float y, float z, const char* modelOverride, Actor* searchFrom);
Actor* FreeActor(Actor* a);
Actor* ReleaseActorModel(Actor* a);
void FreeAllActors();
void UpdateActors();
// The actor task counts its start, then runs the stage script and the pool
// once a frame.
enum ActorTaskStep : uint8_t {
  kActorTaskStart = 0,
  kActorTaskRun = 1,
};
void RunActorTask(Task* task);
Actor* FindActorByType(const ActorType* type);
int CountActorsOfType(const ActorType* type);
// The first slot at or after `from` that holds an actor (in any state but
// free) of a type with a category bit in the mask, or kActorCount. Scans
// that filter by category walk the pool with it instead of slot by slot.
int NextSlotInCategories(uint32_t categoryMask, int from);
Actor* OrientActor(Actor* a, Vec3 up, Vec3 zAxis);
// The default of a handler's step machine: a step the handler does not know is
// a fault of the code, so a debug build reports the actor's slot, the name of
// its type and its step and stops, as a failed assert does; a release build
// runs nothing for it.
#ifdef NDEBUG
inline void ReportUnknownStep(const Actor*) {}
#else
void ReportUnknownStep(const Actor* a);
#endif
// Slot index of an actor of the pool.
inline int ActorSlot(const Actor* a) { return static_cast<int>(a - gActors); }

// A stored reference still names a live actor of that type: the check every
// handler makes before it writes through a reference to another actor.
inline bool IsLiveOfType(const Actor* ref, const ActorType* type) {
  return ref != nullptr && ref->state == kActorLive && ref->type == type;
}
