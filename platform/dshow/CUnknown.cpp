/*
 * Implements the reference count and the fallback interface lookup behind every object of the
 * layer.
 */
#include "platform/dshow/CUnknown.h"

std::atomic<long> CBaseObject::s_objects{0};

CUnknown::CUnknown(IUnknown* outer)
    : m_pUnknown(outer ? outer : NonDelegatingView(static_cast<INonDelegatingUnknown*>(this)))
{
}

HRESULT CUnknown::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    // Returns the object's own view, not the owner's, so an outer object can hold and release the
    // inner one.
    if (riid == IID_IUnknown) return GetInterface(NonDelegatingView(static_cast<INonDelegatingUnknown*>(this)), ppv);
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG CUnknown::NonDelegatingAddRef()
{
    return ULONG(++m_cRef);
}

ULONG CUnknown::NonDelegatingRelease()
{
    const long count = --m_cRef;
    if (count == 0) {
        // Guard against re-entry through the destructor (an object that queries itself there).
        m_cRef = 1;
        delete this;
        return 0;
    }
    return ULONG(count);
}

HRESULT GetInterface(IUnknown* unknown, void** ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = unknown;
    unknown->AddRef();
    return S_OK;
}
