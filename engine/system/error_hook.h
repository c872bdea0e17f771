// The one place failures with a message are reported to. It keeps nothing:
// the operation that reported carries on as it would have anyway.
#pragma once

void ReportError(const char* message, int code);
