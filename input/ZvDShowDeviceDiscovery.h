#pragma once
// ZvDShowDeviceDiscovery: the process-wide catalogue of capture hardware.
//
// Two lists: the video capture devices (V4L2 cameras and capture cards, the
// virtual devices when the setting asks for them, and the DeckLink cards, each
// with the capture formats it offers) and the audio capture devices (PulseAudio
// sources, or ALSA capture devices where no PulseAudio server runs). Both are
// sorted by name. They are built when the main window calls RefreshDeviceLists
// and rebuilt by the catalogue's own thread after a detect request (a device was
// plugged in or pulled out, see ZvCaptureDeviceWatcher). Everyone else reads
// copies: the capture sources look their devices up, the dialogs and menus list them.
//
// An enumeration that fails (the device folder cannot be read, no sound system
// answers) leaves the list as it was; one that succeeds with no device empties
// it, so a pulled-out last camera disappears (DeckLink cards and the virtual
// devices are still added).
//
// Usage:
//   ZvDShowDeviceDiscovery* catalogue = ZvDShowDeviceDiscovery::Instance();
//   catalogue->RefreshDeviceLists();               // once at start-up, GUI thread
//   std::vector<ZvVideoDeviceInfo> cameras;
//   catalogue->GetVideoDeviceList(cameras);
//   ZvVideoDeviceInfo device;
//   if (catalogue->FindVideoDevice("HD Pro Webcam C920", device)) ...
//
// Threads: the catalogue thread (2 s cycle) rebuilds after a detect request; the
// GUI thread rebuilds at start-up. A rebuild enumerates without the lock and takes
// m_mutex only to replace a list, so readers never wait for hardware and never see
// a half-built list; of two overlapping rebuilds the later replacement wins.
// Readers (Get..., Find...) copy under m_mutex from any thread. The detect request
// and the running flag are atomics. The destructor stops and joins the thread.
#include "input/ZvCaptureDeviceInfo.h"

#include <QThread>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

class ZvDShowDeviceDiscovery : public QThread {
public:
    // One capture format as a device reports it, before the catalogue's rules.
    struct RawCapability {
        int32_t width = 0;
        int32_t height = 0;
        std::vector<int64_t> frameIntervals; // the device's list for this size, 100 ns units
        int64_t averageTimePerFrame = 0;     // the format's own interval, 100 ns units
    };
    // One video device as the enumeration finds it.
    struct RawVideoDevice {
        std::string name;
        std::string devicePath;
        bool hasCapturePin = true;   // false: no capture output (no formats, no current size)
        std::vector<RawCapability> capabilities;
        bool capabilitiesComplete = true; // false: the device failed part-way through its list
        int32_t currentWidth = -1;
        int32_t currentHeight = -1;
    };

    // The process-wide catalogue, made (and its thread started) on first use and
    // deleted at process exit.
    static ZvDShowDeviceDiscovery* Instance();

    // A catalogue of its own with empty lists and its thread running; the program
    // uses Instance(), tests make their own.
    ZvDShowDeviceDiscovery();
    ~ZvDShowDeviceDiscovery() override;

    // Rebuilds the video list, then the audio list, on the caller's thread.
    void RefreshDeviceLists();
    // Asks the thread to rebuild both lists in its next cycle (within about 4 s).
    void SetDetectRequest(bool request);
    bool DetectRequested() const { return m_bDetectRequest.load(); }

    void GetVideoDeviceList(std::vector<ZvVideoDeviceInfo>& devices);
    void GetAudioDeviceList(std::vector<ZvAudioDeviceInfo>& devices);
    // The first record of exactly this name; the out-record is untouched when none.
    bool FindVideoDevice(const std::string& name, ZvVideoDeviceInfo& device);
    // As FindVideoDevice, but false at once for a name without "Blackmagic".
    bool FindDeckLinkDevice(const std::string& name, ZvVideoDeviceInfo& device);
    bool FindAudioDevice(const std::string& name, ZvAudioDeviceInfo& device);

    void getVideoDeviceListInternal();
    void getAudioDeviceListInternal();

    // The enumerations themselves, without the catalogue's rules; false when the
    // enumeration failed. Used by the rebuilds and by the capture code, which looks
    // its devices up in what is plugged in now.
    static bool EnumerateVideoDevices(std::vector<RawVideoDevice>& devices);
    static bool EnumerateAudioDevices(std::vector<ZvAudioDeviceInfo>& devices);

    // The catalogue's rules, public so they can be checked on their own.
    // A record from an enumerated device; false for a device that is not listed
    // (a name containing "Decklink": DeckLink cards are listed as cards instead).
    static bool MakeVideoRecord(const RawVideoDevice& raw, ZvVideoDeviceInfo& record);
    // The formats of a capability list: each size once (its first capability), by
    // width, then height; a list that ended in a failure is kept as it came.
    static void BuildFormats(const std::vector<RawCapability>& caps, bool complete, ZvVideoDeviceInfo& record);
    // Frames per second: from the shortest interval of the list when it has any,
    // else from the average interval; 0 when the interval is not positive.
    static int32_t FrameRateOf(const RawCapability& cap);
    // The record of a DeckLink card with this model name.
    static ZvVideoDeviceInfo MakeDeckLinkRecord(const std::string& modelName);
    // Stable sort by name as byte strings (equal names keep their order).
    static void SortByName(std::vector<ZvVideoDeviceInfo>& devices);
    static void SortByName(std::vector<ZvAudioDeviceInfo>& devices);

protected:
    void run() override;

private:
    // Waits up to ms milliseconds or until the destructor wakes the thread.
    void Pause(int ms);

    std::mutex m_mutex; // guards the two lists
    std::vector<ZvVideoDeviceInfo> m_videoDevices;
    std::vector<ZvAudioDeviceInfo> m_audioDevices;
    std::atomic<bool> m_bRunning{true};
    std::atomic<bool> m_bDetectRequest{false};
    std::mutex m_wakeMutex; // with m_wake: the thread's pauses
    std::condition_variable m_wake;
};
