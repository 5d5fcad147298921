/*
 * Builds the device list of a category, with a function per entry that creates the filter. Listing
 * creates no filter; that happens at each bindToObject call.
 */
#include "platform/dshowgraph/ZvDeviceEnumerator.h"

#include "platform/dshow/ZvFilterMapper.h"
#include "platform/dshowgraph/ZvAudioDeviceSink.h"
#include "platform/dshowgraph/ZvAudioRendererFilter.h"

std::vector<ZvDeviceMoniker> ZvEnumerateDevices(REFCLSID category)
{
    std::vector<ZvDeviceMoniker> devices;
    if (category == CLSID_AudioRendererCategory) {
        // The lambda keeps its own copy of the device, so binding still works after this list is
        // gone.
        for (const QAudioDeviceInfo& device : ZvAudioDeviceSink::Devices())
            devices.push_back({device.deviceName().toStdWString(), [device](REFIID riid, void** ppv) {
                                   return ZvAudioRendererFilter::Create(device, riid, ppv);
                               }});
        return devices;
    }
    for (const ZvCategoryEntry& e : ZvCategoryEntries(category)) {
        // Copied out because the entries die with the loop while the lambda lives on.
        const CLSID clsid = e.clsid;
        devices.push_back({ZvUtf8ToWide(e.friendlyName), [clsid](REFIID riid, void** ppv) {
                               return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, riid, ppv);
                           }});
    }
    return devices;
}
