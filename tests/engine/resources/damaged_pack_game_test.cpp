// The real game started on a damaged KORVAND.DAT: what is wrong is said at
// start-up, one line for each archive, naming the pack and the fault; a model
// that cannot be loaded is named once with the pack, however often play asks
// for it and however often the cache is loaded again; and the game plays on.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "game/actor.h"
#include "game/actor_types.h"
#include "game/model_cache.h"
#include "game/play_scene.h"
#include "tests/harness/harness.h"
#include "tests/harness/stderr_capture.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr size_t kSector = 2048;

uint32_t Get32(const Bytes& b, size_t at) {
  return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 | static_cast<uint32_t>(b[at + 2]) << 16 |
         static_cast<uint32_t>(b[at + 3]) << 24;
}

void Put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Where an entry's record {length, data} starts in the pack.
size_t EntryStart(const Bytes& pack, int entry) { return Get32(pack, 4 * static_cast<size_t>(entry)) * kSector; }

// The pack offset of the model archive's 16-byte table record with this key.
size_t ModelRecordAt(const Bytes& pack, const std::string& key) {
  const size_t archive = EntryStart(pack, 2) + 4;
  for (uint32_t i = 0; i < Get32(pack, archive); ++i) {
    const size_t record = archive + 16 + 16 * i;
    if (std::string(reinterpret_cast<const char*>(&pack[record]), key.size()) == key && pack[record + key.size()] == 0)
      return record;
  }
  return 0;
}

constexpr const char* kArchives[] = {"", "the texture archive (entry 1)", "the model archive (entry 2)",
                                     "the sound archive (entry 3)"};
const std::string kNoModels =
    "model\\myship.x and every other model cannot be loaded: KORVAND.DAT gave no model archive";

// The line of an archive whose record a pack cut to `size` bytes no longer
// holds whole, or none when it still does.
std::vector<std::string> CutLines(const Bytes& pack, size_t size) {
  std::vector<std::string> lines;
  for (int entry = 1; entry <= 3; ++entry) {
    const size_t start = EntryStart(pack, entry);
    const std::string archive = std::string("KORVAND.DAT: ") + kArchives[entry];
    const std::string end = "past the end of the file (" + std::to_string(size) + " bytes)";
    if (start >= size) {
      lines.push_back(archive + " starts at byte " + std::to_string(start) + ", " + end);
    } else if (start + 4 + Get32(pack, start) > size) {
      lines.push_back(archive + ": the record at byte " + std::to_string(start) + " claims " +
                      std::to_string(Get32(pack, start)) + " bytes, " + end + ": not read");
    }
  }
  return lines;
}

struct DamagedPack {
  const char* name;
  void (*damage)(Bytes& pack);
  std::vector<std::string> (*lines)(const Bytes& original);
};

const DamagedPack kDamagedPacks[] = {
    {"CutInHalf", [](Bytes& pack) { pack.resize(pack.size() / 2); },
     [](const Bytes& pack) {
       std::vector<std::string> lines = CutLines(pack, pack.size() / 2);
       lines.push_back(kNoModels);
       return lines;
     }},
    {"Zeroed", [](Bytes& pack) { pack.assign(pack.size(), 0); },
     [](const Bytes&) {
       std::vector<std::string> lines;
       for (int entry = 1; entry <= 3; ++entry) {
         lines.push_back(std::string("KORVAND.DAT: ") + kArchives[entry] + " is empty: nothing is mounted from it");
       }
       lines.push_back(kNoModels);
       return lines;
     }},
    // Read whole, this record would take 2 GB.
    {"RecordLargerThanTheFile", [](Bytes& pack) { Put32(pack, EntryStart(pack, 2), 0x7FFFFFF0u); },
     [](const Bytes& pack) {
       return std::vector<std::string>{"KORVAND.DAT: the model archive (entry 2): the record at byte " +
                                           std::to_string(EntryStart(pack, 2)) +
                                           " claims 2147483632 bytes, past the end of the file (" +
                                           std::to_string(pack.size()) + " bytes): not read",
                                       kNoModels};
     }},
    // The player shot's model lies 100 bytes before the end of its archive.
    {"ArchiveEntryPastItsEnd",
     [](Bytes& pack) {
       const size_t record = ModelRecordAt(pack, "JTAMA");
       Put32(pack, record + 8, Get32(pack, EntryStart(pack, 2)) - 100);
     },
     [](const Bytes& pack) {
       const uint32_t size = Get32(pack, EntryStart(pack, 2));
       const uint32_t bytes = Get32(pack, ModelRecordAt(pack, "JTAMA") + 12);
       return std::vector<std::string>{
           "KORVAND.DAT: the model archive (entry 2): its file JTAMA (" + std::to_string(bytes) + " bytes at offset " +
               std::to_string(size - 100) + ") runs past the archive's " + std::to_string(size) +
               " bytes: those files are left out",
           "model\\jtama.x could not be loaded: the model archive of KORVAND.DAT holds no JTAMA"};
     }},
};

