// The one place failures with a message are reported to. Each report is one
// line on standard error, the message (Shift-JIS texts converted to UTF-8)
// with its code. The operation that reported carries on as it would have
// anyway; all it keeps is the list of files that could not be read nor set
// aside, which no save of that run may replace.
#pragma once

#include <cstdio>
#include <string>

namespace plat {
class AtomicFile;
}

// The message goes out on one line whatever it holds: each control
// character in it (a line break too) is written as a visible escape.
void ReportError(const char* message, int code);
// What the platform's file services refused (plat::SetFileReportHook points
// here), said as ReportError says it, once a run: a file met the same way
// again (the key bindings read at start-up, after the Button screen and after
// the demo) is said the first time alone, and a different problem with it
// later is said too.
void ReportRefusedFile(const char* message, int code);

// Every save that does not happen is said alike, in one line: the file's path
// on disc, that it was not saved and why (`error`, the errno of the failed
// save), after the game's own text for that failure when there is one:
//   "error: Setting ファイル書き込みに失敗: setting.dat was not saved: No space left on device (28)"
// The file on disc is then as it was before the save.
void ReportUnsavedFile(const char* gameName, int error, const char* gameText = nullptr);
// Starts a save through an atomic file; a file that cannot be created is said
// with ReportUnsavedFile after `openText` (a temporary file that could not be
// made under its name is named as the reason, and so is what stands under the
// file's name when that is no regular file, which no save replaces:
//   "error: rank.dat was not saved: rank.dat is a folder, which a save does not replace (21)"
// ). Open's result.
bool OpenSave(plat::AtomicFile& file, const char* gameName, const char* openText = nullptr);
// Commits a save started with OpenSave. A save lost at a write (said after
// `writeText`) or at the flush or the rename is said with ReportUnsavedFile,
// once; a file never opened is not said again. Commit's result. A new file
// (AtomicFile::Target::kNewFile) whose name was taken meanwhile is not lost:
// nothing is said and the file stays open, for the caller to commit under
// another name or to abandon, and then to say so.
bool CommitSave(plat::AtomicFile& file, const char* gameName, const char* writeText = nullptr);
// A file that could not be removed, said as a lost save is:
//   "error: REPLAY/KV001.REP was not deleted: Permission denied (13)"
void ReportUndeletedFile(const char* gameName, int error);
// Files of a game pattern that could not be listed (`error`, as when a
// folder on the way is a link), said as a lost save is, once a run:
//   "error: REPLAY/*.REP was not listed: the folder REPLAY is a symbolic link, which a listing does not follow (40)"
void ReportUnlistedFiles(const char* gamePattern, int error);

// Every load that finds a file it cannot read whole is said alike, in one
// line: the game's own text for that failure when there is one, the file's
// path on disc and why it could not be read (`why`, in words):
//   "error: REPLAY/KV003.REP could not be read: Permission denied (13)"
// A file read again and again (a replay, at every listing) is said once a
// run for each reason.
void ReportUnreadFile(const char* gameName, const std::string& why, int code, const char* gameText = nullptr);
// The same for a file that a later save would replace (the settings, the key
// bindings, the ranking): before the game goes on without it, the file is
// set aside under "<name>.bad" (".bad2", ... ".bad999", none written over;
// bytes kept under any of them already, in a file of the player's own, are
// not kept twice, whatever names are free before it: see plat::SetFileAside),
// and the line ends with where it is kept:
//   "error: Yボタン読み込みに失敗: button.dat could not be read: it ends after 20 of the 32 bytes it
//    should hold: kept as button.dat.bad (0)"
// A file that cannot be moved stays as it is, and the line says why: for
// the rest of the run no save goes over it (OpenSave refuses it, as does
// RefuseSaveOverUnreadFile) and later loads of it say nothing more.
void SetUnreadFileAside(const char* gameName, const std::string& why, int code, const char* gameText = nullptr);
// Opens a file for a load: null when there is none, which is said by nobody
// (the load's defaults apply), or when one is there that cannot be opened,
// which is said and, unless `leaveInPlace`, set aside as above. A folder or
// FIFO of that name is taken as missing, as plat::OpenFileForRead says.
// Unless `leaveInPlace`, the path on disc found here (without regard to
// case) is kept for the rest of the run: the file's set-aside, its saves and
// every line about it go to that path, never to a file beside it whose name
// differs only in case.
std::FILE* OpenFileToLoad(const char* gameName, bool leaveInPlace = false);
// The path on disc a save of the game name writes: the one its load found,
// else the name exactly as given in its folders (plat::ResolveSavePath).
std::string SavePathOnDisc(const char* gameName);
// Why an open file did not read whole: the error of the read that failed,
// else where it ends, "it ends after 20 of the 32 bytes it should hold"
// (`wanted`, the bytes the read needed the file to hold).
std::string DescribeShortRead(std::FILE* file, long wanted);
// Whether the file could not be read nor set aside, and stays as it is.
bool IsKeptAsItIs(const char* gameName);
// True when the file is kept as it is: the save is refused and said in one
// line, after `gameText` when there is one.
bool RefuseSaveOverUnreadFile(const char* gameName, const char* gameText = nullptr);
