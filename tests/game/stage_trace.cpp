/*
 * Records the live state of the game's actors frame by frame as text lines and sums, stores both,
 * and turns a mismatch with a stored trace into a message. Run::AddFrame drives it: RecordActors
 * copies gActors into a slot-ordered list, DigestOf condenses that list for the line, and SumsOf
 * reduces it to numbers from which NameWhatBroke can rebuild a single changed actor. The order of
 * the fields, the hash and the column layout are shared by writer, reader and comparison, so
 * changing one of them puts the stored files out of step with new runs.
 */
#include "tests/game/stage_trace.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <utility>

#include "engine/system/random.h"
#include "game/actor_types.h"
#include "game/play_results.h"
#include "game/play_scene.h"
#include "tests/game/kept_trace.h"

namespace stage_trace {
namespace {

// The trace names a type by its row in kPlayActorTypes, never by its
// address.
constexpr uint32_t kTraceTypeCount = std::size(kPlayActorTypes);

// In the order of Field. The array takes its length from kFieldCount, so a field added without a
// name here still compiles and leaves a null pointer at the end.
constexpr const char* kFieldNames[kFieldCount] = {
    "type",       "state",      "step",       "hitPoints",  "age",        "flashTimer", "flags",      "position.x",
    "position.y", "position.z", "rotation.x", "rotation.y", "rotation.z", "velocity.x", "velocity.y", "velocity.z",
    "spin.x",     "spin.y",     "spin.z",     "scale.x",    "scale.y",    "scale.z",
};
// Holds only while the float fields stand together at the end of Field.
bool IsFloat(int field) { return field >= kFieldPositionX; }

// The hashes are summed modulo this prime.
constexpr uint64_t kPrime = 2147483647u;

// Squares the base once per bit of the exponent and multiplies in the powers whose bit is set:
// exponent 5, binary 101, takes base and base^4. Both factors stay below 2^31, so a product fits
// 64 bits.
uint64_t PowerModPrime(uint64_t base, uint64_t exponent) {
  uint64_t result = 1;
  base %= kPrime;
  for (; exponent != 0; exponent >>= 1) {
    if ((exponent & 1u) != 0) result = result * base % kPrime;
    base = base * base % kPrime;
  }
  return result;
}

// An actor's hash, from 1 to the prime less 1 (an absent actor counts as 0).
uint32_t HashOf(const ActorRecord& a) {
  uint64_t h = 14695981039346656037u;
  // The slot is left out of the hash; SumsOf brings it in as the weight, which is what lets it be
  // solved for later.
  for (uint32_t word : a.field) h = (h ^ word) * 1099511628211u;
  h ^= h >> 29;
  // The remainder runs from 0 to kPrime - 2, so adding 1 keeps 0 free to mean that no actor is
  // there.
  return static_cast<uint32_t>(1 + h % (kPrime - 1));
}

// FNV-1a over the bytes of the slot and the fields of each actor (the
// digest stays in a register: it runs over every actor of every frame).
uint32_t DigestOf(const std::vector<ActorRecord>& actors) {
  uint32_t value = 2166136261u;
  for (const ActorRecord& a : actors) {
    uint32_t word = static_cast<uint32_t>(a.slot);
    // One pass more than there are fields: the first takes the slot, and each pass loads the word
    // for the next. The test at the end keeps the last pass from reading beyond the fields.
    for (int f = 0; f <= kFieldCount; ++f) {
      value = (value ^ (word & 0xFFu)) * 16777619u;
      value = (value ^ ((word >> 8) & 0xFFu)) * 16777619u;
      value = (value ^ ((word >> 16) & 0xFFu)) * 16777619u;
      value = (value ^ (word >> 24)) * 16777619u;
      if (f < kFieldCount) word = a.field[f];
    }
  }
  return value;
}

uint32_t Bits(float f) {
  uint32_t bits = 0;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}
float FloatOf(uint32_t bits) {
  float f = 0.0f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// A binary search, so the list must be in slot order, as RecordActors leaves it. The pointer is
// into the list and lasts only until the list changes.
const ActorRecord* RecordAt(const std::vector<ActorRecord>& actors, int slot) {
  const auto it =
      std::lower_bound(actors.begin(), actors.end(), slot, [](const ActorRecord& a, int s) { return a.slot < s; });
  return it != actors.end() && it->slot == slot ? &*it : nullptr;
}

// A field's value as the message shows it: a type by its name, flags in
// hex, floats with their bits.
std::string ValueText(int field, uint32_t bits) {
  char text[64];
  if (field == kFieldType) return TypeNameOfRow(bits);
  if (field == kFieldFlags) {
    std::snprintf(text, sizeof text, "0x%08x", bits);
  } else if (IsFloat(field)) {
    // Nine digits are enough to tell any two finite floats apart; the bits also separate NaNs.
    std::snprintf(text, sizeof text, "%.9g (0x%08x)", static_cast<double>(FloatOf(bits)), bits);
  } else {
    std::snprintf(text, sizeof text, "%d", static_cast<int32_t>(bits));
  }
  return text;
}

std::string ActorText(const ActorRecord& a) {
  return "slot " + std::to_string(a.slot) + ", " + TypeNameOfRow(a.field[kFieldType]) + " at step " +
         std::to_string(static_cast<int32_t>(a.field[kFieldStep]));
}

// The run's actors that are new on this frame or changed type or step.
std::string ChangesThisFrame(const std::vector<ActorRecord>& now, const std::vector<ActorRecord>& before) {
  constexpr int kShown = 12;
  std::string text;
  int count = 0;
  // Walks the present actors only, so one that was freed since the frame before is not listed.
  for (const ActorRecord& a : now) {
    const ActorRecord* was = RecordAt(before, a.slot);
    if (was != nullptr && was->field[kFieldType] == a.field[kFieldType] &&
        was->field[kFieldStep] == a.field[kFieldStep]) {
      continue;
    }
    // Goes on counting past the limit for the closing line: 15 changes list 12 and then "and 3
    // more".
    if (++count > kShown) continue;
    text += "\n    " + ActorText(a);
    if (was == nullptr) {
      text += " (new)";
    } else if (was->field[kFieldType] != a.field[kFieldType]) {
      text += std::string(" (was ") + TypeNameOfRow(was->field[kFieldType]) + ")";
    } else {
      text += " (was step " + std::to_string(static_cast<int32_t>(was->field[kFieldStep])) + ")";
    }
  }
  if (count > kShown) text += "\n    and " + std::to_string(count - kShown) + " more";
  if (count == 0) text = " none";
  return text;
}

// The sums, column by column, each as its change from the frame before.
constexpr char kSumsMagic[8] = {'K', 'V', 'S', 'U', 'M', 'S', '0', '1'};
constexpr int kSumColumns = 2 + kFieldCount;

// Reader and writer both go through this mapping, so the two cannot disagree on the order of the
// columns.
uint32_t& Column(FrameSums& s, int column) {
  return column == 0 ? s.hashes : column == 1 ? s.weighted : s.field[column - 2];
}

// Lowest byte first whatever the machine's own order, matching GetWord.
void PutWord(std::string* out, uint32_t word) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<char>((word >> (8 * i)) & 0xFFu));
}
uint32_t GetWord(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

std::vector<FrameSums> ReadSums(const std::string& path, std::string* why) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *why = path + ": cannot be read";
    return {};
  }
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  // The header is 16 bytes: the magic (8), the frame count (4) and the column count (4). The
  // length is tested first so that the other two tests stay inside the data. A file written with
  // another number of fields is refused here.
  if (bytes.size() < 16 || std::memcmp(bytes.data(), kSumsMagic, sizeof kSumsMagic) != 0 ||
      GetWord(p + 12) != kSumColumns) {
    *why = path + ": not a file of trace sums";
    return {};
  }
  const uint32_t frames = GetWord(p + 8);
  uLongf size = static_cast<uLongf>(frames) * kSumColumns * 4;
  // Must come before the allocation. At the limit, 24 columns of 4 bytes make 960000000 bytes,
  // which still fits a 32-bit uLongf; a larger count could have wrapped the product above.
  if (frames > 10000000u) {
    *why = path + ": claims too many frames";
    return {};
  }
  std::vector<unsigned char> words(size);
  // On entry size is the room available, on return the length unpacked. A stream that is too short
  // still gives Z_OK, hence the second test.
  if (uncompress(words.data(), &size, p + 16, static_cast<uLong>(bytes.size() - 16)) != Z_OK || size != words.size()) {
    *why = path + ": its sums do not unpack to its frames";
    return {};
  }
  std::vector<FrameSums> sums(frames);
  const unsigned char* w = words.data();
  for (int column = 0; column < kSumColumns; ++column) {
    uint32_t value = 0;
    for (FrameSums& s : sums) {
      // Adds the changes back up modulo 2^32, so a fall needs no sign: after 5, a stored
      // 4294967294 gives 3.
      value += GetWord(w);
      w += 4;
      Column(s, column) = value;
    }
  }
  return sums;
}

