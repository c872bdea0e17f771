#include "platform/files_atomic.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files.h"

namespace plat {

namespace {

AtomicWriteHook gWriteHook = nullptr;
int gWriteNumber = 0;

// Flushes the folder's entries, so that the rename itself survives a crash.
void SyncFolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

// The temporary file's descriptor behind the stream.
struct AtomicFile::Sink {
  int fd = -1;
  bool failed = false;

  // The bytes written; fewer than asked (0 for none) on a failure, never a
  // negative count, which the stream would take for a huge one.
  static ssize_t Write(void* cookie, const char* data, size_t size) {
    Sink* sink = static_cast<Sink*>(cookie);
    if (gWriteHook != nullptr && !gWriteHook(++gWriteNumber, size)) {
      sink->failed = true;
      errno = ENOSPC;
      return 0;
    }
    size_t done = 0;
    while (done < size) {
      const ssize_t n = write(sink->fd, data + done, size - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        sink->failed = true;
        break;
      }
      done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
  }
  static int Close(void*) { return 0; }  // the descriptor is closed by its owner
};

AtomicFile::~AtomicFile() { Abandon(); }

bool AtomicFile::Open(const char* gameName) {
  Abandon();
  target_ = ResolvePath(gameName);
  temporary_ = TemporaryPathFor(target_);
  const int fd = open(temporary_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  // The new file keeps the permissions of the one it replaces.
  struct stat old;
  if (stat(target_.c_str(), &old) == 0 && S_ISREG(old.st_mode)) fchmod(fd, old.st_mode & 07777);
  sink_ = new Sink{fd, false};
  stream_ = fopencookie(sink_, "wb", cookie_io_functions_t{nullptr, &Sink::Write, nullptr, &Sink::Close});
  if (stream_ == nullptr) {
    Abandon();
    return false;
  }
  std::setvbuf(stream_, nullptr, _IONBF, 0);
  return true;
}

bool AtomicFile::Commit() {
  if (stream_ == nullptr) return false;
  bool ok = std::fflush(stream_) == 0 && std::ferror(stream_) == 0 && !sink_->failed;
  std::fclose(stream_);
  stream_ = nullptr;
  ok = ok && fsync(sink_->fd) == 0;
  ok = close(sink_->fd) == 0 && ok;
  sink_->fd = -1;
  ok = ok && std::rename(temporary_.c_str(), target_.c_str()) == 0;
  if (!ok) {
    Abandon();
    return false;
  }
  delete sink_;
  sink_ = nullptr;
  SyncFolderOf(target_);
  return true;
}

void AtomicFile::Abandon() {
  if (stream_ != nullptr) std::fclose(stream_);
  stream_ = nullptr;
  if (sink_ != nullptr) {
    if (sink_->fd >= 0) close(sink_->fd);
    delete sink_;
    sink_ = nullptr;
    unlink(temporary_.c_str());
  }
}

bool WriteFileAtomically(const char* gameName, const void* data, size_t size) {
  AtomicFile file;
  if (!file.Open(gameName)) return false;
  if (size > 0 && std::fwrite(data, size, 1, file.Stream()) != 1) return false;
  return file.Commit();
}

std::string TemporaryPathFor(const std::string& path) { return path + ".tmp"; }

void SetAtomicWriteHook(AtomicWriteHook hook) {
  gWriteHook = hook;
  gWriteNumber = 0;
}

}  // namespace plat
