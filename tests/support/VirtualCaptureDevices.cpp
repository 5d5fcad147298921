/*
 * Redirects the program folder to a temporary one for the object's lifetime and rebuilds the
 * device catalogue at both ends.
 */
#include "tests/support/VirtualCaptureDevices.h"

#include "core/ZvIniConfig.h"
#include "input/ZvDShowDeviceDiscovery.h"

namespace zvtest {

VirtualCaptureDevices::VirtualCaptureDevices()
{
    SetExeDirectoryForTesting(m_folder.Path().toStdString());
    WriteIniValue(m_folder.FilePath(QStringLiteral("config.ini")), QStringLiteral("config"),
                  QStringLiteral("virtual_capture_device"), QStringLiteral("1"));
    // Comes after the folder and the setting are in place, so that the rebuild can pick them up;
    // the destructor likewise resets the folder first.
    ZvDShowDeviceDiscovery::Instance()->RefreshDeviceLists();
}

VirtualCaptureDevices::~VirtualCaptureDevices()
{
    SetExeDirectoryForTesting(std::string());
    ZvDShowDeviceDiscovery::Instance()->RefreshDeviceLists();
}

} // namespace zvtest
