/*
 * Keeps the lists of video and audio capture devices up to date and answers lookups by name. A
 * thread started by the constructor rebuilds both lists when a detect request is set. A rebuild
 * enumerates raw devices, turns them into records by the rules at the end, sorts them by name and
 * only then exchanges the shared list under m_mutex. Readers copy a list under that same mutex, so
 * they see either the old list or the new one, never a half-built one. m_wakeMutex serves only the
 * thread's pauses and its shutdown.
 */
#include "input/ZvDShowDeviceDiscovery.h"

#include "core/ZvLogging.h"
#include "input/ZvVirtualCaptureDevice.h"
#include "platform/ZvAvInputDevices.h"
#include "platform/ZvDeckLinkCard.h"
#include "platform/ZvDeckLinkDiscovery.h"
#include "platform/ZvV4l2Probe.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <utility>

namespace {

constexpr int kCycleMs = 2000;
constexpr int64_t kUnitsPerSecond = 10000000; // 100 ns units
constexpr const char* kDeckLinkCardPrefix = "Blackmagic ";

// A V4L2 device as an enumerated record; false for a node that is not a picture capture device.
bool FromV4l2(const ZvAvInputDevice& node, ZvDShowDeviceDiscovery::RawVideoDevice& raw)
{
    ZvV4l2DeviceCaps caps;
    if (!ZvProbeV4l2Device(node.id, caps) || !caps.isCapture)
        return false;
    // The name found by the listing wins; the driver's card name stands in when it is empty.
    raw.name = node.description.empty() ? caps.card : node.description;
    raw.devicePath = node.id;
    raw.currentWidth = caps.currentWidth;
    raw.currentHeight = caps.currentHeight;
    raw.capabilitiesComplete = caps.complete;
    for (const ZvV4l2Capability& c : caps.capabilities) {
        ZvDShowDeviceDiscovery::RawCapability cap;
        cap.width = c.width;
        cap.height = c.height;
        cap.frameIntervals = c.intervals;
        // The device's present interval, which FrameRateOf uses only when the size lists no
        // intervals of its own.
        cap.averageTimePerFrame = caps.currentInterval;
        raw.capabilities.push_back(std::move(cap));
    }
    return true;
}

ZvDShowDeviceDiscovery::RawVideoDevice FromVirtual(const ZvVirtualCaptureDevice::Device& device)
{
    ZvDShowDeviceDiscovery::RawVideoDevice raw;
    raw.name = device.name;
    raw.devicePath = device.path;
    for (const ZvVirtualCaptureDevice::Capability& c : ZvVirtualCaptureDevice::Capabilities()) {
        ZvDShowDeviceDiscovery::RawCapability cap;
        cap.width = c.width;
        cap.height = c.height;
        // The rate must not be zero. 30 frames a second become 333333 units, from which
        // FrameRateOf gets 30 again.
        cap.averageTimePerFrame = kUnitsPerSecond / c.frameRate;
        raw.capabilities.push_back(std::move(cap));
    }
    raw.currentWidth = ZvVirtualCaptureDevice::Current().width;
    raw.currentHeight = ZvVirtualCaptureDevice::Current().height;
    return raw;
}

// ALSA lists its plugins beside the cards and each card device several times over; the
// "plughw" entry of a card device captures from the hardware and converts to the format asked for.
bool IsAlsaCardDevice(const std::string& id)
{
    // "plughw:CARD=PCH,DEV=0" passes; "default" and "hw:CARD=PCH,DEV=0" do not.
    return id.rfind("plughw:CARD=", 0) == 0;
}

// Names compare by bytes, so "Zoom" comes before "alpha". Records of equal name keep the order
// they were enumerated in, which decides which of them the Find methods return.
template <typename Record>
void StableSortByName(std::vector<Record>& records)
{
    std::stable_sort(records.begin(), records.end(),
                     [](const Record& a, const Record& b) { return a.name < b.name; });
}

ZvDShowDeviceDiscovery*& InstancePointer()
{
    static ZvDShowDeviceDiscovery* instance = nullptr;
    return instance;
}

void DeleteInstance()
{
    delete InstancePointer();
    InstancePointer() = nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// Lifetime

ZvDShowDeviceDiscovery* ZvDShowDeviceDiscovery::Instance()
{
    // The once flag is never reset, so after DeleteInstance has run at exit this returns null
    // rather than making a second catalogue.
    static std::once_flag once;
    std::call_once(once, [] {
        InstancePointer() = new ZvDShowDeviceDiscovery();
        std::atexit(DeleteInstance);
    });
    return InstancePointer();
}

ZvDShowDeviceDiscovery::ZvDShowDeviceDiscovery()
{
    start();
}

ZvDShowDeviceDiscovery::~ZvDShowDeviceDiscovery()
{
    {
        // Cleared under the mutex so that a Pause that has just tested the flag but does not sleep
        // yet cannot miss the notification. The wait below keeps the members alive until run has
        // returned.
        std::lock_guard<std::mutex> lock(m_wakeMutex);
        m_bRunning = false;
    }
    m_wake.notify_all();
    wait();
}

void ZvDShowDeviceDiscovery::Pause(int ms)
{
    std::unique_lock<std::mutex> lock(m_wakeMutex);
    m_wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return !m_bRunning.load(); });
}

