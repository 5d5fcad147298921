#pragma once
// What the capture tests share: a program folder of the test's own whose
// "config.ini" turns the virtual capture devices on or off, and the names of
// those devices and of the test sound server's capture source.
#include "core/ZvIniConfig.h"
#include "tests/support/TempFolder.h"

#include <QString>

namespace capturetest {

constexpr const char* kVirtualCamera = "ZV Virtual Camera";
constexpr const char* kVirtualCard = "ZV Virtual Capture Card";
// The monitor source of the test PulseAudio server's null sink, by its own name.
constexpr const char* kSinkMonitor = "Monitor of Null Output";

class ScopedCaptureSettings {
public:
    explicit ScopedCaptureSettings(bool virtualDevices = true)
    {
        SetExeDirectoryForTesting(m_folder.Path().toStdString());
        SetVirtualDevices(virtualDevices);
    }
    ~ScopedCaptureSettings() { SetExeDirectoryForTesting(std::string()); }
    ScopedCaptureSettings(const ScopedCaptureSettings&) = delete;
    ScopedCaptureSettings& operator=(const ScopedCaptureSettings&) = delete;

    void SetVirtualDevices(bool on)
    {
        WriteIniValue(m_folder.FilePath(QStringLiteral("config.ini")), QStringLiteral("config"),
                      QStringLiteral("virtual_capture_device"), on ? QStringLiteral("1") : QStringLiteral("0"));
    }

private:
    zvtest::TempFolder m_folder;
};

} // namespace capturetest
