/*
 * Stores filter registrations in the COM-like registry and reads them back. RegisterFilter writes
 * one key per filter below its category's Instance key, with the pin layout flattened to text by
 * ZvDescribeFilterPins; ZvCategoryEntries scans the registry for those keys and rebuilds the
 * entries. Both sides build paths with CategoryKey and use the same value names, so a change to
 * either must be made on both.
 */
#include "platform/dshow/ZvFilterMapper.h"

#include "platform/com/ZvComRegistry.h"
#include "platform/dshow/CUnknown.h"

#include <cstdio>
#include <cstdlib>

namespace {

std::string CategoryKey(REFCLSID category)
{
    return "CLSID\\" + ZvGuidToString(category) + "\\Instance";
}

class ZvFilterMapper : public CUnknown, public IFilterMapper2 {
public:
    ZvFilterMapper() : CUnknown(nullptr) {}
    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IFilterMapper2) return GetInterface(static_cast<IFilterMapper2*>(this), ppv);
        return CUnknown::NonDelegatingQueryInterface(riid, ppv);
    }

    HRESULT RegisterFilter(REFCLSID filter, const wchar_t* name, void** moniker, const CLSID* category,
                           const wchar_t* instance, const REGFILTER2* description) override
    {
        if (!name || !description) return E_POINTER;
        if (moniker) *moniker = nullptr;
        const CLSID cat = category ? *category : CLSID_LegacyAmFilterCategory;
        // UnregisterFilter must build the identical key, so a filter registered under an instance
        // name has to be removed with that same name.
        const std::string key =
            CategoryKey(cat) + "\\" + (instance ? ZvWideToUtf8(instance) : ZvGuidToString(filter));
        char merit[16];
        // Fixed-width hexadecimal that ZvCategoryEntries parses back: MERIT_DO_NOT_USE becomes
        // "0x00200000", 10 characters plus the terminator.
        std::snprintf(merit, sizeof merit, "0x%08X", unsigned(description->dwMerit));
        HRESULT hr = ZvComRegistry::SetValue(key, "FriendlyName", ZvWideToUtf8(name));
        // The first failure stops the writing, but values already stored remain in the key.
        if (SUCCEEDED(hr)) hr = ZvComRegistry::SetValue(key, "CLSID", ZvGuidToString(filter));
        if (SUCCEEDED(hr)) hr = ZvComRegistry::SetValue(key, "Merit", merit);
        if (SUCCEEDED(hr)) hr = ZvComRegistry::SetValue(key, "FilterData", ZvDescribeFilterPins(*description));
        return hr;
    }

    HRESULT UnregisterFilter(const CLSID* category, const wchar_t* instance, REFCLSID filter) override
    {
        const CLSID cat = category ? *category : CLSID_LegacyAmFilterCategory;
        const std::string key =
            CategoryKey(cat) + "\\" + (instance ? ZvWideToUtf8(instance) : ZvGuidToString(filter));
        return ZvComRegistry::DeleteKeyTree(key);
    }
};

} // namespace

HRESULT ZvCreateFilterMapper(IUnknown* outer, REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    auto* mapper = new ZvFilterMapper();
    // The count starts at 0. This reference keeps the object alive through the query: success goes
    // 1, 2, 1 and leaves the caller's reference, while failure goes from 1 to 0 and deletes the
    // mapper.
    mapper->NonDelegatingAddRef();
    const HRESULT hr = mapper->NonDelegatingQueryInterface(riid, ppv);
    mapper->NonDelegatingRelease();
    return hr;
}

void ZvRegisterFilterMapperClass()
{
    ZvComRegisterBuiltinClass(CLSID_FilterMapper2, &ZvCreateFilterMapper);
}

// Joins pins with "|", fields with ";" and types with ",". A rendered input pin named In without
// types gives "In;rendered=1;output=0;zero=0;many=0;types=".
std::string ZvDescribeFilterPins(const REGFILTER2& d)
{
    std::string text;
    // A null array counts as empty, whatever cPins says; the type loop below does the same.
    for (ULONG i = 0; i < d.cPins && d.rgPins; ++i) {
        const REGFILTERPINS& p = d.rgPins[i];
        if (i) text += "|";
        text += ZvWideToUtf8(p.strName);
        text += ";rendered=" + std::to_string(p.bRendered ? 1 : 0);
        text += ";output=" + std::to_string(p.bOutput ? 1 : 0);
        text += ";zero=" + std::to_string(p.bZero ? 1 : 0);
        text += ";many=" + std::to_string(p.bMany ? 1 : 0);
        text += ";types=";
        for (UINT t = 0; t < p.nMediaTypes && p.lpMediaType; ++t) {
            if (t) text += ",";
            const REGPINTYPES& type = p.lpMediaType[t];
            text += ZvGuidToString(type.clsMajorType ? *type.clsMajorType : GUID_NULL) + "/" +
                    ZvGuidToString(type.clsMinorType ? *type.clsMinorType : GUID_NULL);
        }
    }
    return text;
}

std::vector<ZvCategoryEntry> ZvCategoryEntries(REFCLSID category)
{
    std::vector<ZvCategoryEntry> entries;
    ZvComRegistry::Keys keys;
    if (FAILED(ZvComRegistry::Read(&keys))) return entries;
    // The trailing backslash keeps the Instance key itself out of the matches.
    const std::string prefix = CategoryKey(category) + "\\";
    for (const auto& key : keys) {
        if (key.first.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string instance = key.first.substr(prefix.size());
        // A further backslash means a subkey of an instance, not an instance.
        if (instance.find('\\') != std::string::npos) continue;
        ZvCategoryEntry e;
        e.instance = instance;
        auto value = [&](const char* name) {
            const auto v = key.second.find(name);
            return v == key.second.end() ? std::string() : v->second;
        };
        e.friendlyName = value("FriendlyName");
        ZvGuidFromString(value("CLSID"), &e.clsid);
        // Base 16 accepts the "0x" prefix; a missing value reads as an empty string and gives
        // merit 0.
        e.merit = DWORD(std::strtoul(value("Merit").c_str(), nullptr, 16));
        e.filterData = value("FilterData");
        entries.push_back(e);
    }
    return entries;
}