bool WriteSums(const std::string& path, const std::vector<FrameSums>& sums) {
  std::string words;
  for (int column = 0; column < kSumColumns; ++column) {
    uint32_t previous = 0;
    // A copy, because Column hands out a reference that is not const.
    for (FrameSums s : sums) {
      PutWord(&words, Column(s, column) - previous);
      previous = Column(s, column);
    }
  }
  uLongf size = compressBound(static_cast<uLong>(words.size()));
  std::vector<unsigned char> packed(size);
  if (compress2(packed.data(), &size, reinterpret_cast<const Bytef*>(words.data()), static_cast<uLong>(words.size()),
                Z_BEST_COMPRESSION) != Z_OK) {
    return false;
  }
  std::string header(kSumsMagic, sizeof kSumsMagic);
  PutWord(&header, static_cast<uint32_t>(sums.size()));
  PutWord(&header, kSumColumns);
  // Opened only once the packing has succeeded, since opening empties a file that is already
  // there.
  std::ofstream out(path, std::ios::binary);
  out << header;
  out.write(reinterpret_cast<const char*>(packed.data()), static_cast<std::streamsize>(size));
  // Closing flushes the last bytes, so a write that fails this late still shows in good().
  out.close();
  return out.good();
}

// The draws column of each line.
std::vector<int64_t> DrawsOf(const std::vector<std::string>& lines) {
  std::vector<int64_t> draws;
  for (const std::string& line : lines) {
    std::istringstream columns(line);
    int64_t column[5] = {};
    for (int64_t& c : column) columns >> c;
    // The draws are the fifth number of a line. A line without five leading numbers gives -1
    // instead of being dropped, so that the index still matches the line's.
    draws.push_back(columns ? column[4] : -1);
  }
  return draws;
}

}  // namespace

