#pragma once
// ZvCaptureConfig: what a capture-device source hands its sample grabber: the
// picture size to ask for, the video and audio devices, the pixel-format text and
// the sample-rate text. The grabber keeps its own copy. A plain value.
//
// Texts are UTF-8, as the catalogue's names are; "自动" means automatic.
#include <cstdint>
#include <string>

struct ZvCaptureConfig {
    int32_t width = 0;  // requested; the grabber replaces it with the size it gets
    int32_t height = 0;
    std::string videoDeviceName;
    std::string videoDevicePath;  // kept; the grabber finds the device by name
    std::string pixelFormat;      // "自动", "RGB32", "RGB24", "YUY2" or "YV12"
    std::string audioDeviceName;
    std::string audioDisplayName; // kept; the grabber finds the device by name
    std::string sampleRate;       // "自动" or a rate in Hz as decimal text
};

// The text the settings use for "let the device decide".
constexpr const char* kZvAutomaticText = "自动";
