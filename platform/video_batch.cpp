// Drawing: vertex conversion and the collection of draws from memory.
#include "platform/video_internal.h"

namespace plat {

void DeviceImpl::Flush() {}

bool DeviceImpl::Draw(PrimitiveType, uint32_t, const uint8_t*, uint32_t, const uint16_t*, uint32_t, uint32_t,
                      bool) {
  return false;
}

}  // namespace plat
