#pragma once
// The object base of the streaming layer: reference counting with optional aggregation (an outer
// object that owns the public IUnknown), and a binary-wide count of live objects that a module's
// DllCanUnloadNow reads.
//
// Every object answers QueryInterface/AddRef/Release through its owner (the outer object when
// aggregated, else itself): DECLARE_IUNKNOWN forwards them. Its own answers live in the
// NonDelegating* methods; a class extends NonDelegatingQueryInterface for its interfaces and ends
// with the base class's.
//
// Threads: reference counts are atomic; any thread may add and release references.
#include "platform/com/ZvCom.h"

#include <atomic>
#include <mutex>

struct INonDelegatingUnknown {
    virtual HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) = 0;
    virtual ULONG NonDelegatingAddRef() = 0;
    virtual ULONG NonDelegatingRelease() = 0;
};

// Counts live objects of this binary.
class CBaseObject {
public:
    CBaseObject() { ++s_objects; }
    virtual ~CBaseObject() { --s_objects; }
    CBaseObject(const CBaseObject&) = delete;
    CBaseObject& operator=(const CBaseObject&) = delete;
    static long ObjectsActive() { return s_objects.load(); }

private:
    static std::atomic<long> s_objects;
};

class CUnknown : public INonDelegatingUnknown, public CBaseObject {
public:
    // `outer` null: the object is its own owner.
    explicit CUnknown(IUnknown* outer);
    ~CUnknown() override = default;

    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
    ULONG NonDelegatingAddRef() override;
    ULONG NonDelegatingRelease() override; // deletes the object at zero

    IUnknown* GetOwner() const { return m_pUnknown; }

protected:
    std::atomic<long> m_cRef{0};

private:
    IUnknown* const m_pUnknown;
};

// Hands out `unknown` with a reference added.
HRESULT GetInterface(IUnknown* unknown, void** ppv);
// The IUnknown view of an object's non-delegating methods (same table layout).
inline IUnknown* NonDelegatingView(INonDelegatingUnknown* object)
{
    return reinterpret_cast<IUnknown*>(object);
}

#define DECLARE_IUNKNOWN                                                                                 \
    HRESULT QueryInterface(REFIID riid, void** ppv) override { return GetOwner()->QueryInterface(riid, ppv); } \
    ULONG AddRef() override { return GetOwner()->AddRef(); }                                             \
    ULONG Release() override { return GetOwner()->Release(); }

// The layer's re-entrant lock (a thread may take it again while it holds it).
using CCritSec = std::recursive_mutex;
using CAutoLock = std::lock_guard<std::recursive_mutex>;
