#pragma once
// The input-source factory: which source class a descriptor asks for, and the
// one place that constructs it. CZVInputSourceInterface's constructor uses it.
//
//   type 0 -> Image (CInputImageSource)
//   type 1 -> Device (CInputDeviceSource)
//   type 2 -> File (CInputFileSource)
//   type 3 -> PrivateUrl (ZvPrivateUrlInputFilter) when the path contains
//             "zvdc://", else RtmpUrl (CInputRtmpUrlSource) when it contains
//             "rtmp", else Url (CInputURLSource); both matched anywhere in the
//             path, ignoring case
//   type 5 -> DeckLink (CInputBlackMagicSource)
//   type 6 -> GuestUrl (CInputDBLXURLSource)
//   anything else -> None
//
// Pure functions of their arguments; callable from any thread.
#include "framework/ZvInputSourceInfo.h"

class ZVInputSource;

enum class ZvInputSourceClass { None, Image, Device, File, Url, RtmpUrl, PrivateUrl, DeckLink, GuestUrl };

ZvInputSourceClass ZvChooseInputSourceClass(const ZvInputSourceInfo& info);

// A new source of the chosen class, constructed from the descriptor (nothing is
// opened yet), or null for None and for classes not available in this build.
// The caller owns the result.
ZVInputSource* ZvCreateInputSource(const ZvInputSourceInfo& info);
