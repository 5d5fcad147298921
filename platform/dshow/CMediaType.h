#pragma once
// CMediaType: an AM_MEDIA_TYPE that owns its format block (and its pUnk reference) and copies
// them by value; plus the free functions for media types handed across interfaces, whose format
// blocks and records are CoTaskMemAlloc'ed and freed by the receiver.
// Not thread-safe itself (a value).
#include "platform/dshow/ZvDShow.h"

class CMediaType : public AM_MEDIA_TYPE {
public:
    CMediaType();
    CMediaType(const AM_MEDIA_TYPE& other);
    CMediaType(const CMediaType& other);
    CMediaType& operator=(const AM_MEDIA_TYPE& other);
    CMediaType& operator=(const CMediaType& other);
    ~CMediaType();

    // Equal major type, subtype, format type, format length and format bytes.
    bool operator==(const CMediaType& other) const;
    bool operator!=(const CMediaType& other) const { return !(*this == other); }
    // Copies `other` into this; E_OUTOFMEMORY leaves this empty.
    HRESULT Set(const AM_MEDIA_TYPE& other);
    // Allocates a zeroed format block of `length` bytes (replacing any); null on failure.
    BYTE* AllocFormatBuffer(ULONG length);
    bool IsValid() const { return majortype != GUID_NULL; }
    // A type is partially specified when its major type, subtype or format type is null.
    bool IsPartiallySpecified() const;
    // Every non-null field of `partial` matches this.
    bool MatchesPartial(const CMediaType& partial) const;
};

// Frees the format block and the pUnk reference (not the record).
void FreeMediaType(AM_MEDIA_TYPE& type);
// Frees the format block and the record of a CreateMediaType result.
void DeleteMediaType(AM_MEDIA_TYPE* type);
// A CoTaskMemAlloc'ed deep copy of `source`; null when memory runs out.
AM_MEDIA_TYPE* CreateMediaType(const AM_MEDIA_TYPE* source);
// Deep copy into `target` (which is overwritten, not freed). E_OUTOFMEMORY on failure.
HRESULT CopyMediaType(AM_MEDIA_TYPE* target, const AM_MEDIA_TYPE* source);
