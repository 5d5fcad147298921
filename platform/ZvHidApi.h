#pragma once
// ZvHidApi: ZvHidBackend over hidapi's hidraw back end (the /dev/hidraw* nodes; reading them
// needs read-write access, usually granted by a udev rule for the keyboard's vendor).
//
// Threads: hidapi keeps no state between calls beyond its init count; use one object per thread.
#include "platform/ZvHidDevice.h"

class ZvHidApi : public ZvHidBackend
{
public:
    int Init() override;
    void Exit() override;
    QList<ZvHidDeviceEntry> Enumerate() override;
    std::unique_ptr<ZvHidDevice> Open(const ZvHidDeviceEntry& entry) override;
};
