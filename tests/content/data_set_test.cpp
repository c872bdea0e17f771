// The generated stand-in data set, read back the way the game reads it.
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>

#include "content/generator/dataset.h"
#include "platform/audio.h"
#include "platform/midi_song.h"
#include "platform/mixer.h"
#include "tests/content/data_set_fixture.h"

namespace content_test {
namespace {

using DataSetFiles = MountedDataSet;

// The loudest sample of a 16-bit PCM wave, 0 to 1 of full scale.
double WavePeak(const std::vector<uint8_t>& wav) {
  size_t at = 12;
  while (at + 8 <= wav.size()) {
    uint32_t size = 0;
    std::memcpy(&size, &wav[at + 4], 4);
    if (std::memcmp(&wav[at], "data", 4) == 0) {
      int peak = 0;
      for (size_t i = at + 8; i + 1 < std::min(wav.size(), at + 8 + size); i += 2) {
        int16_t s = 0;
        std::memcpy(&s, &wav[i], 2);
        peak = std::max(peak, std::abs(static_cast<int>(s)));
      }
      return peak / 32768.0;
    }
    at += 8 + size;
  }
  return 0.0;
}

TEST_F(DataSetFiles, EveryNameTheGameLoadsIsFound) {
  for (const std::string& name : TextureNames()) EXPECT_NE(FindTextureEntry(name.c_str()), nullptr) << name;
  for (const std::string& name : ModelNames()) EXPECT_NE(FindModelEntry(name.c_str()), nullptr) << name;
  // The title and the ranking load their fighter by these names, which reduce
  // to the play fighter's keys.
  for (const char* name : {".\\DATA\\MYSHIP.X", ".\\DATA\\MYSHIP2.X", ".\\DATA\\MYSHIP3.X"})
    EXPECT_NE(FindModelEntry(name), nullptr) << name;
  for (const std::string& name : SoundNames()) {
    const bool loose = name.rfind("midi\\", 0) == 0;
    // A loose song must not be shadowed by an archive entry of its key.
    EXPECT_EQ(FindSoundEntry(name.c_str()) != nullptr, !loose) << name;
    if (loose) {
      EXPECT_TRUE(std::filesystem::is_regular_file(LoosePath(name))) << name;
    }
  }
  // Both charge pictures are one entry.
  EXPECT_EQ(FindTextureEntry("tex\\charge.tga"), FindTextureEntry("tex\\charge.dds"));
}

TEST_F(DataSetFiles, SoundsDecodeAndHaveALength) {
  plat::Loader loader;
  for (const std::string& name : SoundNames()) {
    const bool loose = name.rfind("midi\\", 0) == 0;
    const std::vector<uint8_t> bytes = loose ? ReadLoose(name) : EntryBytes(FindSoundEntry(name.c_str()));
    std::unique_ptr<plat::Segment> segment(loader.LoadSegmentFromMemory(bytes.data(), bytes.size()));
    ASSERT_NE(segment, nullptr) << name;
    EXPECT_EQ(segment->IsMidi(), name.find(".mid") != std::string::npos) << name;
    // Effects are short; songs run for several bars.
    const double seconds = static_cast<double>(segment->LengthFrames()) / plat::kMixRate;
    EXPECT_GT(seconds, segment->IsMidi() ? 10.0 : 0.04) << name;
    EXPECT_LT(seconds, 120.0) << name;
    if (!segment->IsMidi()) {
      EXPECT_GT(WavePeak(bytes), 0.15) << name << " is nearly silent";
    }
  }
}

// Songs repeat forever from their start: each must be whole bars long, end
// every note inside its length and say its own tempo.
TEST_F(DataSetFiles, SongsAreMidiWithATempoAndLoopOnABar) {
  std::set<uint32_t> tempos;
  for (const std::string& name : SoundNames()) {
    if (name.find(".mid") == std::string::npos) continue;
    const bool loose = name.rfind("midi\\", 0) == 0;
    const std::vector<uint8_t> bytes = loose ? ReadLoose(name) : EntryBytes(FindSoundEntry(name.c_str()));
    plat::MidiSong song;
    ASSERT_TRUE(plat::ParseMidiSong(bytes.data(), bytes.size(), 44100, &song)) << name;
    ASSERT_FALSE(song.tempos.empty()) << name;
    EXPECT_EQ(song.tempos.front().tick, 0u) << name;
    EXPECT_NE(song.tempos.front().microsPerQuarter, 500000u) << name << ": only the default tempo";
    if (!loose) tempos.insert(song.tempos.front().microsPerQuarter);
    ASSERT_GT(song.division, 0);
    EXPECT_EQ(song.lengthTicks % (4u * song.division), 0u) << name;
    std::map<int, int> sounding;  // channel * 128 + pitch -> notes on
    int notes = 0;
    for (const plat::MidiEvent& e : song.events) {
      ASSERT_LE(e.frame, song.lengthFrames) << name;
      const int kind = e.status & 0xF0, key = (e.status & 0x0F) * 128 + e.data1;
      if (kind == 0x90 && e.data2 > 0) {
        ++sounding[key];
        ++notes;
      } else if (kind == 0x80 || (kind == 0x90 && e.data2 == 0)) {
        --sounding[key];
      }
    }
    EXPECT_GT(notes, 100) << name;
    for (const auto& [key, count] : sounding) EXPECT_EQ(count, 0) << name << " note " << key << " left sounding";
  }
  EXPECT_EQ(tempos.size(), 6u) << "each built-in song keeps its own pace";
}

// Pack entry 0 is the kept demo input, little-endian word after word, as the
// demo planner wrote it: 90 to 120 seconds, ended by the one stop word.
TEST_F(DataSetFiles, DemoStreamIsTheKeptInputByteForByte) {
  const std::vector<int32_t> kept = datagen::ReadDemoInputs(datagen::DemoInputsPath());
  std::vector<uint8_t> expected;
  for (const int32_t word : kept) {
    const uint32_t v = static_cast<uint32_t>(word);
    for (int shift = 0; shift < 32; shift += 8) expected.push_back(static_cast<uint8_t>(v >> shift));
  }
  SeekPackEntry(0, 0);
  int32_t length = -1;
  std::unique_ptr<uint8_t[]> bytes(static_cast<uint8_t*>(ReadPackEntry(&length)));
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(bytes.get(), bytes.get() + length), expected);

