/*
 * Hands free heap memory back through malloc_trim, keeping no spare padding.
 */
#include "platform/working_set.h"

#include <malloc.h>

namespace plat {

void TrimWorkingSet() { malloc_trim(0); }

}  // namespace plat
