/*
 * Replaces the global operator new and delete so that C++ allocations can be counted. Each
 * operator new here passes its own return address to Count, then takes the memory from malloc or
 * aligned_alloc. Count raises the total and, when the caller lies inside the executable, the
 * program's own count; with tracing on it also writes that caller's stack. Nothing here lowers the
 * counters, so a measure is the difference between two readings.
 */
#include "bench/heap_count.h"

#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

std::atomic<uint64_t> gAllocations{0};
std::atomic<uint64_t> gOwnAllocations{0};
std::atomic<bool> gTracing{false};

// The program's own code lies between these two, as the linker marks them.
extern "C" const char __executable_start[];
extern "C" const char etext[];

// Whether the code asking is this program's own (not a library's, such as
// the renderer compiling a shader).
bool CalledFromProgram(const void* caller) {
  // Library templates compiled into the executable, such as a vector growing, count as the
  // program's own too.
  const char* at = static_cast<const char*>(caller);
  return at >= __executable_start && at < etext;
}

// The call stack of an allocation, written straight to standard error
// (backtrace_symbols_fd does not allocate).
void WriteTrace(std::size_t size) {
  void* frames[24];
  const int count = backtrace(frames, 24);
  if (count <= 2) return;
  char line[64];
  // At most 14 + 20 + 8 = 42 characters, so the text fits the buffer and the length is never that
  // of a cut-off line.
  const int length = std::snprintf(line, sizeof line, "allocation of %zu bytes:\n", size);
  if (write(STDERR_FILENO, line, static_cast<std::size_t>(length)) < 0) return;
  // The two innermost frames, part of the counting itself, are left out: a stack of 5 prints 3.
  backtrace_symbols_fd(frames + 2, count - 2, STDERR_FILENO);
}

void Count(const void* caller, std::size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (!CalledFromProgram(caller)) return;
  gOwnAllocations.fetch_add(1, std::memory_order_relaxed);
  if (gTracing.load(std::memory_order_relaxed)) {
    gTracing.store(false);  // the trace itself may allocate on its first use
    WriteTrace(size);
    gTracing.store(true);
  }
}

void* Allocate(std::size_t size) {
  // malloc(0) may return null, which would be taken for a failure, so an empty request asks for
  // one byte.
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
  const std::size_t a = static_cast<std::size_t>(align);
  // The size is rounded up to a multiple of the alignment for aligned_alloc: 100 bytes at 64
  // become (100 + 63) / 64 * 64 = 128, and 0 becomes 64.
  const std::size_t rounded = (size == 0 ? a : (size + a - 1) / a * a);
  void* p = std::aligned_alloc(a, rounded);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

}  // namespace

namespace bench {
uint64_t HeapAllocations() { return gAllocations.load(std::memory_order_relaxed); }
uint64_t OwnHeapAllocations() { return gOwnAllocations.load(std::memory_order_relaxed); }
void TraceOwnAllocations(bool on) { gTracing.store(on); }
}  // namespace bench

void* operator new(std::size_t size) {
  // The return address has to be taken in each operator itself. Taken in a shared helper, or after
  // forwarding from new[] to new, it would point into this program and make library allocations
  // look like its own.
  Count(__builtin_return_address(0), size);
  return Allocate(size);
}
void* operator new[](std::size_t size) {
  Count(__builtin_return_address(0), size);
  return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  Count(__builtin_return_address(0), size);
  // An exception leaving a noexcept function would end the program, so failure becomes the null
  // that nothrow callers test for.
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  Count(__builtin_return_address(0), size);
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new(std::size_t size, std::align_val_t align) {
  Count(__builtin_return_address(0), size);
  return AllocateAligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align) {
  Count(__builtin_return_address(0), size);
  return AllocateAligned(size, align);
}

// free suits memory from both malloc and aligned_alloc, so the forms below can ignore size and
// alignment.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
