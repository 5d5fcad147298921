#pragma once
// The records of the capture-device catalogue (ZvDShowDeviceDiscovery): one video
// capture device with the formats it offers, one capture format, one audio
// capture device. Plain values, copied freely between threads.
//
// Names are UTF-8 (this platform's local 8-bit text) and compare byte for byte.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

struct ZvVideoFormatInfo {
    int32_t index = 0;     // the capability index the capture asks the device for
    int32_t width = 0;
    int32_t height = 0;
    int32_t frameRate = 0; // frames per second; 0 = unknown
};

struct ZvVideoDeviceInfo {
    // The device's own name; a DeckLink card is "Blackmagic " + its model name.
    std::string name;
    // Where the device is opened: "/dev/video0" for a V4L2 device, "virtual:..." for
    // the virtual devices; the name again when there is none; empty for DeckLink cards.
    std::string devicePath;
    std::vector<ZvVideoFormatInfo> formats; // one per picture size, by width, then height
    std::set<int32_t> frameRates;           // every rate met while listing the formats
    int32_t currentWidth = -1;              // size the device is set to; -1 = not available
    int32_t currentHeight = -1;
    std::string modelName;                  // DeckLink cards only
    std::string displayMode;                // DeckLink cards only: "HD 1080i 50"
};

struct ZvAudioDeviceInfo {
    std::string name;        // the device's own name ("Monitor of Null Output")
    // Where the device is opened: the sound system and its id of the device,
    // "pulse:<source name>" or "alsa:<device>".
    std::string displayName;
    int32_t waveInId = -1;   // not used on this platform
    int32_t volume = 50;     // recording level 0..100; 50 when the device does not tell
};
