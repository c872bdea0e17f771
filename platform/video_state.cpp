// Applying the device state to GL through a cache of what GL holds.
#include "platform/video_internal.h"

namespace plat {

void GlCache::Invalidate() {}

}  // namespace plat
