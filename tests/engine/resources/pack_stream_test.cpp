#include "engine/resources/pack_stream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "content/writers/pack_writer.h"
#include "tests/harness/stderr_capture.h"

#include "tests/engine/resources/temp_path.h"
namespace {

std::vector<uint8_t> Pattern(size_t size, uint8_t seed) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7 + (i >> 8));
  return bytes;
}

class PackStreamTest : public ::testing::Test {
 protected:
  void TearDown() override {
    delete gPackStream;
    gPackStream = nullptr;
    if (!path_.empty()) std::remove(path_.c_str());
  }

  // Writes the bytes as the pack file and opens the global stream over it.
  void Open(const std::vector<uint8_t>& bytes) {
    path_ = TempPath(std::string("pack_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    ASSERT_TRUE(content::WriteBytesToFile(path_, bytes));
    delete gPackStream;
    gPackStream = new PackStream(path_.c_str());
    ASSERT_TRUE(gPackStream->IsOpen());
  }

  // Reads the next record through the free functions and checks it.
  void ExpectRecord(const std::vector<uint8_t>& want) {
    int32_t length = -2;
    uint8_t* data = static_cast<uint8_t*>(ReadPackEntry(&length));
    EXPECT_EQ(length, static_cast<int32_t>(want.size()));
    if (want.empty()) {
      EXPECT_EQ(data, nullptr);
    } else {
      ASSERT_NE(data, nullptr);
      EXPECT_EQ(std::memcmp(data, want.data(), want.size()), 0);
    }
    delete[] data;
  }

  void ExpectFailedRead() {
    int32_t length = 0;
    void* data = ReadPackEntry(&length);
    EXPECT_EQ(length, -1);
    EXPECT_EQ(data, nullptr);
    delete[] static_cast<uint8_t*>(data);
  }

  std::string path_;
};

// Records of awkward sizes after one locate: empty, not a multiple of 4, the
// 32764 bytes that exactly fill the first chunk after their length word, and
// records spanning two and three chunks.
TEST_F(PackStreamTest, ConsecutiveRecordsOfEverySizeAfterOneLocate) {
  const std::vector<size_t> sizes = {0, 1, 6, 32764, 0, 40000, 70001, 3};
  std::vector<std::vector<uint8_t>> records;
  content::PackWriter pack;
  pack.AddRecord(0, Pattern(100, 9));  // another entry before it
  for (size_t i = 0; i < sizes.size(); ++i) {
    records.push_back(Pattern(sizes[i], static_cast<uint8_t>(i)));
    pack.AddRecord(2, records.back());
  }
  Open(pack.Build());
  SeekPackEntry(2, 0);
  EXPECT_EQ(gPackStream->IsPackBusy(), 0);
  for (const auto& r : records) ExpectRecord(r);
  // A new locate starts over.
  SeekPackEntry(0, 0);
  ExpectRecord(Pattern(100, 9));
}

// Counts the chunk reads a queued read takes.
int PumpReads() {
  int reads = 0;
  while (gPackStream->IsPackBusy()) reads += gPackStream->PumpPackStream();
  return reads;
}

uint8_t* gCaptured = nullptr;
void Capture(void* data, int32_t, int32_t) { gCaptured = static_cast<uint8_t*>(data); }

TEST_F(PackStreamTest, ChunkBoundaries) {
  content::PackWriter pack;
  pack.AddRecord(1, Pattern(32764, 1));  // fills the first chunk exactly
  pack.AddRecord(1, Pattern(32760, 2));
  pack.AddRecord(1, Pattern(12, 3));  // its length word is the second chunk's last word
  Open(pack.Build());

  void* destinations[1] = {nullptr};
  int32_t lengths[1] = {0};
  PackReadCallback callbacks[1] = {Capture};
  gPackStream->QueueLocateRequest(1, 0);
  gPackStream->QueueReadRequests(1, destinations, lengths, callbacks, nullptr);
  EXPECT_EQ(lengths[0], -1);
  EXPECT_EQ(PumpReads(), 1);
  EXPECT_EQ(lengths[0], 32764);
  ASSERT_NE(gCaptured, nullptr);
  EXPECT_EQ(std::memcmp(gCaptured, Pattern(32764, 1).data(), 32764), 0);
  delete[] gCaptured;

  // The second record's length word opens the second chunk.
  gPackStream->QueueReadRequests(1, destinations, lengths, callbacks, nullptr);
  EXPECT_EQ(PumpReads(), 1);
  ASSERT_EQ(lengths[0], 32760);
  EXPECT_EQ(std::memcmp(gCaptured, Pattern(32760, 2).data(), 32760), 0);
  delete[] gCaptured;

  // The third record's data is all in the third chunk.
  gPackStream->QueueReadRequests(1, destinations, lengths, callbacks, nullptr);
  EXPECT_EQ(PumpReads(), 1);
  EXPECT_EQ(lengths[0], 12);
  ASSERT_NE(gCaptured, nullptr);
  EXPECT_EQ(std::memcmp(gCaptured, Pattern(12, 3).data(), 12), 0);
  delete[] gCaptured;
}

struct CallbackLog {
  static inline std::vector<std::pair<const void*, int32_t>> gCalls;
  static void Record(void* data, int32_t length, int32_t userValue) {
    gCalls.emplace_back(data, length);
    EXPECT_EQ(userValue, 77);
  }
};

TEST_F(PackStreamTest, EmptyRecordCallsBackWithNoBuffer) {
  content::PackWriter pack;
  pack.AddRecord(3, nullptr, 0);
  Open(pack.Build());
  CallbackLog::gCalls.clear();
  SeekPackEntry(3, 0);
  void* destinations[1] = {nullptr};
  PackReadCallback callbacks[1] = {CallbackLog::Record};
  int32_t users[1] = {77};
  QueuePackReads(1, destinations, nullptr, callbacks, users);
  WaitPackIdle();
  ASSERT_EQ(CallbackLog::gCalls.size(), 1u);
  EXPECT_EQ(CallbackLog::gCalls[0].first, nullptr);
  EXPECT_EQ(CallbackLog::gCalls[0].second, 0);
}

TEST_F(PackStreamTest, ReadIntoCallersBufferAndLocatePastLeadingSectors) {
  content::PackWriter pack;
  std::vector<uint8_t> sector(content::PackWriter::kSectorSize * 2, 0xEE);
  pack.AddRawBytes(4, sector.data(), sector.size());
  pack.AddRecord(4, Pattern(10, 5));
  Open(pack.Build());
  SeekPackEntry(4, 2);
  uint8_t mine[12] = {};
  void* destinations[1] = {mine};
  int32_t lengths[1];
  QueuePackReads(1, destinations, lengths, nullptr, nullptr);
  WaitPackIdle();
  EXPECT_EQ(lengths[0], 10);
  EXPECT_EQ(destinations[0], mine);
  EXPECT_EQ(std::memcmp(mine, Pattern(10, 5).data(), 10), 0);
}

TEST_F(PackStreamTest, RawModeHandsOverTheFileUntilDropped) {
  content::PackWriter pack;
  std::vector<uint8_t> raw = Pattern(content::PackWriter::kSectorSize * 3, 4);
  pack.AddRecord(0, Pattern(8, 1));
  pack.AddRawBytes(5, raw.data(), raw.size());
  Open(pack.Build());
  gPackStream->QueueRawRequest(5);
  std::vector<uint8_t> out(content::PackWriter::kSectorSize * 2);
  EXPECT_EQ(gPackStream->ReadRawSectors(2, out.data()), 2);
  EXPECT_EQ(std::memcmp(out.data(), raw.data(), out.size()), 0);
  EXPECT_EQ(gPackStream->state, PackState::kPackRaw);
  EXPECT_EQ(gPackStream->IsPackBusy(), 1);
  EXPECT_EQ(gPackStream->PumpPackStream(), 0);
  EXPECT_EQ(gPackStream->IsPackBusy(), 1);
  gPackStream->DropPackRequest();
  EXPECT_EQ(gPackStream->IsPackBusy(), 1);
  gPackStream->PumpPackStream();
  EXPECT_EQ(gPackStream->IsPackBusy(), 0);
  // The stream reads records again after a locate.
  SeekPackEntry(0, 0);
  ExpectRecord(Pattern(8, 1));
}

void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A record that ends exactly at the end of the file reads whole, even when
// its last word runs past it.
TEST_F(PackStreamTest, RecordEndingAtEndOfFileReadsWhole) {
  content::PackWriter pack;
  pack.AddRecord(1, Pattern(6, 8));
  std::vector<uint8_t> bytes = pack.Build();
  bytes.resize(static_cast<size_t>(pack.EntrySector(1)) * content::PackWriter::kSectorSize + 4 + 6);
  Open(bytes);
  SeekPackEntry(1, 0);
  ExpectRecord(Pattern(6, 8));
}

// A damaged file fails the read, whatever the damage, in one line that
// names the file, the entry and why ({size} stands for the file's size);
// the stream reads again after the next locate.
TEST_F(PackStreamTest, DamagedFilesFailTheReadInOneLine) {
  struct Case {
    const char* what;
    int entry;
    void (*damage)(std::vector<uint8_t>&, size_t entryOffset);
    const char* line;
  };
  const Case cases[] = {
      {"data past the end", 1, [](std::vector<uint8_t>& b, size_t at) { b.resize(at + 4 + 50); },
       "the texture archive (entry 1): the record at byte 4096 claims 100 bytes, past the end of the file ({size} "
       "bytes): not read"},
      {"length cut short", 1, [](std::vector<uint8_t>& b, size_t at) { b.resize(at + 2); },
       "the texture archive (entry 1): the file ends inside the length of its record at byte 4096"},
      {"length of 4 GB", 1, [](std::vector<uint8_t>& b, size_t at) { PutU32(b, at, 0xFFFFFFFFu); },
       "the texture archive (entry 1): the record at byte 4096 claims 4294967295 bytes, past the end of the file "
       "({size} bytes): not read"},
      {"length that overflows when rounded", 1, [](std::vector<uint8_t>& b, size_t at) { PutU32(b, at, 0x7FFFFFFEu); },
       "the texture archive (entry 1): the record at byte 4096 claims 2147483646 bytes, past the end of the file "
       "({size} bytes): not read"},
      {"length beyond the file", 1, [](std::vector<uint8_t>& b, size_t at) { PutU32(b, at, 1u << 30); },
       "the texture archive (entry 1): the record at byte 4096 claims 1073741824 bytes, past the end of the file "
       "({size} bytes): not read"},
      {"sector past the end", 1, [](std::vector<uint8_t>& b, size_t) { PutU32(b, 4, 100000); },
       "the texture archive (entry 1) starts at byte 204800000, past the end of the file ({size} bytes)"},
      {"negative sector", 1, [](std::vector<uint8_t>& b, size_t) { PutU32(b, 4, 0x80000000u); },
       "the texture archive (entry 1) has no place in the file: the sector table gives no sector inside it"},
      {"entry out of range", 600, [](std::vector<uint8_t>&, size_t) {},
       "entry 600 has no place in the file: the sector table gives no sector inside it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    content::PackWriter pack;
    pack.AddRecord(0, Pattern(20, 2));
    pack.AddRecord(1, Pattern(100, 3));
    pack.AddRecord(1, Pattern(4, 4));
    std::vector<uint8_t> bytes = pack.Build();
    ASSERT_EQ(pack.EntrySector(1) * content::PackWriter::kSectorSize, 4096);
    c.damage(bytes, static_cast<size_t>(pack.EntrySector(1)) * content::PackWriter::kSectorSize);
    Open(bytes);
    std::string line = c.line;
    if (const size_t at = line.find("{size}"); at != std::string::npos)
      line.replace(at, 6, std::to_string(bytes.size()));
    harness::StderrCapture capture;
    for (int twice = 0; twice < 2; ++twice) {
      SeekPackEntry(c.entry, 0);
      ExpectFailedRead();
      ExpectFailedRead();  // no position until the next locate
    }
    SeekPackEntry(0, 0);
    ExpectRecord(Pattern(20, 2));
    // Said once, however often a reader meets it.
    EXPECT_EQ(capture.Text(), "error: " + path_ + ": " + line + " (-1)\n");
  }
}

// A read after the last record of the file finds nothing, and says where;
// a pack larger than 2 GB whose records lie inside it reads as any other.
TEST_F(PackStreamTest, NoRecordAfterTheLastAndLargePacksRead) {
  content::PackWriter pack;
  pack.AddRecord(0, Pattern(20, 2));
  pack.AddRecord(1, Pattern(100, 3));
  std::vector<uint8_t> bytes = pack.Build();
  ASSERT_EQ(pack.EntrySector(1) * content::PackWriter::kSectorSize, 4096);
  bytes.resize(4096 + 4 + 100);
  Open(bytes);
  harness::StderrCapture capture;
  SeekPackEntry(1, 0);
  ExpectRecord(Pattern(100, 3));
  ExpectFailedRead();
  EXPECT_EQ(capture.Text(),
            "error: " + path_ + ": the texture archive (entry 1): no record at byte 4200, the end of the file (-1)\n");

  // Entry 2 at 2 GB + 4 KB, in a sparse file.
  const int64_t sector = (int64_t{1} << 31) / content::PackWriter::kSectorSize + 2;
  PutU32(bytes, 8, static_cast<uint32_t>(sector));
  ASSERT_TRUE(content::WriteBytesToFile(path_, bytes));
  std::FILE* f = std::fopen(path_.c_str(), "r+b");
  ASSERT_NE(f, nullptr);
  const std::vector<uint8_t> record = {5, 0, 0, 0, 'h', 'e', 'l', 'l', 'o'};
  ASSERT_EQ(fseeko(f, sector * content::PackWriter::kSectorSize, SEEK_SET), 0);
  ASSERT_EQ(std::fwrite(record.data(), 1, record.size(), f), record.size());
  ASSERT_EQ(std::fclose(f), 0);
  delete gPackStream;
  gPackStream = new PackStream(path_.c_str());
  harness::StderrCapture quiet;
  SeekPackEntry(2, 0);
  ExpectRecord({'h', 'e', 'l', 'l', 'o'});
  EXPECT_EQ(quiet.Text(), "");
}

TEST_F(PackStreamTest, ReadBeforeAnyLocateOrWithoutFileFails) {
  content::PackWriter pack;
  pack.AddRecord(0, Pattern(20, 2));
  Open(pack.Build());
  ExpectFailedRead();

  delete gPackStream;
  gPackStream = new PackStream(TempPath("no_such_pack").c_str());
  EXPECT_FALSE(gPackStream->IsOpen());
  SeekPackEntry(0, 0);
  ExpectFailedRead();
  EXPECT_EQ(gPackStream->IsPackBusy(), 0);
}

}  // namespace
