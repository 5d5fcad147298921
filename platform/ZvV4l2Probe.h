#pragma once
// What a V4L2 video device node offers: whether it captures pictures, its name,
// every (pixel format, picture size) it can deliver with the frame intervals
// offered at that size, and the format it is set to now.
//
//   ZvV4l2DeviceCaps caps;
//   if (ZvProbeV4l2Device("/dev/video0", caps) && caps.isCapture) ...
//
// Capability i of the list is the i-th (pixel format, size) pair in the order
// the driver enumerates them; the capture code asks for the same index again.
//
// Thread safety: no shared state; any thread (each call opens the node itself).
#include <cstdint>
#include <string>
#include <vector>

struct ZvV4l2Capability {
    uint32_t pixelFormat = 0;       // V4L2 four-character code ("YUYV", "MJPG", ...)
    int32_t width = 0;
    int32_t height = 0;
    std::vector<int64_t> intervals; // frame intervals at this size, in 100 ns units
};

struct ZvV4l2DeviceCaps {
    bool isCapture = false;         // the node delivers pictures (not metadata, not output)
    std::string card;               // the driver's name for the device
    std::vector<ZvV4l2Capability> capabilities;
    bool complete = true;           // false when the driver failed part-way through the listing
    int32_t currentWidth = -1;      // -1: not readable
    int32_t currentHeight = -1;
    int64_t currentInterval = 0;    // 100 ns units; 0 = not readable
};

// False when the node cannot be opened or does not answer as a V4L2 device.
bool ZvProbeV4l2Device(const std::string& path, ZvV4l2DeviceCaps& caps);

// The name libavdevice's V4L2 input takes for a pixel format ("yuyv422", "mjpeg",
// ...); empty for a format it has no name for.
std::string ZvV4l2FormatName(uint32_t pixelFormat);
