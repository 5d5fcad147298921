/*
 * Turns a source descriptor into a source object in two steps: one function classifies it by type
 * and, for URLs, by path text, and the other constructs the matching class. Keeping the choice
 * separate lets it be checked without building a source.
 */
#include "input/ZvInputSourceFactory.h"

#include "input/CInputBlackMagicSource.h"
#include "input/CInputDBLXURLSource.h"
#include "input/CInputDeviceSource.h"
#include "input/CInputFileSource.h"
#include "input/CInputImageSource.h"
#include "input/CInputRtmpUrlSource.h"
#include "input/CInputURLSource.h"
#include "input/ZVInputSource.h"
#include "protocol/pb/ZvPrivateUrlInputFilter.h"

// Each source class adds its header here and one line to the table below.

ZvInputSourceClass ZvChooseInputSourceClass(const ZvInputSourceInfo& info)
{
    switch (info.m_iSourceType) {
    case ZV_SOURCE_IMAGE:
        return ZvInputSourceClass::Image;
    case ZV_SOURCE_DEVICE:
        return ZvInputSourceClass::Device;
    case ZV_SOURCE_FILE:
        return ZvInputSourceClass::File;
    case ZV_SOURCE_URL:
        if (info.m_strPath.contains(QLatin1String("zvdc://"), Qt::CaseInsensitive))
            return ZvInputSourceClass::PrivateUrl;
        if (info.m_strPath.contains(QLatin1String("rtmp"), Qt::CaseInsensitive))
            return ZvInputSourceClass::RtmpUrl;
        return ZvInputSourceClass::Url;
    case ZV_SOURCE_DECKLINK:
        return ZvInputSourceClass::DeckLink;
    case ZV_SOURCE_GUEST:
        return ZvInputSourceClass::GuestUrl;
    // Any type number without a case ends as None, which the creator turns into null.
    default:
        return ZvInputSourceClass::None;
    }
}

ZVInputSource* ZvCreateInputSource(const ZvInputSourceInfo& info)
{
    switch (ZvChooseInputSourceClass(info)) {
    case ZvInputSourceClass::File:
        return new CInputFileSource(info);
    case ZvInputSourceClass::Image:
        return new CInputImageSource(info);
    case ZvInputSourceClass::Device:
        return new CInputDeviceSource(info);
    case ZvInputSourceClass::DeckLink:
        return new CInputBlackMagicSource(info);
    case ZvInputSourceClass::Url:
        return new CInputURLSource(info);
    case ZvInputSourceClass::RtmpUrl:
        return new CInputRtmpUrlSource(info);
    case ZvInputSourceClass::GuestUrl:
        return new CInputDBLXURLSource(info);
    case ZvInputSourceClass::PrivateUrl:
        return new ZvPrivateUrlInputFilter(info);
    // One line per available source class, e.g.
    //   case ZvInputSourceClass::File: return new CInputFileSource(info);
    default:
        // Only None arrives here, as the other classes each have a case; callers must check for
        // null.
        return nullptr;
    }
}