void ZvDShowDeviceDiscovery::run()
{
    while (m_bRunning) {
        if (m_bDetectRequest) {
            getVideoDeviceListInternal();
            getAudioDeviceListInternal();
            ZVLOG_WARNING("first detect");
            // A request that came during the rebuild was served by it.
            m_bDetectRequest = false;
        } else {
            // An idle round pauses twice, here and below, so a request may wait about four seconds
            // before it is seen.
            Pause(kCycleMs);
        }
        Pause(kCycleMs);
    }
}

// Rebuilds on the caller's thread, without a detect request, and returns when both rebuilds are
// done.
void ZvDShowDeviceDiscovery::RefreshDeviceLists()
{
    getVideoDeviceListInternal();
    getAudioDeviceListInternal();
}

// Only sets the flag and does not wake the thread from its pause.
void ZvDShowDeviceDiscovery::SetDetectRequest(bool request)
{
    m_bDetectRequest = request;
}

// ---------------------------------------------------------------------------
// Readers

void ZvDShowDeviceDiscovery::GetVideoDeviceList(std::vector<ZvVideoDeviceInfo>& devices)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    devices = m_videoDevices;
}

void ZvDShowDeviceDiscovery::GetAudioDeviceList(std::vector<ZvAudioDeviceInfo>& devices)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    devices = m_audioDevices;
}

bool ZvDShowDeviceDiscovery::FindVideoDevice(const std::string& name, ZvVideoDeviceInfo& device)
{
    // Searches a copy, so the mutex is not held while names are compared. The first exact match
    // wins; without one `device` stays as it was.
    std::vector<ZvVideoDeviceInfo> devices;
    GetVideoDeviceList(devices);
    for (const ZvVideoDeviceInfo& d : devices) {
        if (d.name == name) {
            device = d;
            return true;
        }
    }
    return false;
}

bool ZvDShowDeviceDiscovery::FindDeckLinkDevice(const std::string& name, ZvVideoDeviceInfo& device)
{
    // MakeDeckLinkRecord puts this word in front of every card's name, so other names are turned
    // away without copying the list.
    if (name.find("Blackmagic") == std::string::npos)
        return false;
    return FindVideoDevice(name, device);
}

