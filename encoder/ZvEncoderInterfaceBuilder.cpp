/*
 * Serves the encoder registry: it reports which hardware encoders answer their probes, and makes
 * and deletes the encoder handles the registry works with.
 */
#include "encoder/ZvEncoderInterfaceBuilder.h"

#include "encoder/CZvEncoderInterface.h"
#include "encoder/HardwareProbes.h"

void ZvEncoderInterfaceBuilder::Register()
{
    // Built once, on the first call, and alive until the process exits, so the registered pointer
    // stays valid.
    static ZvEncoderInterfaceBuilder builder;
    ZvEncoderBuilder::Register(&builder);
}

ZvEncoderHardware ZvEncoderInterfaceBuilder::ProbeHardware()
{
    ZvEncoderHardware hardware;
    hardware.intelQsv = CZvEncoderInterface::HasIntelQsv();
    hardware.amdVce = CZvEncoderInterface::HasAmdVce();
    hardware.nvenc = hwprobe::ProbeNvenc() == 0;
    if (!hardware.nvenc)
        hwprobe::ProbeNvenc();  // a second try settles a driver that was still waking up; its answer is not used
    return hardware;
}

CZvEncoderInterface* ZvEncoderInterfaceBuilder::Create(ZvEncoderCreateParam& param)
{
    auto encoder = std::make_unique<CZvEncoderInterface>(param);
    // A handle that got no filter is deleted here and the caller sees null; otherwise ownership
    // passes out, with Destroy as the matching delete.
    return encoder->GetFilter() ? encoder.release() : nullptr;
}

bool ZvEncoderInterfaceBuilder::SetName(CZvEncoderInterface& encoder, const QString& prefix, int64_t index)
{
    return encoder.SetName(prefix, index);
}

void ZvEncoderInterfaceBuilder::Stop(CZvEncoderInterface& encoder)
{
    encoder.Stop();
}

void ZvEncoderInterfaceBuilder::Destroy(CZvEncoderInterface* encoder)
{
    delete encoder;
}
