#pragma once
// CZvEncoderInterface: the handle through which the encoder registry owns one live encoder.
// Its constructor is the factory: it creates the encoder filter for the create record's type;
// every other operation forwards to that filter, with a fixed answer when there is none.
//
//   type 0, 2 and any unknown type  ZvX264EncoderFilter (software)
//   type 1                           ZvIntelQsvEncoderFilter (Intel Quick Sync)
//   type 3                           ZvNvencEncoderFilter (NVIDIA NVENC)
//   type 4                           ZvIAMDVCEEncoderFilter (AMD VCE plug-in)
// Only the filter object is made: on a machine without the hardware a type's filter exists but
// its Start returns -1. The handle stays empty only when memory runs out.
//
// Packets leave the filter as frames (CFrameHolder) to every output added with AddOutput:
//  - video (media type 1): H.264 Annex B; every key packet carries the sequence and picture
//    parameter sets, so an output may join at any key packet; width and height are the encode
//    size; the time stamp is the picture's (ms); the key flag is set on IDR pictures.
//  - audio (media type 2): one AAC-LC access unit with its ADTS header; channels 2; the
//    encoder's sample rate; the time stamp (ms) advances by 1024 samples per unit.
//  - order: each video packet is followed by every AAC packet whose time stamp is not later than
//    its own; audio waits while no video comes.
//
// Thread safety: construction, Start, Stop, AddOutput, RemoveOutput, SetDrain, IsDrained and
// SetName run on the GUI thread; InputData on the upstream filter's thread. RemoveOutput returns
// only after a packet being delivered to that output has been handed over, so the output may be
// stopped and deleted right after it.
#include "core/ZvEncoderSetting.h"
#include "framework/CFrameHolder.h"

#include <QString>

#include <cstdint>
#include <memory>

class ZvEncoderFilter;
class ZvFilter;

class CZvEncoderInterface {
public:
    // Writes param.type into param.video.EncoderType and creates the filter of that type.
    explicit CZvEncoderInterface(ZvEncoderCreateParam& param);
    ~CZvEncoderInterface();
    CZvEncoderInterface(const CZvEncoderInterface&) = delete;
    CZvEncoderInterface& operator=(const CZvEncoderInterface&) = delete;

    // The filter, null when none could be created (the registry treats that as a failure).
    ZvEncoderFilter* GetFilter() const { return m_pFilter.get(); }

    void AddOutput(ZvFilter* output);
    void RemoveOutput(ZvFilter* output);
    int32_t InputData(ZvFrameHolder& frame);  // -1 without filter
    bool IsDrained();                         // true without filter
    void SetDrain(bool drain);
    bool IsRunning();                         // false without filter
    // 0 when the codecs opened and the filter runs; -1 otherwise (and without filter).
    int32_t Start();
    void Stop();
    bool SetName(const QString& prefix, int64_t index);  // false without filter

    // An Intel adapter with a working Quick Sync runtime / the AMD VCE plug-in with its hardware.
    static bool HasIntelQsv();
    static bool HasAmdVce();

protected:
    // A handle without filter (what memory exhaustion leaves).
    CZvEncoderInterface();

private:
    std::unique_ptr<ZvEncoderFilter> m_pFilter;
};
