#pragma once
// VaDrmDisplay: a VA-API display on a DRM render node (/dev/dri/renderD128 for the first adapter,
// renderD129 for the second, ...), opened and initialised by Open and released with the object.
// The Media SDK runtime on this platform needs one to reach the graphics adapter.
//
// Thread safety: none; owned by one session.
namespace platform {

class VaDrmDisplay {
public:
    VaDrmDisplay() = default;
    ~VaDrmDisplay();
    VaDrmDisplay(const VaDrmDisplay&) = delete;
    VaDrmDisplay& operator=(const VaDrmDisplay&) = delete;

    // Opens the render node of adapter `adapter` (0 = first) and initialises VA-API on it.
    bool Open(int adapter);
    void Close();
    // The VADisplay, null while closed.
    void* Handle() const { return m_display; }

private:
    int m_fd = -1;
    void* m_display = nullptr;
};

} // namespace platform
