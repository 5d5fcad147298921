#pragma once
// ZvEncoderBuilder: what the encoder registry (ZvMainConfiguration) needs of the encoder
// library -- which hardware encoders the machine offers, and the encoders themselves. The
// configuration only keeps them by name and counts their holders; it never includes an encoder.
// The encoder library implements this builder and registers it before the registry is made
// (the console's main window does, as does every test and benchmark program).
//
// Threads: Register and Registered may run on any thread; the rest runs on the GUI thread, like
// the registry.
#include "core/ZvEncoderSetting.h"

#include <QString>

#include <cstdint>
#include <memory>

class CZvEncoderInterface;
class ZvEncoderBuilder;

// The hardware encoders found at start-up.
struct ZvEncoderHardware {
    bool intelQsv = false;
    bool amdVce = false;
    bool nvenc = false;
};

// Hands an encoder back to the builder that made it.
struct ZvEncoderDeleter {
    ZvEncoderBuilder* builder = nullptr;
    void operator()(CZvEncoderInterface* encoder) const;
};
using ZvEncoderHandle = std::unique_ptr<CZvEncoderInterface, ZvEncoderDeleter>;

class ZvEncoderBuilder {
public:
    virtual ~ZvEncoderBuilder() = default;

    // The process-wide builder (the registered one stays until the process ends).
    static void Register(ZvEncoderBuilder* builder);
    static ZvEncoderBuilder* Registered();

    // Asks the machine which hardware encoders it offers.
    virtual ZvEncoderHardware ProbeHardware() = 0;
    // A new, stopped encoder of param.type; null when its filter could not be made.
    ZvEncoderHandle Build(ZvEncoderCreateParam& param);
    // Names the encoder's filter; false without filter.
    virtual bool SetName(CZvEncoderInterface& encoder, const QString& prefix, int64_t index) = 0;
    virtual void Stop(CZvEncoderInterface& encoder) = 0;

protected:
    // The encoder, or null when its filter could not be made (nothing is left over then).
    virtual CZvEncoderInterface* Create(ZvEncoderCreateParam& param) = 0;
    virtual void Destroy(CZvEncoderInterface* encoder) = 0;

    friend struct ZvEncoderDeleter;
};
