// Game file names on a POSIX file system. The game names its files with back
// slashes and without regard to case (".\REPLAY\KV001.REP"); the resolver
// turns such a name into a path relative to the working directory, matching
// every component that exists whatever its case and keeping the given case for
// the components that do not exist yet.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdio>
#include <string>
#include <vector>

namespace plat {

// ".\REPLAY\KV001.REP" -> "replay/kv001.rep" when that is how it is on disc.
std::string ResolvePath(const char* gameName);
// Where a file of the game name is made: its folders found as ResolvePath
// finds them, its own name exactly as given, so that a save never goes to a
// case variant of its name that it did not read (".\REPLAY\KV001.REP" ->
// "replay/KV001.REP" beside a "replay/kv001.rep").
std::string ResolveSavePath(const char* gameName);

// The file names (no directory part) in the folder of the pattern that match
// its last component ("*" and "?", without regard to case), sorted without
// regard to case. Only regular files are listed, and no symbolic link: not
// one in the folder, nor any file when a folder on the way to it is one.
std::vector<std::string> ListFiles(const char* gamePattern);

// A name that comes from a data file, with every directory part and any
// "." or ".." removed: "..\..\tex\a.bmp" -> "a.bmp", "C:/x/.." -> "".
std::string StripDirectories(const char* name);

// Opens an existing file for binary reading; null when it cannot be opened.
// Only a regular file is opened, and nothing is opened before it is known to
// be one: a folder, a FIFO, a device or a socket of that name is refused
// without being opened (a FIFO would wait for a writer, a device may act on
// an open), said through the report hook and otherwise treated as a missing
// file.
std::FILE* OpenFileForRead(const char* gameName);
// The same for a path on disc, taken as it is.
std::FILE* OpenPathForRead(const std::string& path);
// Opens the regular file under the name in the folder (AT_FDCWD: the working
// directory, a path relative to it or absolute), `access` being O_RDONLY or
// O_RDWR. Nothing is opened before it is known to be a regular file, since
// opening a device may act on it and a FIFO would wait: the name is first
// opened as a path alone (which runs no driver's open and waits on nothing),
// that descriptor is looked at, and only a regular file is opened again
// through it, the same file whatever the name leads to by then. Without /proc
// to reopen it through, the name is opened again, without blocking, and must
// lead to the same file. A symbolic link is followed only when `followLink`;
// a file of another user is not opened when `ownOnly`. *info is what stands
// there (st_mode 0 when nothing does). The descriptor, or -1 when nothing is
// opened, with errno saying why (EPERM for what is no regular file, or
// another user's).
int OpenRegularFile(int folder, const std::string& name, int access, bool followLink, bool ownOnly, struct stat* info);
// The player's own regular file under the name, opened read-write for a
// lock on it (read-only or write-only where the file's mode allows no more,
// and set back to mode 0600 where it allows neither), or a new one
// (mode 0600) when nothing stands there. What is no
// regular file, or another user's, is looked at and not opened, as above.
int OpenOwnFileToLock(int folder, const std::string& name, struct stat* info);
// What a file of that mode is, for a line about one that is no regular file:
// "a folder", "a FIFO", "a device", "a socket", "a symbolic link".
const char* DescribeFileType(mode_t mode);
// Files are written through platform/files_atomic.h, never in place.
// Removes the file (a link itself, not what it points to); false, with errno
// saying why, when it cannot, as when a folder on the way is a link.
bool RemoveFile(const char* gameName);
// Whether anything stands under the game name, of whatever kind: a regular
// file, a folder, a FIFO, a symbolic link (not followed, so one that leads
// nowhere counts too). Reached as a save would reach it: false when a folder
// on the way is missing or is a link.
bool FileExists(const char* gameName);
// Whether the game name's file is itself a symbolic link.
bool IsSymbolicLink(const char* gameName);
// The names SetFileAside tries for one file.
constexpr int kMostFilesAside = 999;
// Keeps whatever stands at the path on disc (taken as it is) under one of
// "<name><suffix>", "<name><suffix>2", ... "<name><suffix>999" in the same
// folder. When any of them, whatever names are free before it, holds the same
// bytes already, in a regular file of the player's own, the file itself is
// removed: another user's file (a link to the same bytes too) does not count,
// and nothing but a regular file is opened to be compared. Else it is moved to
// the first free name: a move never replaces anything, not even a file made
// under that name meanwhile. The path on disc where its bytes are kept; empty
// when nothing was moved, with errno ENOENT when there was nothing to move,
// EEXIST when every name is taken, else why it could not be moved. A file
// that cannot be read is not compared, and takes a free name.
std::string SetFileAside(const std::string& path, const char* suffix);

// Whatever the game changes on disc is reached through folders that are not
// symbolic links: every folder from the working directory (or the root, for
// a path that starts there) down to the file is opened in turn without
// following a link, so a folder swapped for a link half-way through a save
// cannot lead it elsewhere.
//
// Opens the folder at a path on disc ("" or "." for the working directory)
// for the ...at calls; -1 with errno saying why when it cannot, ELOOP when a
// folder on the way is a symbolic link.
int OpenFolder(const std::string& folder);
// The same for the folder that holds the file at a path on disc, with the
// file's own name in *leaf.
int OpenFolderOf(const std::string& path, std::string* leaf);
// The first folder on the way to the game name's file that is a symbolic
// link, as a path on disc; empty when none is.
std::string FindLinkedFolder(const char* gameName);

// Where the file services say what they refused: one message at a time, with
// a code. The game points it at its error hook; until then (null) nothing is
// said.
using FileReportHook = void (*)(const char* message, int code);
void SetFileReportHook(FileReportHook hook);

}  // namespace plat
