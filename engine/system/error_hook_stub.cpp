// Stand-in for the error hook until its own module lands.
#include "engine/system/error_hook.h"

void ReportError(const char*, int) {}
