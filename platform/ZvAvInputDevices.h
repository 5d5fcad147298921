#pragma once
// The capture devices libavdevice knows for one of its input formats:
// "video4linux2" (cameras and capture cards), "pulse" (PulseAudio sources),
// "alsa" (ALSA capture devices).
//
//   std::vector<ZvAvInputDevice> cameras;
//   if (ZvListAvInputDevices("video4linux2", cameras)) ... // may be empty
//
// Thread safety: no shared state beyond libavdevice's one-time registration;
// any thread.
#include <string>
#include <vector>

struct ZvAvInputDevice {
    std::string id;          // what the input format opens: "/dev/video0", "alsa_input.usb-...", "hw:CARD=U0x46d,DEV=0"
    std::string description; // the device's own name: "HD Pro Webcam C920", "Monitor of Null Output"
};

// Replaces `devices` with the format's devices in libavdevice's order. True when
// the listing worked, even when it found none; false when the format is not
// available or the listing failed (no PulseAudio server, an unreadable /dev).
bool ZvListAvInputDevices(const char* formatName, std::vector<ZvAvInputDevice>& devices);

// Registers libavdevice's formats once; every user of the input devices calls it.
void ZvRegisterAvDevices();