const char* FieldName(int field) { return field >= 0 && field < kFieldCount ? kFieldNames[field] : "no field"; }

// A type missing from the list fails the trace, once.
uint32_t TypeRow(const ActorType* type) {
  for (uint32_t i = 0; i < kTraceTypeCount; ++i) {
    if (kPlayActorTypes[i] == type) return i;
  }
  // Kept for the life of the program: a type is reported once, not on every frame or by every run.
  static std::vector<const ActorType*> said;
  if (std::find(said.begin(), said.end(), type) == said.end()) {
    said.push_back(type);
    ADD_FAILURE() << (type->name != nullptr ? type->name : "an unnamed type")
                  << " is not in kPlayActorTypes (game/actor_types.h)";
  }
  // One past the last row, which TypeNameOfRow answers with its fallback text. All unlisted types
  // share this row, so the type field cannot tell them apart.
  return kTraceTypeCount;
}

const char* TypeNameOfRow(uint32_t row) {
  return row < kTraceTypeCount ? kPlayActorTypes[row]->name : "a type outside kPlayActorTypes";
}

void RecordActors(std::vector<ActorRecord>* actors) {
  // Each slot's type and its row the last time it was looked up: a slot
  // keeps its actor for many frames, and the search runs over the table.
  static const ActorType* rowOf[kActorCount] = {};
  static uint32_t row[kActorCount] = {};
  actors->clear();
  for (int slot = 0; slot < kActorCount; ++slot) {
    const Actor& a = gActors[slot];
    if (a.state == kActorFree) continue;
    // The row follows from the type pointer alone, so an entry stays good when the slot is freed
    // and filled again, or when another run starts.
    if (rowOf[slot] != a.type || a.type == nullptr) {
      rowOf[slot] = a.type;
      row[slot] = TypeRow(a.type);
    }
    ActorRecord& r = actors->emplace_back();
    r.slot = slot;
    uint32_t* f = r.field;
    f[kFieldType] = row[slot];
    f[kFieldState] = static_cast<uint32_t>(a.state);
    f[kFieldStep] = static_cast<uint32_t>(a.step);
    f[kFieldHitPoints] = static_cast<uint32_t>(a.hitPoints);
    f[kFieldAge] = static_cast<uint32_t>(a.age);
    f[kFieldFlashTimer] = static_cast<uint32_t>(a.flashTimer);
    f[kFieldFlags] = a.flags;
    // In the order of the float fields of Field, since the index below simply counts on from
    // kFieldPositionX.
    const Vec3* vectors[] = {&a.position, &a.rotation, &a.velocity, &a.spin, &a.scale};
    int field = kFieldPositionX;
    for (const Vec3* v : vectors) {
      f[field++] = Bits(v->x);
      f[field++] = Bits(v->y);
      f[field++] = Bits(v->z);
    }
  }
}