  const int count = static_cast<int>(kept.size());
  ASSERT_GE(count, 5400);
  ASSERT_LE(count, 7200);
  constexpr int32_t kStopWord = 1 | 2 | 4;  // A | B | C under the default masks
  EXPECT_EQ(kept[count - 1], kStopWord);
  int moving = 0, charging = 0;
  for (int i = 0; i < count - 1; ++i) {
    ASSERT_NE(kept[i], kStopWord) << "frame " << i;
    if (kept[i] & 0x3C00) ++moving;
    if (kept[i] & 1) ++charging;
  }
  EXPECT_GT(moving, count / 2);
  EXPECT_GE(charging, 100) << "a full charge";
}

// The kept file's lines: "word count", the word in hex, '#' comments.
TEST(DemoInputFile, ReadsRunsOfWordsAndNamesTheLineItCannotRead) {
  struct Case {
    const char* text;
    std::vector<int32_t> words;  // empty: refused
    const char* where;           // what the refusal names
  };
  const Case cases[] = {
      {"# heading\n\n400 2  # up\nffffffff 1\n7 1\n", {0x400, 0x400, -1, 7}, ""},
      {"400 2\n2000\n", {}, ":2: not a \"word count\" line"},
      {"400 2 3\n", {}, ":1: not a \"word count\" line"},
      {"40g 2\n", {}, ":1: bad word 40g"},
      {"100000000 1\n", {}, ":1: bad word 100000000"},
      {"400 0\n", {}, ":1: bad count 0"},
      {"400 -3\n", {}, ":1: bad count -3"},
  };
  const std::string path = testing::TempDir() + "demo_inputs_" + std::to_string(getpid()) + ".txt";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out << c.text;
    }
    if (!c.words.empty()) {
      EXPECT_EQ(datagen::ReadDemoInputs(path), c.words);
      continue;
    }
    try {
      datagen::ReadDemoInputs(path);
      ADD_FAILURE() << "read a bad line";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(path + c.where), std::string::npos) << e.what();
    }
  }
  // What the planner writes reads back the same.
  const std::vector<int32_t> words = {0, 0, 0, 0x2401, 0x2401, 0x1000, 7};
  ASSERT_TRUE(datagen::WriteDemoInputs(path, words, "two lines\nof heading"));
  EXPECT_EQ(datagen::ReadDemoInputs(path), words);
  std::remove(path.c_str());
  EXPECT_THROW(datagen::ReadDemoInputs(path), std::runtime_error) << "a missing file";
}

std::map<std::string, std::vector<uint8_t>> ReadTree(const std::filesystem::path& dir) {
  std::map<std::string, std::vector<uint8_t>> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    if (!e.is_regular_file()) continue;
    const std::string rel = std::filesystem::relative(e.path(), dir).string();
    FILE* f = std::fopen(e.path().c_str(), "rb");
    std::vector<uint8_t> bytes;
    int c;
    while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
    std::fclose(f);
    files[rel] = std::move(bytes);
  }
  return files;
}

TEST(DataSetGenerator, GeneratingTwiceGivesTheSameBytes) {
  const std::filesystem::path root =
      std::filesystem::path(testing::TempDir()) / ("korvan_datagen_twice_" + std::to_string(getpid()));
  std::filesystem::remove_all(root);
  const std::vector<std::string> first = datagen::WriteDataSet(datagen::BuildDataSet(), (root / "a").string());
  datagen::WriteDataSet(datagen::BuildDataSet(), (root / "b").string());
  const auto a = ReadTree(root / "a"), b = ReadTree(root / "b");
  EXPECT_EQ(a.size(), first.size());
  EXPECT_TRUE(a == b);
  // The build's own data set came from the same generator.
  const auto built = ReadTree(DataDir());
  for (const auto& [name, bytes] : a) {
    const auto it = built.find(name);
    ASSERT_NE(it, built.end()) << name;
    EXPECT_TRUE(it->second == bytes) << name;
  }
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace content_test

namespace content_test {
namespace {

// The game creates no folders, so replays can only be saved if the installed
// data set brings the folder they go into.
TEST(DataSetGenerator, ProvidesTheEmptyReplayFolder) {
  const std::filesystem::path replay = std::filesystem::path(DataDir()) / "REPLAY";
  ASSERT_TRUE(std::filesystem::is_directory(replay));
}

}  // namespace
}  // namespace content_test
