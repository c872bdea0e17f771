// The pack file reader. All packed game data lives in one read-only file of
// 2048-byte sectors: its first sector holds the start sector of each of 512
// entries, and an entry is a run of records {uint32 length L, L data bytes
// padded to whole 32-bit words}. The stream keeps the file open, holds the
// sector table and serves a queue of requests (locate an entry, read the next
// record, hand the file over for raw sector reads) through a pump that does at
// most one 32 KB file read per call, alternating between the halves of a
// 64 KB buffer.
//
// The file is not trusted: a request that would read past its end, whose
// sector lies outside it, or whose length word cannot be a record of this
// file fails with length -1 and no buffer, before anything is allocated; the
// stream then forgets its position until the next locate. Each such refusal
// is said once, in one line that names the file, the entry and why.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

constexpr int kPackSectorSize = 2048;
constexpr int kPackEntryCount = 512;
constexpr int kPackSectorsPerRead = 16;
constexpr int kPackHalfSize = kPackSectorsPerRead * kPackSectorSize;  // 32768 bytes

enum PackRequestKind : int32_t { kPackLocate = 0, kPackRead = 1, kPackRaw = 2 };

// Called when a read completes, with the request's destination, the record's
// length in bytes and the request's user value. A failed read calls it with
// its caller's destination (NULL when the pump was to allocate) and -1.
using PackReadCallback = void (*)(void* data, int32_t length, int32_t userValue);

struct PackRequest {
  int32_t kind;
  void* destination;   // NULL: the pump allocates L rounded up to 4 bytes with new[] and stores it here
  int32_t* lengthOut;  // -1 while queued, L when complete, -1 again on failure
  PackReadCallback callback;
  int32_t userValue;
  int32_t sector;  // the target of a locate; -1 for reads
  PackRequest* next;
  int32_t entry = -1;  // the entry a locate was queued for; -1 for none
};

// The pump's states.
enum class PackState : int32_t {
  kPackDispatch = 0,
  kPackPop = 1,
  kPackSeek = 2,
  kPackSeekDone = 3,
  kPackReadChunk = 4,
  kPackRefill = 5,
  kPackCopy = 6,
  kPackRawSeek = 7,
  kPackRaw = 8,
};

class PackStream {
 public:
  // Opens the file at `path` (a host path) for reading and reads its sector
  // table. A missing file, or one shorter than its table, leaves the stream
  // closed: every read then fails, and OpenFailure says why.
  explicit PackStream(const char* path);
  ~PackStream();
  PackStream(const PackStream&) = delete;
  PackStream& operator=(const PackStream&) = delete;

  bool IsOpen() const { return file != nullptr; }
  // Why the file did not open, in words ("Permission denied", "it ends
  // after 10 of the 2048 bytes it should hold"); empty when it did, and when
  // what stands there is no regular file, which the open said already.
  const std::string& OpenFailure() const { return openFailure_; }
  // The path the stream was opened with, as its lines name it.
  const std::string& Name() const { return name_; }
  // Says what is wrong with the file, after its name, in one line: once for
  // each distinct text, however often a reader meets it.
  void ReportFault(const std::string& what, int code);

  void QueueLocateRequest(int entry, int extraSectors);
  // Appends `count` reads; destinations must be given (an element may be NULL
  // to have the buffer allocated); the other arrays may be NULL.
  void QueueReadRequests(int count, void** destinations, int32_t* lengthSlots, PackReadCallback* callbacks,
                         int32_t* userValues);
  // Waits for the queue to drain, then queues a locate of `entry` (none when
  // it is negative: raw reads start at the current sector) and a raw request.
  void QueueRawRequest(int entry);
  // Pumps into raw mode, then reads `sectors` whole sectors from the file's
  // position into `out`. Returns the number of sectors read in full; bytes
  // beyond the end of the file are zero.
  int ReadRawSectors(int sectors, void* out);
  // Ends raw mode: the next pump removes the head request.
  void DropPackRequest();
  // Runs the state machine until it has done one file read (1) or has
  // nothing more to do (0).
  int PumpPackStream();
  int IsPackBusy() const;

  // The stream's state, in the order the reader keeps it.
  std::FILE* file = nullptr;
  PackState state = PackState::kPackDispatch;
  PackRequest* head = nullptr;
  alignas(4) uint8_t buffer[2 * kPackHalfSize] = {};
  int32_t halfToggle = 0;
  int32_t dwordsBuffered = 0;
  int32_t* writePointer = nullptr;
  int32_t* readPointer = nullptr;
  int32_t entryLength = 0;
  int32_t dwordsRemaining = -1;
  int32_t currentSector = 0;
  uint8_t* fillHalf = nullptr;
  int32_t sectorsPerRead = kPackSectorsPerRead;
  int32_t sectorTable[kPackEntryCount] = {};

  // What the checks against the file need.
  int64_t fileSize = 0;
  bool positioned = false;        // a locate has set currentSector since the last failure
  int64_t readPointerOffset = 0;  // file offset of the word at readPointer
  int64_t lastChunkBytes = 0;     // bytes the last chunk read delivered

 private:
  PackState DispatchRequest();
  PackState PopRequest();
  void SeekToSector();
  int ReadChunk();
  PackState RefillFromChunk();
  PackState CopyRecord();
  bool StartRecord(PackRequest* request);
  void FailRead(PackRequest* request);
  void CompleteRead(PackRequest* request);
  void FlipHalf();
  void Append(PackRequest* request);
  void ReportUnplacedEntry(const PackRequest* locate);

  std::string name_;
  std::string openFailure_;
  std::vector<std::string> faultsSaid_;
  int32_t locatedEntry_ = -1;          // the entry of the last locate, -1 for none
  bool allocatedDestination_ = false;  // the head read's buffer was allocated by the pump
};

extern PackStream* gPackStream;

// What the game calls an entry in its lines: "the model archive (entry 2)",
// or "entry 9" for one it does not read.
std::string DescribePackEntry(int entry);

// Free functions on gPackStream.
void WaitPackIdle();
// Queues a locate and pumps once; on an empty queue this completes it.
void SeekPackEntry(int entry, int extraSectors);
void QueuePackReads(int count, void** destinations, int32_t* lengthSlots, PackReadCallback* callbacks,
                    int32_t* userValues);
// Reads the next record whole: a new[] buffer the caller frees with delete[],
// with its length in *length; NULL and -1 when the read failed, NULL and 0
// for an empty record.
void* ReadPackEntry(int32_t* length);
