// The locks against a second copy of the game.
//
// Two advisory locks (flock) keep a second copy of the game from running,
// each on a file named after the window class and held for the life of the
// process:
// - the session's, in the user's runtime directory (XDG_RUNTIME_DIR), or
//   else in /tmp with the user id in its name: a second copy on the same
//   desktop meets it;
// - the data folder's, in the working directory, where every save goes: a
//   copy started on the same folder from another session, or from another
//   machine over a shared home, meets it (over NFS flock is taken as a lock
//   of the file, which is why it is a file opened for writing and not the
//   folder).
// Only a regular file that this user owns serves as a lock, so that another
// user who made a file of that name cannot stop the game; such a file in the
// shared /tmp cannot switch the check off either, as the data folder's lock
// still holds. A lock that cannot be had at all (another user's file, a
// read-only folder) is left out; `problem` then says why.
#pragma once

#include <string>

namespace plat {

enum InstanceLockResult {
  kLockTaken,          // this process holds the lock
  kLockHeldElsewhere,  // another process holds it: the game is running already
  kLockUnusable,       // no lock of the user's own can be had there
};

// The session's lock, and the path of its file.
InstanceLockResult AcquireInstanceLock(const char* className, std::string* problem);
std::string InstanceLockPath(const char* className);
// The data folder's lock, and the name of its file in the working directory,
// which is opened from there without following a link.
InstanceLockResult AcquireDataFolderLock(const char* className, std::string* problem);
std::string DataFolderLockName(const char* className);

}  // namespace plat
