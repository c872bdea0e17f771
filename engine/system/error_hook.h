// The one place failures with a message are reported to. Each report is one
// line on standard error, the message (Shift-JIS texts converted to UTF-8)
// with its code. It keeps nothing: the operation that reported carries on as
// it would have anyway.
#pragma once

namespace plat {
class AtomicFile;
}

// The message goes out on one line whatever it holds: each control
// character in it (a line break too) is written as a visible escape.
void ReportError(const char* message, int code);

// Every save that does not happen is said alike, in one line: the file's path
// on disc, that it was not saved and why (`error`, the errno of the failed
// save), after the game's own text for that failure when there is one:
//   "error: Setting ファイル書き込みに失敗: setting.dat was not saved: No space left on device (28)"
// The file on disc is then as it was before the save.
void ReportUnsavedFile(const char* gameName, int error, const char* gameText = nullptr);
// Starts a save through an atomic file; a file that cannot be created is said
// with ReportUnsavedFile after `openText`. Open's result.
bool OpenSave(plat::AtomicFile& file, const char* gameName, const char* openText = nullptr);
// Commits a save started with OpenSave. A save lost at a write (said after
// `writeText`) or at the flush or the rename is said with ReportUnsavedFile,
// once; a file never opened is not said again. Commit's result.
bool CommitSave(plat::AtomicFile& file, const char* gameName, const char* writeText = nullptr);
