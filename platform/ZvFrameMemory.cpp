#include "platform/ZvFrameMemory.h"

#include <malloc.h>
#include <sys/prctl.h>

namespace platform {

void KeepFrameMemory()
{
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_ARENA_MAX, 2);
    // The encoder asks for huge pages on its frame buffers; backed by 2 MiB pages, each buffer's
    // last page is resident in full whether the encoder touches it or not.
    prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0);
}

} // namespace platform
