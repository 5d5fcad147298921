/*
 * Opens a DRM render node and initialises VA-API on it; Close ends the display before closing the
 * descriptor, because the display works through that descriptor.
 */
#include "platform/VaDrmDisplay.h"

#include <va/va.h>
#include <va/va_drm.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>

namespace platform {

VaDrmDisplay::~VaDrmDisplay()
{
    Close();
}

bool VaDrmDisplay::Open(int adapter)
{
    Close();
    // Render nodes are numbered from 128, so adapter 1 gives /dev/dri/renderD129.
    const std::string node = "/dev/dri/renderD" + std::to_string(128 + adapter);
    m_fd = ::open(node.c_str(), O_RDWR | O_CLOEXEC);
    if (m_fd < 0)
        return false;
    VADisplay display = vaGetDisplayDRM(m_fd);
    int major = 0, minor = 0;
    if (!display || vaInitialize(display, &major, &minor) != VA_STATUS_SUCCESS) {
        ::close(m_fd);
        m_fd = -1;
        return false;
    }
    // Stored only after initialisation succeeded, so Close terminates no half-opened display.
    m_display = display;
    return true;
}

void VaDrmDisplay::Close()
{
    if (m_display)
        vaTerminate(static_cast<VADisplay>(m_display));
    m_display = nullptr;
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

} // namespace platform
