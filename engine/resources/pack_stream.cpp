/*
 * Serves record reads from the pack file through a queue of requests and a state machine that
 * works on the queue's head. Queue functions only append; PumpPackStream seeks, reads a chunk into
 * one buffer half, copies words to the request's destination, completes it and pops it. Words left
 * in the buffer carry over, so successive reads continue through an entry until the next locate. A
 * failed read clears the position, and reads behind it fail too until a locate sets a new one. The
 * free functions drive the shared stream, and ReadPackEntry pumps until its own callback has
 * delivered the result.
 */
#include "engine/resources/pack_stream.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <iterator>

#include "engine/system/error_hook.h"
#include "platform/files.h"

// Null until OpenPackFile creates the stream; the free functions at the end test for that.
PackStream* gPackStream = nullptr;

namespace {

// The result is signed, so a table value of 0x80000000 or more turns negative, and
// QueueLocateRequest then treats it as no sector unless the extra sectors bring it back to 0 or
// above.
int32_t ReadLe32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

// What ReadPackEntry's callback hands back.
void* gEntryReadData = nullptr;
// One result slot for the whole program: ReadPackEntry resets it before each read, and -1 remains
// if no callback comes.
int32_t gEntryReadLength = -1;

void OnPackEntryRead(void* data, int32_t length, int32_t userValue) {
  gEntryReadData = data;
  gEntryReadLength = length;
}

// The entries the game reads, by number.
constexpr const char* kEntryNames[] = {"the attract demo", "the texture archive", "the model archive",
                                       "the sound archive"};

std::string ByteCount(int64_t bytes) { return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes"); }

}  // namespace

std::string DescribePackEntry(int entry) {
  const std::string number = "entry " + std::to_string(entry);
  if (entry < 0 || entry >= static_cast<int>(std::size(kEntryNames))) return number;
  return std::string(kEntryNames[entry]) + " (" + number + ")";
}

void PackStream::ReportFault(const std::string& what, int code) {
  // Compares the text alone, not the code. The list lasts as long as the stream, so a newly opened
  // stream says its faults again.
  if (std::find(faultsSaid_.begin(), faultsSaid_.end(), what) != faultsSaid_.end()) return;
  faultsSaid_.push_back(what);
  ReportError((name_ + ": " + what).c_str(), code);
}

PackStream::PackStream(const char* path) {
  fillHalf = buffer;
  name_ = path ? path : "";
  // Cleared so that a value left by an earlier call is not taken for the reason of this open.
  errno = 0;
  file = path ? plat::OpenPathForRead(path) : nullptr;
  if (!file) {
    // No error: what stands there is no regular file, which the open said.
    if (errno != 0) openFailure_ = std::strerror(errno);
    return;
  }
  uint8_t table[kPackSectorSize];
  // The order matters: the size is taken at the end of the file, then the position goes back to
  // the start for the table. A failed ftell gives -1, which the size test also refuses.
  if (std::fseek(file, 0, SEEK_END) != 0 || (fileSize = std::ftell(file)) < kPackSectorSize ||
      std::fseek(file, 0, SEEK_SET) != 0 || std::fread(table, 1, sizeof table, file) != sizeof table) {
    // Has to run before fclose, as it is given the open file.
    openFailure_ = DescribeShortRead(file, kPackSectorSize);
    std::fclose(file);
    file = nullptr;
    fileSize = 0;
    return;
  }
  // 512 entries of 4 bytes fill the 2048-byte table sector exactly.
  for (int i = 0; i < kPackEntryCount; ++i) sectorTable[i] = ReadLe32(table + 4 * i);
}

// Requests still queued are deleted without their callbacks being called.
PackStream::~PackStream() {
  // Every reader completes its requests; anything still queued goes with the stream.
  while (head) {
    PackRequest* next = head->next;
    delete head;
    head = next;
  }
  if (file) std::fclose(file);
}

void PackStream::Append(PackRequest* request) {
  // Walking the links themselves, not the requests, lets an empty queue take the same path: tail
  // is then &head.
  PackRequest** tail = &head;
  while (*tail) tail = &(*tail)->next;
  *tail = request;
}

void PackStream::QueueLocateRequest(int entry, int extraSectors) {
  int64_t sector = -1;
  // Added in 64 bits so that a large table value cannot overflow. Table sector 3 with 2 extra
  // sectors gives sector 5, byte 10240.
  if (entry >= 0 && entry < kPackEntryCount) sector = int64_t{sectorTable[entry]} + extraSectors;
  if (sector < 0 || sector > INT32_MAX) sector = -1;  // nowhere: the reads that follow fail
  Append(new PackRequest{kPackLocate, nullptr, nullptr, nullptr, 0, static_cast<int32_t>(sector), nullptr, entry});
}

// The arrays are read only during this call, but the address of each length slot is kept in its
// request, so the slots have to outlive the reads. Without destinations nothing is queued and the
// slots stay untouched.
void PackStream::QueueReadRequests(int count, void** destinations, int32_t* lengthSlots, PackReadCallback* callbacks,
                                   int32_t* userValues) {
  if (!destinations) return;
  for (int i = 0; i < count; ++i) {
    int32_t* slot = lengthSlots ? &lengthSlots[i] : nullptr;
    if (slot) *slot = -1;
    Append(new PackRequest{kPackRead, destinations[i], slot, callbacks ? callbacks[i] : nullptr,
                           userValues ? userValues[i] : 0, -1, nullptr});
  }
}

void PackStream::QueueRawRequest(int entry) {
  // A stream already in raw mode never becomes idle: queue behind it.
  while (IsPackBusy() && state != PackState::kPackRaw) PumpPackStream();
  // The locate goes in front of the raw request, whose own seek then uses the sector it sets.
  if (entry >= 0) QueueLocateRequest(entry, 0);
  Append(new PackRequest{kPackRaw, nullptr, nullptr, nullptr, 0, -1, nullptr});
}

int PackStream::ReadRawSectors(int sectors, void* out) {
  while (state != PackState::kPackRaw) {
    // An idle stream has no raw request waiting, so pumping on would never reach raw mode.
    if (!IsPackBusy()) return 0;
    PumpPackStream();
  }
  if (sectors <= 0 || !out) return 0;
  size_t want = static_cast<size_t>(sectors) * kPackSectorSize;
  size_t got = (file && positioned) ? std::fread(out, 1, want, file) : 0;
  // Clears what the file did not supply. For 3 sectors with 5000 bytes read, the last 1144 bytes
  // become zero and the result is 5000 / 2048 = 2.
  std::memset(static_cast<uint8_t*>(out) + got, 0, want - got);
  return static_cast<int>(got / kPackSectorSize);
}

void PackStream::DropPackRequest() { state = PackState::kPackPop; }

// A raw request stays at the head while raw mode lasts, so the stream counts as busy until
// DropPackRequest is called and the pump runs again.
int PackStream::IsPackBusy() const { return (head != nullptr || state != PackState::kPackDispatch) ? 1 : 0; }

void PackStream::FlipHalf() {
  // Switches between 0 and 1, so fillHalf starts at byte 0 or byte 32768 of the buffer.
  halfToggle ^= 1;
  fillHalf = buffer + halfToggle * kPackHalfSize;
}

int PackStream::PumpPackStream() {
  for (;;) {
    switch (state) {
      case PackState::kPackDispatch:
        if (!head) return 0;
        state = DispatchRequest();
        break;
      case PackState::kPackPop:
        state = PopRequest();
        break;
      case PackState::kPackSeek:
        SeekToSector();
        state = PackState::kPackSeekDone;
        break;
      case PackState::kPackSeekDone:
        state = PackState::kPackPop;
        break;
      case PackState::kPackReadChunk:
        // ReadChunk sets the state itself, since its result tells whether to leave the pump. After
        // a read the state is kPackRefill and the next call goes on from there; after a failure
        // the loop pops the request.
        if (ReadChunk()) return 1;
        break;
      case PackState::kPackRefill:
        state = RefillFromChunk();
        break;
      case PackState::kPackCopy:
        state = CopyRecord();
        break;
      case PackState::kPackRawSeek:
        SeekToSector();
        state = PackState::kPackRaw;
        break;
      case PackState::kPackRaw:
        return 0;
    }
  }
}

// Only chooses the first state for the head request, which stays queued until PopRequest removes
// it.
PackState PackStream::DispatchRequest() {
  switch (head->kind) {
    case kPackLocate:
      currentSector = head->sector;
      locatedEntry_ = head->entry;
      positioned = file && head->sector >= 0 && int64_t{head->sector} * kPackSectorSize < fileSize;
      // A closed stream is passed over here; its reason is in OpenFailure.
      if (file && !positioned) ReportUnplacedEntry(head);
      // Buffered words belong to the old position; kept, they would be handed to the next read as
      // its record.
      dwordsBuffered = 0;
      FlipHalf();
      sectorsPerRead = kPackSectorsPerRead;
      // Only a locate at the end of the queue seeks by itself. ReadChunk and the raw request make
      // their own seek from currentSector.
      return head->next ? PackState::kPackPop : PackState::kPackSeek;
    case kPackRead:
      // -1 means the record's length word has not been read yet; CopyRecord tests for it.
      dwordsRemaining = -1;
      // Words left from the previous record are used first, so several small records can be served
      // by one file read.
      return dwordsBuffered <= 0 ? PackState::kPackReadChunk : PackState::kPackCopy;
    default:
      return PackState::kPackRawSeek;
  }
}

PackState PackStream::PopRequest() {
  PackRequest* done = head;
  // The queue may be empty here, when DropPackRequest was called with nothing queued.
  if (done) {
    head = done->next;
    delete done;
  }
  return PackState::kPackDispatch;
}

// A locate whose sector lies outside the file: the reads after it fail.
void PackStream::ReportUnplacedEntry(const PackRequest* locate) {
  const std::string entry = DescribePackEntry(locate->entry);
  if (locate->sector < 0) {
    ReportFault(entry + " has no place in the file: the sector table gives no sector inside it", -1);
  } else {
    ReportFault(entry + " starts at byte " + std::to_string(int64_t{locate->sector} * kPackSectorSize) +
                    ", past the end of the file (" + ByteCount(fileSize) + ")",
                -1);
  }
}

void PackStream::SeekToSector() {
  // positioned is only set with an open file, so it guards the null file as well.
  if (positioned) std::fseek(file, static_cast<long>(int64_t{currentSector} * kPackSectorSize), SEEK_SET);
}

// One chunk into fillHalf. Returns 1 when a file read was made; on a stream
// with no position, or a read that finds nothing more in the file, the head
// read fails instead and the pump goes on.
int PackStream::ReadChunk() {
  int64_t offset = int64_t{currentSector} * kPackSectorSize;
  size_t got = 0;
  errno = 0;
  // Seeks before each chunk, so it does not depend on where an earlier seek or raw read left the
  // file.
  if (positioned && offset < fileSize && std::fseek(file, static_cast<long>(offset), SEEK_SET) == 0) {
    got = std::fread(fillHalf, 1, static_cast<size_t>(sectorsPerRead) * kPackSectorSize, file);
  }
  if (got == 0) {
    // Without a position the reason was said when it was lost.
    if (positioned) {
      const std::string entry = DescribePackEntry(locatedEntry_);
      // A short last chunk still advances currentSector by 16, so offset may lie well past the
      // end; the line therefore names fileSize.
      if (offset >= fileSize) {
        ReportFault(entry + ": no record at byte " + std::to_string(fileSize) + ", the end of the file", -1);
      } else {
        const int error = errno;
        const std::string why = error != 0 ? std::strerror(error) : "the read gave nothing";
        ReportFault(entry + " could not be read at byte " + std::to_string(offset) + ": " + why, error);
      }
    }
    FailRead(head);
    state = PackState::kPackPop;
    return 0;
  }
  // Past the end of the file the half holds zeros, never an older chunk.
  std::memset(fillHalf + got, 0, static_cast<size_t>(sectorsPerRead) * kPackSectorSize - got);
  // Counts only bytes that came from the file, so the zero fill is not taken for data.
  lastChunkBytes = static_cast<int64_t>(got);
  state = PackState::kPackRefill;
  return 1;
}

PackState PackStream::RefillFromChunk() {
  // Rounds up so that a cut last word still counts: 5001 bytes give 1251 words, the last one
  // filled out with zeros.
  dwordsBuffered = static_cast<int32_t>((lastChunkBytes + 3) / 4);
  // Has to be worked out before currentSector moves on to the next chunk.
  readPointerOffset = int64_t{currentSector} * kPackSectorSize;
  currentSector += sectorsPerRead;
  readPointer = reinterpret_cast<int32_t*>(fillHalf);
  // readPointer keeps the half just filled while the next chunk goes into the other one.
  FlipHalf();
  sectorsPerRead = kPackSectorsPerRead;
  return PackState::kPackCopy;
}

// Reads the length word of a new record and prepares its destination.
// Returns false when the length cannot be that of a record of this file.
bool PackStream::StartRecord(PackRequest* request) {
  // At least one word is buffered here: DispatchRequest sends a read with none through ReadChunk
  // first.
  const int64_t at = readPointerOffset;
  uint32_t length = static_cast<uint32_t>(ReadLe32(reinterpret_cast<const uint8_t*>(readPointer)));
  ++readPointer;
  --dwordsBuffered;
  readPointerOffset += 4;
  const std::string entry = DescribePackEntry(locatedEntry_);
  // Happens when the file size is no multiple of 4. In a file of 10002 bytes, a length word at
  // byte 10000 would end at 10004.
  if (readPointerOffset > fileSize) {
    ReportFault(entry + ": the file ends inside the length of its record at byte " + std::to_string(at), -1);
    return false;
  }
  // The data must lie inside the file; only the padding of its last word may
  // run past the end. Checked before anything is allocated for it.
  if (length > static_cast<uint32_t>(INT32_MAX - 3) || int64_t{length} > fileSize - readPointerOffset) {
    ReportFault(entry + ": the record at byte " + std::to_string(at) + " claims " + ByteCount(length) +
                    ", past the end of the file (" + ByteCount(fileSize) + "): not read",
                -1);
    return false;
  }
  entryLength = static_cast<int32_t>(length);
  // Data is copied in whole words: 10 bytes take 3 words, so a caller's own destination needs room
  // for 12 bytes.
  dwordsRemaining = (entryLength + 3) / 4;
  allocatedDestination_ = false;
  // An empty record gets no buffer and completes with a null destination and length 0.
  if (!request->destination && entryLength > 0) {
    request->destination = new uint8_t[static_cast<size_t>(dwordsRemaining) * 4];
    allocatedDestination_ = true;
  }
  writePointer = static_cast<int32_t*>(request->destination);
  return true;
}

PackState PackStream::CopyRecord() {
  PackRequest* request = head;
  // Runs once per record. Afterwards dwordsRemaining is 0 or more, so coming back with a new chunk
  // continues the copy.
  if (dwordsRemaining < 0 && !StartRecord(request)) {
    FailRead(request);
    return PackState::kPackPop;
  }
  // The record goes on in the next chunk. Of 10000 words with 8191 buffered behind the length
  // word, 8191 are copied now and 1809 after the next read.
  if (dwordsRemaining > dwordsBuffered) {
    dwordsRemaining -= dwordsBuffered;
    // Nothing is buffered when the length word was the last word of the chunk.
    if (dwordsBuffered > 0) std::memcpy(writePointer, readPointer, static_cast<size_t>(dwordsBuffered) * 4);
    writePointer += dwordsBuffered;
    readPointer += dwordsBuffered;
    readPointerOffset += int64_t{dwordsBuffered} * 4;
    dwordsBuffered = 0;
    return PackState::kPackReadChunk;
  }
  // What remains stays buffered, and readPointer ends on the next record's length word, where the
  // following read begins.
  dwordsBuffered -= dwordsRemaining;
  if (dwordsRemaining > 0) std::memcpy(writePointer, readPointer, static_cast<size_t>(dwordsRemaining) * 4);
  writePointer += dwordsRemaining;
  readPointer += dwordsRemaining;
  readPointerOffset += int64_t{dwordsRemaining} * 4;
  dwordsRemaining = 0;
  CompleteRead(request);
  return PackState::kPackPop;
}

void PackStream::CompleteRead(PackRequest* request) {
  // The buffer now belongs to the receiver, so a later FailRead must not free it.
  allocatedDestination_ = false;
  if (request->lengthOut) *request->lengthOut = entryLength;
  // The request is still the head and the state has not moved on, so a callback must not pump the
  // stream; it may queue more requests.
  if (request->callback) request->callback(request->destination, entryLength, request->userValue);
}

// A read that cannot complete: no buffer, length -1, and no position until
// the next locate, so that no later read continues from a broken record.
void PackStream::FailRead(PackRequest* request) {
  // Frees only a buffer the pump allocated; a caller's own destination is passed back untouched.
  if (request && allocatedDestination_) {
    delete[] static_cast<uint8_t*>(request->destination);
    request->destination = nullptr;
    allocatedDestination_ = false;
  }
  positioned = false;
  // Sends the next read to ReadChunk, which fails without a position, instead of letting it copy
  // leftover words.
  dwordsBuffered = 0;
  dwordsRemaining = -1;
  if (!request) return;
  if (request->lengthOut) *request->lengthOut = -1;
  if (request->callback) request->callback(request->destination, -1, request->userValue);
}

void WaitPackIdle() {
  // In the loop below raw mode has to end the wait, because the pump does nothing there while the
  // stream stays busy.
  if (!gPackStream) return;
  while (gPackStream->IsPackBusy() && gPackStream->state != PackState::kPackRaw) gPackStream->PumpPackStream();
}

void SeekPackEntry(int entry, int extraSectors) {
  if (!gPackStream) return;
  gPackStream->QueueLocateRequest(entry, extraSectors);
  // With reads queued ahead, this one call may stop after a chunk; the locate then runs in its
  // turn on later pumps.
  gPackStream->PumpPackStream();
}

void QueuePackReads(int count, void** destinations, int32_t* lengthSlots, PackReadCallback* callbacks,
                    int32_t* userValues) {
  // Without a stream nothing is queued, no callback comes and the length slots keep their old
  // values.
  if (gPackStream) gPackStream->QueueReadRequests(count, destinations, lengthSlots, callbacks, userValues);
}

void* ReadPackEntry(int32_t* length) {
  gEntryReadData = nullptr;
  gEntryReadLength = -1;
  if (gPackStream) {
    // A null destination makes the pump allocate the buffer, which comes back through
    // OnPackEntryRead.
    void* destination = nullptr;
    PackReadCallback callback = OnPackEntryRead;
    gPackStream->QueueReadRequests(1, &destination, nullptr, &callback, nullptr);
    // Requests queued earlier are completed first, with their callbacks, before this read is
    // served.
    WaitPackIdle();
  }
  if (length) *length = gEntryReadLength;
  return gEntryReadData;
}
