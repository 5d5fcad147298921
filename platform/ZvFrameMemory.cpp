#include "platform/ZvFrameMemory.h"

#include <malloc.h>

namespace platform {

void KeepFrameMemory()
{
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_ARENA_MAX, 2);
}

} // namespace platform