FrameSums SumsOf(const std::vector<ActorRecord>& actors) {
  FrameSums s;
  // Below 2^31 * kActorCount * kActorCount: no word of 64 bits overflows.
  uint64_t hashes = 0, weighted = 0;
  for (const ActorRecord& a : actors) {
    const uint64_t h = HashOf(a);
    hashes += h;
    // Weighted by slot + 1 and not by slot, or a change in slot 0 would leave this sum as it was.
    weighted += h * static_cast<uint64_t>(a.slot + 1);
    // Adds bit patterns, floats included, and wraps modulo 2^32, so a difference of two sums is
    // exact, with no rounding.
    for (int f = 0; f < kFieldCount; ++f) s.field[f] += a.field[f];
  }
  s.hashes = static_cast<uint32_t>(hashes % kPrime);
  s.weighted = static_cast<uint32_t>(weighted % kPrime);
  return s;
}

std::string NameWhatBroke(const FrameSums& kept, const std::vector<ActorRecord>& now,
                          const std::vector<ActorRecord>& before) {
  const FrameSums run = SumsOf(now);
  // The line can differ through the clock, score, damage or draws while the actors are the same.
  if (kept == run) return "  the actors' sums agree with the kept ones";
  // Both sums are below kPrime; adding it first keeps the unsigned subtraction from going below
  // zero.
  const uint64_t change = (kept.hashes + kPrime - run.hashes) % kPrime;
  const uint64_t weightedChange = (kept.weighted + kPrime - run.weighted) % kPrime;
  // Divides modulo the prime, as change^(kPrime - 2) is the inverse of change. If the hash in slot
  // 4 is 10 now and was 17, the changes are 7 and 35, and the place is 5. A change of 0 has no
  // inverse and is sent to the general message.
  const uint64_t place = change == 0 ? 0 : weightedChange * PowerModPrime(change, kPrime - 2) % kPrime;
  if (place >= 1 && place <= static_cast<uint64_t>(kActorCount)) {
    const int slot = static_cast<int>(place - 1);
    const ActorRecord* here = RecordAt(now, slot);
    // Stands for a free slot with all fields 0, so that the sums' changes alone give the kept
    // actor's fields.
    ActorRecord absent;
    absent.slot = slot;
    const ActorRecord& actor = here != nullptr ? *here : absent;
    ActorRecord was;
    was.slot = slot;
    bool none = true;
    for (int f = 0; f < kFieldCount; ++f) {
      was.field[f] = actor.field[f] + (kept.field[f] - run.field[f]);
      none = none && was.field[f] == 0;
    }
    const uint64_t keptHash = ((here != nullptr ? HashOf(*here) : 0) + change) % kPrime;
    // A kept hash of 0 means the slot was free; the rebuilt fields must then all cancel to 0 as
    // well.
    if (keptHash == 0 && none && here != nullptr) {
      return "  one actor differs: " + ActorText(*here) + " is new to the run; the kept run had no actor there";
    }
    // Several changes can point at an innocent slot: equal hash changes in slots 0 and 2 give (1 +
    // 3) / 2 = 2, which is slot 1. The rebuilt record then has to match the hash, which such a
    // mixture practically never does.
    if (keptHash != 0 && HashOf(was) == keptHash) {
      if (here == nullptr) {
        return "  one actor differs: slot " + std::to_string(slot) + " is free, where the kept run had " +
               TypeNameOfRow(was.field[kFieldType]) + " at step " +
               std::to_string(static_cast<int32_t>(was.field[kFieldStep]));
      }
      std::string text = "  one actor differs: " + ActorText(*here);
      for (int f = 0; f < kFieldCount; ++f) {
        if (was.field[f] == here->field[f]) continue;
        text += "\n    " + std::string(kFieldNames[f]) + ": kept " + ValueText(f, was.field[f]) + ", now " +
                ValueText(f, here->field[f]);
      }
      return text;
    }
  }
  std::string text = "  more than one actor differs; the sums differ in";
  for (int f = 0; f < kFieldCount; ++f) {
    // Changes that cancel out in a field's sum leave that field unnamed.
    if (kept.field[f] != run.field[f]) text += std::string(" ") + kFieldNames[f];
  }
  return text + "\n  the run's actors new or changed in type or step on this frame:" + ChangesThisFrame(now, before);
}

