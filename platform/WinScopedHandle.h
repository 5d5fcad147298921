#pragma once
// WinScopedHandle: sole owner of one waitable/closable object (an event, a device), in the
// manner of a Win32 handle owner. A handle is valid when it is not null; closing deletes it.
// Thread safety: none; the owning object serialises access.
#include <memory>

// Base of the objects a WinScopedHandle can own.
class WinHandleObject {
public:
    virtual ~WinHandleObject() = default;
};

class WinScopedHandle {
public:
    WinScopedHandle() = default;
    explicit WinScopedHandle(WinHandleObject* handle) { Set(handle); }
    ~WinScopedHandle() { Close(); }
    WinScopedHandle(const WinScopedHandle&) = delete;
    WinScopedHandle& operator=(const WinScopedHandle&) = delete;

    // Closes the held object when valid and different, then holds `handle` when valid.
    void Set(WinHandleObject* handle)
    {
        if (handle == m_handle.get())
            return;
        m_handle.reset(handle);
    }
    void Close() { m_handle.reset(); }
    bool IsValid() const { return m_handle != nullptr; }
    WinHandleObject* Get() const { return m_handle.get(); }

private:
    std::unique_ptr<WinHandleObject> m_handle;
};
