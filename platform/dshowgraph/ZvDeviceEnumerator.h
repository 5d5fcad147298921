#pragma once
// The system device enumerator of the layer: the devices of a category, each with its friendly
// name and a way to create its filter. The audio renderer category lists the sound output
// devices (one renderer each); any other category lists the filters entered into it in the
// registration store, created through CoCreateInstance.
//
// Threads: any thread (device lists are read afresh at each call).
#include "platform/dshow/ZvDShow.h"

#include <functional>
#include <string>
#include <vector>

struct ZvDeviceMoniker {
    std::wstring friendlyName;
    std::function<HRESULT(REFIID, void**)> bindToObject;
};

std::vector<ZvDeviceMoniker> ZvEnumerateDevices(REFCLSID category);
