// The one place failures with a message are reported to. Each report is one
// line on standard error, the message (Shift-JIS texts converted to UTF-8)
// with its code. It keeps nothing: the operation that reported carries on as
// it would have anyway.
#pragma once

void ReportError(const char* message, int code);
