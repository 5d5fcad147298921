#pragma once
// The virtual capture devices: pictures and sound made by FFmpeg's lavfi sources
// and captured through the same path as a camera, so a machine without one can
// still put a live source on a channel, and tests can drive the real capture path.
//
// They are listed in the device catalogue while "config.ini" beside the program
// has, in group "config", the key "virtual_capture_device" set to 1 (or "true"):
//
//   name                        path                   like
//   "ZV Virtual Camera"         "virtual:camera"       a webcam: pictures only
//   "ZV Virtual Capture Card"   "virtual:capture-card" an HDMI capture card: pictures
//                                                      with embedded sound, a 1 kHz tone
//                                                      at 48 kHz stereo 16-bit
//
// Both offer 640x360, 640x480, 1280x720 and 1920x1080 at 30 frames a second and
// are set to 1280x720. The picture is a moving test card (colour bars, a
// gradient and a frame counter). Nothing is produced faster than real time: the
// capture delivers each picture and sound block when the millisecond clock
// reaches its time, as a device would.
//
// Thread safety: pure functions, except Enabled, which reads the settings file; any thread.
#include <cstdint>
#include <string>
#include <vector>

class ZvVirtualCaptureDevice {
public:
    struct Device {
        std::string name;
        std::string path;
        bool withSound;
    };
    struct Capability {
        int32_t width;
        int32_t height;
        int32_t frameRate;
    };

    static constexpr int32_t kToneHz = 1000;
    static constexpr int32_t kSampleRate = 48000;

    // Whether the setting asks for the virtual devices.
    static bool Enabled();
    static const std::vector<Device>& Devices();
    // The device of a path; null for a path that is not a virtual device's.
    static const Device* Find(const std::string& path);
    // What each device offers, in capability-index order, and the format it is set to.
    static const std::vector<Capability>& Capabilities();
    static Capability Current();
    // The lavfi graph that makes the device's media at this size and rate (0: 25).
    // Its first output is the picture, the second (with sound) the audio.
    static std::string Graph(const Device& device, int32_t width, int32_t height, int32_t frameRate);
};
