#pragma once
// The processor's identification as the CPUID instruction reports it: the vendor text of leaf 0
// and the display family and model of leaf 1 (base family plus extended family; extended model
// × 16 + model).
//
// Thread safety: a pure function of the processor.
#include <string>

namespace platform {

struct CpuIdentity {
    std::string vendor;  // "GenuineIntel", "AuthenticAMD", ...; empty when unknown
    unsigned family = 0;
    unsigned model = 0;
};

CpuIdentity ReadCpuIdentity();

} // namespace platform
