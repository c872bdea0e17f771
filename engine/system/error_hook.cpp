#include "engine/system/error_hook.h"

void ReportError(const char* message, int code) {
  (void)message;
  (void)code;
}