std::string PathOf(const std::string& name, const char* ending) { return kept_trace::PathOf(name + ending); }

bool Write(const std::string& name, const Kept& trace) {
  // The sums are written only if the lines were.
  return kept_trace::Write(PathOf(name, ".txt"), trace.lines) && WriteSums(PathOf(name, ".sums"), trace.sums);
}

Kept Read(const std::string& name, std::string* why) {
  Kept kept;
  kept.lines = kept_trace::Read(PathOf(name, ".txt"));
  if (kept.lines.empty()) {
    *why = PathOf(name, ".txt") + ": cannot be read";
    return kept;
  }
  // If this fails the lines are still returned, so a run can be compared but its broken actor not
  // named.
  kept.sums = ReadSums(PathOf(name, ".sums"), why);
  return kept;
}

Run::Run(Kept kept, std::string why) : kept_(std::move(kept)), keeping_(false), keptWhy_(std::move(why)) {
  // Reads the member, as the parameter has been moved from by now.
  keptDraws_ = DrawsOf(kept_.lines);
}

void Run::AddFrame(int frame) {
  RecordActors(&now_);
  const std::vector<ActorRecord>& now = now_;
  int live = 0;
  // Counts kActorLive alone, while the digest covers actors in every state but free.
  for (const ActorRecord& a : now) live += a.field[kFieldState] == static_cast<uint32_t>(kActorLive) ? 1 : 0;
  char line[128];
  std::snprintf(line, sizeof line, "%d %d %d %d %d %d %08x", frame, gStageClock, gTotalScore, gShieldDamage,
                gRandomCallCount, live, DigestOf(now));
  // Lines are matched by position, not by the frame number passed in, so the calls must start at
  // the same frame as the kept trace's and skip none.
  const size_t i = run_.lines.size();
  run_.lines.emplace_back(line);
  if (keeping_) run_.sums.push_back(SumsOf(now));
  if (drawsLeftAt_ < 0 && i < keptDraws_.size() && keptDraws_[i] != gRandomCallCount) {
    drawsLeftAt_ = static_cast<int>(i);
  }
  // Only the first difference is described. Frames beyond the kept trace's end are passed over
  // here and left to SameAsKept.
  if (!differs_ && i < kept_.lines.size() && kept_.lines[i] != run_.lines[i]) {
    differs_ = true;
    failure_ = kept_trace::FirstDifference(i, kept_.lines[i], run_.lines[i], kColumns);
    if (i < kept_.sums.size()) {
      failure_ += "\n" + NameWhatBroke(kept_.sums[i], now, before_);
    } else {
      failure_ += "\n  no sums are kept for this frame" + (keptWhy_.empty() ? "" : " (" + keptWhy_ + ")");
    }
  }
  // Comes last, because NameWhatBroke needs the previous frame in before_. Swapping reuses the
  // storage of both lists; RecordActors clears now_ on the next call.
  std::swap(before_, now_);
}

::testing::AssertionResult Run::SameAsKept(const std::string& what) const {
  // With no differing line, the run may still have stopped early or gone on longer, which the
  // length check settles.
  if (differs_) return ::testing::AssertionFailure() << what << failure_;
  return kept_trace::SameLength(what, run_.lines, kept_.lines, kColumns);
}

std::string Run::RandomStreamNote() const {
  // True both for a run traced to be kept and for one whose kept lines could not be read.
  if (kept_.lines.empty()) return "(this check depends on the random stream)";
  if (drawsLeftAt_ < 0) return "(this check depends on the random stream; the run's draws match the kept trace's)";
  return "(this check depends on the random stream; the run's draws left the kept trace's at frame " +
         std::to_string(drawsLeftAt_) + ")";
}

}  // namespace stage_trace
