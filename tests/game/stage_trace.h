// The kept trace of a stage played whole, and what a failure against it
// prints. Two files in tests/game/golden_runs/ hold it:
//
// - <name>.txt: one line a frame, "frame clock score damage draws actors
//   digest": the stage clock, the score, the damage, the random draws, the
//   live actors and an FNV-1a digest of every actor that is not free (its
//   slot and the fields below, bit for bit).
// - <name>.sums: per frame, sums over the same actors that name the one that
//   broke: two sums of a hash of each actor's record modulo 2^31-1, plain
//   and weighted by slot + 1, and per field the plain sum of its bits modulo
//   2^32. When one slot differs (its actor changed, appeared or is gone, an
//   absent actor hashing to 0), the weighted sum's change over the plain
//   one's is that slot + 1, and each field's kept value is the run's value
//   plus the change of that field's sum; the kept record's hash, rebuilt
//   from those values, confirms it. The file is zlib over the sums, column
//   by column, each as its change from the frame before (most fields'
//   sums seldom change).
//
// A failure names the first frame that differs and its columns; where the
// actors differ, the slot, type name and step of the one actor that does
// and each of its fields that differs, kept and now; where more than one
// does, the fields whose sums differ and the run's actors that are new or
// changed step on that frame.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/actor.h"

namespace stage_trace {

inline constexpr const char* kColumns = "frame clock score damage draws actors digest";

// The fields of an actor that the trace holds, in the digest's order (after
// the slot). The type is its row in kPlayActorTypes (game/actor_types.h).
enum Field : int {
  kFieldType,
  kFieldState,
  kFieldStep,
  kFieldHitPoints,
  kFieldAge,
  kFieldFlashTimer,
  kFieldFlags,
  kFieldPositionX,
  kFieldPositionY,
  kFieldPositionZ,
  kFieldRotationX,
  kFieldRotationY,
  kFieldRotationZ,
  kFieldVelocityX,
  kFieldVelocityY,
  kFieldVelocityZ,
  kFieldSpinX,
  kFieldSpinY,
  kFieldSpinZ,
  kFieldScaleX,
  kFieldScaleY,
  kFieldScaleZ,
  kFieldCount,
};
const char* FieldName(int field);

// The row of `type` in the table the digest names types by (the table's
// length for a type not in it), and the name of a row's type.
uint32_t TypeRow(const ActorType* type);
const char* TypeNameOfRow(uint32_t row);

// One actor that is not free: its slot and its fields' bits.
struct ActorRecord {
  int32_t slot = 0;
  uint32_t field[kFieldCount] = {};
};
// Every actor that is not free, in slot order, into `actors`.
void RecordActors(std::vector<ActorRecord>* actors);

// One frame's sums (see above).
struct FrameSums {
  uint32_t hashes = 0;
  uint32_t weighted = 0;
  uint32_t field[kFieldCount] = {};
  bool operator==(const FrameSums&) const = default;
};
FrameSums SumsOf(const std::vector<ActorRecord>& actors);

// A trace: its lines and its sums, frame by frame.
struct Kept {
  std::vector<std::string> lines;
  std::vector<FrameSums> sums;
};
std::string PathOf(const std::string& name, const char* ending);
bool Write(const std::string& name, const Kept& trace);
// The kept trace; what could not be read is said in *why (the lines are
// empty when the text cannot be read, the sums when theirs cannot).
Kept Read(const std::string& name, std::string* why);

// A run of play traced frame by frame and held against a kept trace as it
// goes, so that a failure can name the run's actors on the frame it starts.
class Run {
 public:
  Run() = default;  // traced to be kept: lines and sums
  // Held to `kept`: lines only, and on the first frame that differs the
  // run's sums against the kept ones.
  explicit Run(Kept kept, std::string why = "");

  // After each frame: its line (and its sums when traced to be kept) and,
  // on the first frame that differs from the kept trace, what broke.
  void AddFrame(int frame);

  const Kept& Traced() const { return run_; }
  // The run against the kept trace; `what` names the run ("stage 3").
  ::testing::AssertionResult SameAsKept(const std::string& what) const;
  // The first frame on which the run's random draws left the kept trace's,
  // or -1.
  int DrawsLeftAt() const { return drawsLeftAt_; }
  // A note for a check that depends on the random stream: it says so and
  // where the run's draws left the kept trace's.
  std::string RandomStreamNote() const;

 private:
  Kept kept_;
  bool keeping_ = true;
  std::string keptWhy_;
  std::vector<int64_t> keptDraws_;
  Kept run_;
  std::vector<ActorRecord> now_;
  std::vector<ActorRecord> before_;
  int drawsLeftAt_ = -1;
  bool differs_ = false;
  std::string failure_;
};

// What differs between the actors whose sums are `kept` and the run's
// actors `now` on the same frame (`before`: the run's, a frame before).
std::string NameWhatBroke(const FrameSums& kept, const std::vector<ActorRecord>& now,
                          const std::vector<ActorRecord>& before);

}  // namespace stage_trace
