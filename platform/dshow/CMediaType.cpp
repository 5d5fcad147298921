/*
 * Manages the two resources a media type record may hold: its format block, allocated with
 * CoTaskMemAlloc, and a counted pUnk reference. The class builds on the free functions, and its
 * constructors and assignments go through Set, which frees the old contents and then deep-copies
 * the new ones.
 */
#include "platform/dshow/CMediaType.h"

#include <cstring>

namespace {
void Clear(AM_MEDIA_TYPE& t)
{
    std::memset(&t, 0, sizeof t);
}
} // namespace

void FreeMediaType(AM_MEDIA_TYPE& type)
{
    // cbFormat decides whether there is a block to free. Zeroing the fields afterwards makes a
    // second call harmless.
    if (type.cbFormat) CoTaskMemFree(type.pbFormat);
    type.cbFormat = 0;
    type.pbFormat = nullptr;
    if (type.pUnk) {
        type.pUnk->Release();
        type.pUnk = nullptr;
    }
}

void DeleteMediaType(AM_MEDIA_TYPE* type)
{
    if (!type) return;
    FreeMediaType(*type);
    CoTaskMemFree(type);
}

HRESULT CopyMediaType(AM_MEDIA_TYPE* target, const AM_MEDIA_TYPE* source)
{
    *target = *source;
    if (source->cbFormat) {
        target->pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(source->cbFormat));
        if (!target->pbFormat) {
            target->cbFormat = 0;
            // The record was copied bitwise, so pUnk is still the source's pointer with no
            // reference taken. Clearing it keeps a later free from releasing a reference the
            // target never had.
            target->pUnk = nullptr;
            return E_OUTOFMEMORY;
        }
        std::memcpy(target->pbFormat, source->pbFormat, source->cbFormat);
    } else {
        target->pbFormat = nullptr;
    }
    if (target->pUnk) target->pUnk->AddRef();
    return S_OK;
}

AM_MEDIA_TYPE* CreateMediaType(const AM_MEDIA_TYPE* source)
{
    auto* type = static_cast<AM_MEDIA_TYPE*>(CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE)));
    if (!type) return nullptr;
    if (FAILED(CopyMediaType(type, source))) {
        CoTaskMemFree(type);
        return nullptr;
    }
    return type;
}

CMediaType::CMediaType()
{
    Clear(*this);
}

CMediaType::CMediaType(const AM_MEDIA_TYPE& other)
{
    // Set frees the current contents first, so the fields must be zeroed before it runs or it
    // would free garbage pointers.
    Clear(*this);
    Set(other);
}

CMediaType::CMediaType(const CMediaType& other) : CMediaType(static_cast<const AM_MEDIA_TYPE&>(other)) {}

CMediaType& CMediaType::operator=(const AM_MEDIA_TYPE& other)
{
    // Assignment cannot report a failed copy, which leaves this type empty; call Set directly when
    // the result matters.
    Set(other);
    return *this;
}

CMediaType& CMediaType::operator=(const CMediaType& other)
{
    Set(other);
    return *this;
}

CMediaType::~CMediaType()
{
    FreeMediaType(*this);
}

HRESULT CMediaType::Set(const AM_MEDIA_TYPE& other)
{
    // Without this check, self-assignment would free the format block before copying from it.
    if (&other == this) return S_OK;
    FreeMediaType(*this);
    const HRESULT hr = CopyMediaType(this, &other);
    // A failed copy has already written the source's GUIDs, so everything is wiped to leave an
    // empty type.
    if (FAILED(hr)) Clear(*this);
    return hr;
}

BYTE* CMediaType::AllocFormatBuffer(ULONG length)
{
    if (cbFormat) CoTaskMemFree(pbFormat);
    pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(length));
    cbFormat = pbFormat ? length : 0;
    if (pbFormat) std::memset(pbFormat, 0, length);
    return pbFormat;
}

bool CMediaType::operator==(const CMediaType& o) const
{
    // The lengths are compared before the bytes, so memcmp never runs past the shorter block.
    // Other fields, such as the sample size and pUnk, do not count.
    return majortype == o.majortype && subtype == o.subtype && formattype == o.formattype && cbFormat == o.cbFormat &&
           (cbFormat == 0 || std::memcmp(pbFormat, o.pbFormat, cbFormat) == 0);
}

bool CMediaType::IsPartiallySpecified() const
{
    return majortype == GUID_NULL || subtype == GUID_NULL || formattype == GUID_NULL;
}

bool CMediaType::MatchesPartial(const CMediaType& p) const
{
    if (p.majortype != GUID_NULL && p.majortype != majortype) return false;
    if (p.subtype != GUID_NULL && p.subtype != subtype) return false;
    // The format block is compared only when the partial type names a format type. A partial type
    // giving just a major type therefore matches every subtype and format under it.
    if (p.formattype != GUID_NULL) {
        if (p.formattype != formattype || p.cbFormat != cbFormat) return false;
        if (cbFormat && std::memcmp(p.pbFormat, pbFormat, cbFormat) != 0) return false;
    }
    return true;
}