bool ZvDShowDeviceDiscovery::FindAudioDevice(const std::string& name, ZvAudioDeviceInfo& device)
{
    std::vector<ZvAudioDeviceInfo> devices;
    GetAudioDeviceList(devices);
    for (const ZvAudioDeviceInfo& d : devices) {
        if (d.name == name) {
            device = d;
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------
// Rebuilds

void ZvDShowDeviceDiscovery::getVideoDeviceListInternal()
{
    std::vector<RawVideoDevice> raws;
    if (!EnumerateVideoDevices(raws))
        return; // the list keeps what it had
    std::vector<ZvVideoDeviceInfo> records;
    for (const RawVideoDevice& raw : raws) {
        ZvVideoDeviceInfo record;
        if (MakeVideoRecord(raw, record))
            records.push_back(std::move(record));
    }
    std::vector<std::shared_ptr<ZvDeckLinkCard>> cards;
    ZvDeckLinkDiscovery::ListCards(cards);
    for (const std::shared_ptr<ZvDeckLinkCard>& card : cards) {
        std::string model;
        // A card that does not tell its model is left out, as its name would be only the prefix.
        if (card && card->GetModelName(model) == kZvDeckLinkOk)
            records.push_back(MakeDeckLinkRecord(model));
    }
    SortByName(records);

    // Locked only for the exchange: the slow listing and probing above work on local data and do
    // not hold up readers. An enumeration that succeeds with no devices does empty the list.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_videoDevices = std::move(records);
    ZVLOG_WARNING("the video size is:%d", static_cast<int>(m_videoDevices.size()));
}

void ZvDShowDeviceDiscovery::getAudioDeviceListInternal()
{
    std::vector<ZvAudioDeviceInfo> records;
    if (!EnumerateAudioDevices(records))
        return;
    // DeckLink cards bring their sound with their pictures.
    records.erase(std::remove_if(records.begin(), records.end(),
                                 [](const ZvAudioDeviceInfo& r) { return r.name.find("Decklink") != std::string::npos; }),
                  records.end());
    SortByName(records);

    std::lock_guard<std::mutex> lock(m_mutex);
    m_audioDevices = std::move(records);
    ZVLOG_WARNING("the audio size is:%d", static_cast<int>(m_audioDevices.size()));
}

bool ZvDShowDeviceDiscovery::EnumerateVideoDevices(std::vector<RawVideoDevice>& devices)
{
    devices.clear();
    std::vector<ZvAvInputDevice> nodes;
    if (!ZvListAvInputDevices("video4linux2", nodes))
        return false;
    for (const ZvAvInputDevice& node : nodes) {
        RawVideoDevice raw;
        if (FromV4l2(node, raw)) // a node that cannot be read is left out
            devices.push_back(std::move(raw));
    }
    if (ZvVirtualCaptureDevice::Enabled()) {
        for (const ZvVirtualCaptureDevice::Device& device : ZvVirtualCaptureDevice::Devices())
            devices.push_back(FromVirtual(device));
    }
    return true;
}

bool ZvDShowDeviceDiscovery::EnumerateAudioDevices(std::vector<ZvAudioDeviceInfo>& devices)
{
    devices.clear();
    std::vector<ZvAvInputDevice> sources;
    std::string system = "pulse";
    if (!ZvListAvInputDevices("pulse", sources)) {
        // No PulseAudio server: the ALSA devices of the sound cards.
        system = "alsa";
        if (!ZvListAvInputDevices("alsa", sources))
            return false;
        sources.erase(std::remove_if(sources.begin(), sources.end(),
                                     [](const ZvAvInputDevice& d) { return !IsAlsaCardDevice(d.id); }),
                      sources.end());
    }
    for (const ZvAvInputDevice& source : sources) {
        ZvAudioDeviceInfo record;
        record.name = source.description;
        // The prefix tells ZvCaptureReader::SoundDeviceSource which input to open; it cuts the
        // prefix off again and uses the rest as the url.
        record.displayName = system + ":" + source.id;
        devices.push_back(std::move(record));
    }
    return true;
}

// ---------------------------------------------------------------------------
// Rules

bool ZvDShowDeviceDiscovery::MakeVideoRecord(const RawVideoDevice& raw, ZvVideoDeviceInfo& record)
{
    // DeckLink cards get their records from MakeDeckLinkRecord; taken here as well, they would be
    // listed twice. The match is case-sensitive.
    if (raw.name.find("Decklink") != std::string::npos)
        return false;
    // Starts from an empty record because BuildFormats adds to frameRates and would otherwise keep
    // old rates.
    record = ZvVideoDeviceInfo();
    record.name = raw.name;
    record.devicePath = raw.devicePath.empty() ? raw.name : raw.devicePath;
    if (!raw.hasCapturePin)
        return true; // listed without formats or current size
    record.currentWidth = raw.currentWidth;
    record.currentHeight = raw.currentHeight;
    BuildFormats(raw.capabilities, raw.capabilitiesComplete, record);
    return true;
}

// The shortest interval gives the highest rate: {666666, 333333} yields 30. The division
// truncates, so 333667 (29.97) yields 29. A zero or negative interval means unknown and yields 0,
// which also avoids dividing by zero.
int32_t ZvDShowDeviceDiscovery::FrameRateOf(const RawCapability& cap)
{
    int64_t interval = cap.averageTimePerFrame;
    if (!cap.frameIntervals.empty())
        interval = *std::min_element(cap.frameIntervals.begin(), cap.frameIntervals.end());
    return interval > 0 ? static_cast<int32_t>(kUnitsPerSecond / interval) : 0;
}

// A complete list is reduced to the first entry of each picture size and sorted; an incomplete one
// stays whole, in the device's order. For example 1920x1080, 640x480, 1920x1080 becomes 640x480
// with index 1, then 1920x1080 with index 0.
void ZvDShowDeviceDiscovery::BuildFormats(const std::vector<RawCapability>& caps, bool complete,
                                          ZvVideoDeviceInfo& record)
{
    std::vector<ZvVideoFormatInfo> formats;
    for (size_t i = 0; i < caps.size(); ++i) {
        ZvVideoFormatInfo format;
        // The position in the device's own list, taken before duplicates go and the order changes,
        // so it still names the right capability afterwards.
        format.index = static_cast<int32_t>(i);
        format.width = caps[i].width;
        format.height = caps[i].height;
        format.frameRate = FrameRateOf(caps[i]);
        formats.push_back(format);
        // Collected from every capability, including sizes dropped as duplicates below, so the set
        // can hold rates that no remaining format shows. An unknown rate enters as 0.
        record.frameRates.insert(format.frameRate);
    }
    if (complete) {
        std::vector<ZvVideoFormatInfo> unique;
        for (const ZvVideoFormatInfo& f : formats) {
            const bool seen = std::any_of(unique.begin(), unique.end(), [&](const ZvVideoFormatInfo& u) {
                return u.width == f.width && u.height == f.height;
            });
            if (!seen)
                unique.push_back(f);
        }
        std::stable_sort(unique.begin(), unique.end(), [](const ZvVideoFormatInfo& a, const ZvVideoFormatInfo& b) {
            return std::make_pair(a.width, a.height) < std::make_pair(b.width, b.height);
        });
        formats = std::move(unique);
    }
    record.formats = std::move(formats);
}

// The path and formats stay empty and the current size stays -1; the display mode is a fixed text,
// not read from the card.
ZvVideoDeviceInfo ZvDShowDeviceDiscovery::MakeDeckLinkRecord(const std::string& modelName)
{
    ZvVideoDeviceInfo record;
    record.name = kDeckLinkCardPrefix + modelName;
    record.modelName = modelName;
    record.displayMode = "HD 1080i 50";
    return record;
}

void ZvDShowDeviceDiscovery::SortByName(std::vector<ZvVideoDeviceInfo>& devices)
{
    StableSortByName(devices);
}

// The same order as for video, so FindAudioDevice returns the first enumerated of two sources with
// one name.
void ZvDShowDeviceDiscovery::SortByName(std::vector<ZvAudioDeviceInfo>& devices)
{
    StableSortByName(devices);
}