void PrintTo(const DamagedPack& c, std::ostream* os) { *os << c.name; }

Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// Every line of the error hook, in order, without its "error: " and its code.
std::vector<std::string> ErrorLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("error: ", 0) != 0) continue;
    line = line.substr(7);
    const size_t code = line.rfind(" (");
    lines.push_back(code == std::string::npos ? line : line.substr(0, code));
  }
  return lines;
}

class DamagedPackGameTest : public testing::TestWithParam<DamagedPack> {
 protected:
  void TearDown() override { harness::StopGame(); }
};

// Plays the first frames of stage 1 twice, with the model cache released in
// between as a change of screen mode releases it: the fighter fires all the
// while, so a missing shot model is asked for again and again.
TEST_P(DamagedPackGameTest, SaysWhatIsWrongOnceAndPlaysOn) {
  const DamagedPack& c = GetParam();
  ASSERT_TRUE(harness::EnterFreshWorkDir());
  const std::string path = harness::WorkDir() + "/KORVAND.DAT";
  const Bytes original = ReadFile(path);
  ASSERT_GT(original.size(), 4 * kSector);
  Bytes damaged = original;
  c.damage(damaged);
  ASSERT_TRUE(WriteFile(path, damaged));

  std::string text;
  {
    harness::StderrCapture capture;
    ASSERT_TRUE(harness::BootGame()) << "the game starts without its archives";
    harness::LogicWithoutDrawing();
    for (int run = 0; run < 2; ++run) {
      harness::EnterScene(kScenePlay, kSceneTitle);
      harness::RunFrames(200);
      const int32_t clock = gStageClock;
      harness::RunFrames(100);
      EXPECT_EQ(gCurrentScene, kScenePlay) << run;
      EXPECT_EQ(gSceneStep, kPlayFrame) << run;
      EXPECT_GT(gStageClock, clock) << run;
      FreeAllActors();
      ReleaseModelCache();
    }
    text = capture.Text();
  }
  EXPECT_EQ(ErrorLines(text), c.lines(original)) << text;
}

INSTANTIATE_TEST_SUITE_P(Packs, DamagedPackGameTest, testing::ValuesIn(kDamagedPacks),
                         [](const testing::TestParamInfo<DamagedPack>& info) { return info.param.name; });

// A model left out of its archive is the only one lost: every other model of
// the stage loads, and the fighter flies with its own mesh.
TEST(DamagedPackModelTest, OnlyTheMissingModelIsLostAndTheFighterFlies) {
  ASSERT_TRUE(harness::EnterFreshWorkDir());
  const std::string path = harness::WorkDir() + "/KORVAND.DAT";
  Bytes pack = ReadFile(path);
  kDamagedPacks[3].damage(pack);
  ASSERT_TRUE(WriteFile(path, pack));
  ASSERT_TRUE(harness::BootGame());
  harness::LogicWithoutDrawing();
  harness::EnterScene(kScenePlay, kSceneTitle);
  harness::RunFrames(120);
  ASSERT_NE(gPlayerActor, nullptr);
  EXPECT_NE(gPlayerActor->mesh, nullptr);
  EXPECT_EQ(FindActorByType(&PlayerShotType), nullptr);
  int loaded = 0;
  for (const ModelCacheEntry& e : gModelCache) loaded += e.mesh != nullptr ? 1 : 0;
  int listed = 0;
  for (const ModelPreloadEntry* row = kModelPreloadList; row->file != nullptr; ++row) ++listed;
  EXPECT_EQ(loaded, listed - 1) << "every model of the list but the one left out";
  harness::StopGame();
}

}  // namespace
