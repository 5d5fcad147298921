#pragma once
// ZvEncoderInterfaceBuilder: the encoder library's builder for the encoder registry -- it probes
// the machine for Intel Quick Sync, AMD VCE and NVIDIA NVENC and makes, names, stops and deletes
// CZvEncoderInterface handles. Register() makes the one instance the registry's builder; the
// console calls it before it makes the registry.
//
// Threads: as ZvEncoderBuilder (GUI thread; Register from any thread).
#include "config/ZvEncoderBuilder.h"

class ZvEncoderInterfaceBuilder : public ZvEncoderBuilder {
public:
    // Registers the process-wide instance; calling it again changes nothing.
    static void Register();

    ZvEncoderHardware ProbeHardware() override;
    bool SetName(CZvEncoderInterface& encoder, const QString& prefix, int64_t index) override;
    void Stop(CZvEncoderInterface& encoder) override;

protected:
    CZvEncoderInterface* Create(ZvEncoderCreateParam& param) override;
    void Destroy(CZvEncoderInterface* encoder) override;
};
