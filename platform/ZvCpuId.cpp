/*
 * Asks CPUID for leaf 0 and then leaf 1, returning what was filled in so far when a leaf is
 * unavailable.
 */
#include "platform/ZvCpuId.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include <cstring>

namespace platform {

CpuIdentity ReadCpuIdentity()
{
    CpuIdentity id;
#if defined(__x86_64__) || defined(__i386__)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(0, &eax, &ebx, &ecx, &edx))
        return id;
    char vendor[13] = {};
    // The text lies in EBX, EDX, ECX, in that order; the thirteenth byte stays zero and ends it.
    memcpy(vendor, &ebx, 4);
    memcpy(vendor + 4, &edx, 4);
    memcpy(vendor + 8, &ecx, 4);
    id.vendor = vendor;
    if (eax < 1 || !__get_cpuid(1, &eax, &ebx, &ecx, &edx))
        return id;
    const unsigned baseFamily = (eax >> 8) & 0xF;
    const unsigned extFamily = (eax >> 20) & 0xFF;
    const unsigned baseModel = (eax >> 4) & 0xF;
    const unsigned extModel = (eax >> 16) & 0xF;
    // EAX 0x000906EA gives family 6 + 0 = 6 and model 9 * 16 + 14 = 158.
    id.family = baseFamily + extFamily;
    id.model = extModel * 16 + baseModel;
#endif
    return id;
}

} // namespace platform
