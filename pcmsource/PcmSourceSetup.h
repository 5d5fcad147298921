#pragma once
// How the PCM source filter describes itself for registration: the filter and pin setup records
// and the category record of the audio capture sources. Constant data.
#include "platform/dshow/ZvDShow.h"

namespace PcmSourceSetup {
inline constexpr const wchar_t* kFriendlyName = L"zelvo pcm source";
const AMOVIESETUP_FILTER& Filter();
const REGFILTER2& CategoryRecord();
} // namespace PcmSourceSetup
