#pragma once
// ZvComPtr<T>: an owned interface reference. It releases what it holds when it goes or is reset,
// so early returns never leak a reference. Not thread-safe itself (like any value).
#include "platform/com/ZvCom.h"

#include <utility>

template <class T>
class ZvComPtr {
public:
    ZvComPtr() = default;
    // Takes over a reference the caller already owns (no AddRef).
    explicit ZvComPtr(T* owned) : m_p(owned) {}
    ZvComPtr(const ZvComPtr& other) : m_p(other.m_p) { if (m_p) m_p->AddRef(); }
    ZvComPtr(ZvComPtr&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
    ZvComPtr& operator=(ZvComPtr other) noexcept { std::swap(m_p, other.m_p); return *this; }
    ~ZvComPtr() { Reset(); }

    // Adds a reference to a borrowed pointer.
    static ZvComPtr Borrow(T* p) { if (p) p->AddRef(); return ZvComPtr(p); }

    T* Get() const { return m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    void Reset() { if (T* p = std::exchange(m_p, nullptr)) p->Release(); }
    // Hands the reference to the caller.
    T* Detach() { return std::exchange(m_p, nullptr); }
    // For out parameters: releases the current reference and gives the slot.
    T** Put() { Reset(); return &m_p; }
    void** PutVoid() { Reset(); return reinterpret_cast<void**>(&m_p); }

    // Queries another interface of the same object.
    template <class U>
    HRESULT As(REFIID iid, ZvComPtr<U>* out) const
    {
        if (!m_p) return E_POINTER;
        return m_p->QueryInterface(iid, out->PutVoid());
    }

private:
    T* m_p = nullptr;
};
