#pragma once
// The filter mapper of the layer: it enters filters into device and filter categories of the
// registration store and removes them. An entry lives under
// CLSID\{category}\Instance\{instance or class identifier} with the values "FriendlyName",
// "CLSID", "Merit" (hexadecimal) and "FilterData" (the pins and their media types as text).
// Enumerating a category (ZvCategoryEntries) lists what was entered.
//
// Threads: any thread (the store serialises its own changes).
#include "platform/dshow/ZvDShow.h"

#include <string>
#include <vector>

struct ZvCategoryEntry {
    std::string instance;     // key name below "Instance"
    std::string friendlyName;
    CLSID clsid{};
    DWORD merit = 0;
    std::string filterData;
};

// Creates a mapper (IFilterMapper2 and IUnknown).
HRESULT ZvCreateFilterMapper(IUnknown* outer, REFIID riid, void** ppv);
// Makes CLSID_FilterMapper2 creatable through CoCreateInstance in this binary.
void ZvRegisterFilterMapperClass();
// The entries of a category, in key order.
std::vector<ZvCategoryEntry> ZvCategoryEntries(REFCLSID category);
// "<pin name>;rendered=0;output=1;zero=0;many=0;types=<major>/<minor>,..." for each pin, "|" between.
std::string ZvDescribeFilterPins(const REGFILTER2& description);
