/*
 * Builds constant registration records in which the filter and the category entry share one pin
 * description, so a change to kPin alters both; the getters return references to these statics.
 */
#include "pcmsource/PcmSourceSetup.h"

#include "pcmsource/IPcmPusher.h"

namespace {
const AMOVIESETUP_MEDIATYPE kPinTypes{&MEDIATYPE_Audio, &MEDIASUBTYPE_NULL};
const AMOVIESETUP_PIN kPin{L"Output", 0, 1, 0, 0, &GUID_NULL, nullptr, 1, &kPinTypes};
const AMOVIESETUP_FILTER kFilter{&CLSID_ZelvoPcmSource, PcmSourceSetup::kFriendlyName, MERIT_DO_NOT_USE, 1, &kPin};
const REGFILTER2 kCategoryRecord{1, MERIT_DO_NOT_USE, 1, &kPin};
} // namespace

const AMOVIESETUP_FILTER& PcmSourceSetup::Filter()
{
    return kFilter;
}

const REGFILTER2& PcmSourceSetup::CategoryRecord()
{
    return kCategoryRecord;
}
