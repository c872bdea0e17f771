// The single place failures with a message are reported to.
#pragma once

void ReportError(const char* message, int code);
