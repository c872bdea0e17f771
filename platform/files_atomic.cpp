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

}  // namespace

// The temporary file's descriptor behind the stream.
struct AtomicFile::Sink {
  int fd = -1;
  int error = 0;  // why the first failed write failed; 0 while none has

  // The bytes written; fewer than asked (0 for none) on a failure, never a
  // negative count, which the stream would take for a huge one.
  static ssize_t Write(void* cookie, const char* data, size_t size) {
    Sink* sink = static_cast<Sink*>(cookie);
    if (gWriteHook != nullptr && !gWriteHook(++gWriteNumber, size)) {
      sink->Fail(ENOSPC);
      errno = ENOSPC;
      return 0;
    }
    size_t done = 0;
    while (done < size) {
      const ssize_t n = write(sink->fd, data + done, size - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        sink->Fail(n < 0 ? errno : ENOSPC);
        break;
      }
      done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
  }
  void Fail(int why) {
    if (error == 0) error = why != 0 ? why : EIO;
  }
  static int Close(void*) { return 0; }  // the descriptor is closed by its owner
};

AtomicFile::~AtomicFile() { Abandon(); }

bool AtomicFile::Open(const char* gameName) {
  Abandon();
  // Every step below works in the folder opened here, so the file goes where
  // the folders stood when it was opened, none of them a link.
  folder_ = OpenFolderOf(ResolvePath(gameName), &target_);
  if (folder_ < 0) return false;
  temporary_ = TemporaryPathFor(target_);
  // A temporary file left by a save cut short is removed and made anew:
  // whatever stands under its name (a link, a FIFO) is never written through.
  unlinkat(folder_, temporary_.c_str(), 0);
  const int fd = openat(folder_, temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) {
    Abandon();
    return false;
  }
  // The new file keeps the permissions of the one it replaces, but always
  // with the owner's read and write: a file that could not be read back
  // would keep nothing.
  struct stat old;
  if (fstatat(folder_, target_.c_str(), &old, 0) == 0 && S_ISREG(old.st_mode)) {
    fchmod(fd, (old.st_mode & 07777) | S_IRUSR | S_IWUSR);
  }
  sink_ = new Sink{fd, 0};
  stream_ = fopencookie(sink_, "wb", cookie_io_functions_t{nullptr, &Sink::Write, nullptr, &Sink::Close});
  if (stream_ == nullptr) {
    Abandon();
    return false;
  }
  std::setvbuf(stream_, nullptr, _IONBF, 0);
  return true;
}

bool AtomicFile::Commit() {
  if (stream_ == nullptr) {
    errno = EBADF;
    return false;
  }
  if (std::fflush(stream_) != 0 || std::ferror(stream_) != 0) sink_->Fail(errno);
  std::fclose(stream_);
  stream_ = nullptr;
  if (sink_->error == 0 && fsync(sink_->fd) != 0) sink_->Fail(errno);
  if (close(sink_->fd) != 0) sink_->Fail(errno);
  sink_->fd = -1;
  if (sink_->error == 0 && renameat(folder_, temporary_.c_str(), folder_, target_.c_str()) != 0) sink_->Fail(errno);
  if (sink_->error != 0) {
    errno = sink_->error;
    Abandon();
    return false;
  }
  delete sink_;
  sink_ = nullptr;
  fsync(folder_);  // the rename itself survives a crash
  CloseFolder();
  return true;
}

void AtomicFile::Abandon() {
  const int error = errno;  // why the save failed, for the caller
  if (stream_ != nullptr) std::fclose(stream_);
  stream_ = nullptr;
  if (sink_ != nullptr) {
    if (sink_->fd >= 0) close(sink_->fd);
    delete sink_;
    sink_ = nullptr;
    unlinkat(folder_, temporary_.c_str(), 0);
  }
  CloseFolder();
  errno = error;
}

void AtomicFile::CloseFolder() {
  if (folder_ >= 0) close(folder_);
  folder_ = -1;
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
