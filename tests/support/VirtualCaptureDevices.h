#pragma once
// A program folder of the test's own whose "config.ini" turns the virtual capture devices on
// ("ZV Virtual Camera", "ZV Virtual Capture Card"), with the device catalogue rebuilt, for the
// object's lifetime. Afterwards the program folder is reset and the catalogue rebuilt again.
//
//   zvtest::VirtualCaptureDevices devices;
//   ... open "ZV Virtual Capture Card" ...
//
// Main thread only.
#include "tests/support/TempFolder.h"

namespace zvtest {

class VirtualCaptureDevices
{
public:
    VirtualCaptureDevices();
    ~VirtualCaptureDevices();
    VirtualCaptureDevices(const VirtualCaptureDevices&) = delete;
    VirtualCaptureDevices& operator=(const VirtualCaptureDevices&) = delete;

    // The program folder (config.ini lives there).
    QString Folder() const { return m_folder.Path(); }

private:
    TempFolder m_folder;
};

} // namespace zvtest
