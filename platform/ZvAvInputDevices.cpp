/*
 * Lists capture devices through libavdevice and copies their names into the caller's vector, so
 * the result outlives the library's list.
 */
#include "platform/ZvAvInputDevices.h"

extern "C" {
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
}

#include <mutex>

void ZvRegisterAvDevices()
{
    static std::once_flag once;
    std::call_once(once, [] { avdevice_register_all(); });
}

bool ZvListAvInputDevices(const char* formatName, std::vector<ZvAvInputDevice>& devices)
{
    // Cleared first, so a failure leaves an empty vector rather than an earlier listing.
    devices.clear();
    ZvRegisterAvDevices();
    const AVInputFormat* format = av_find_input_format(formatName);
    if (!format)
        return false;
    AVDeviceInfoList* list = nullptr;
    // The format's own list operation; it reports "not implemented" as an error too.
    const int result = avdevice_list_input_sources(format, nullptr, nullptr, &list);
    if (result < 0) {
        avdevice_free_list_devices(&list);
        return false;
    }
    // A null list after a successful call counts as no devices, and the result is still true.
    for (int i = 0; list && i < list->nb_devices; ++i) {
        const AVDeviceInfo* info = list->devices[i];
        // The name becomes the id and the fallback description, so an entry without one is
        // skipped.
        if (!info || !info->device_name)
            continue;
        ZvAvInputDevice device;
        device.id = info->device_name;
        device.description = info->device_description ? info->device_description : info->device_name;
        devices.push_back(std::move(device));
    }
    avdevice_free_list_devices(&list);
    return true;
}
