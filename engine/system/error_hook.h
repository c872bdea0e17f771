// The one place failures with a message are reported to. Each report is one
// line on standard error, the message (Shift-JIS texts converted to UTF-8)
// with its code. It keeps nothing: the operation that reported carries on as
// it would have anyway.
#pragma once

namespace plat {
class AtomicFile;
}

void ReportError(const char* message, int code);
// Says that the file of that game name was not saved, and why: `error` is the
// errno of the failed save.
void ReportUnsavedFile(const char* gameName, int error);
// Commits a save whose writes report their own failures: a commit that fails
// after every write went through (at the flush or the rename) loses the save
// all the same, and is said with ReportUnsavedFile. Commit's result.
bool CommitSave(plat::AtomicFile& file, const char* gameName);
