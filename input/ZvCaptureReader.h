#pragma once
// ZvCaptureReader: one capture input opened through libavdevice (a V4L2 camera or
// capture card, a PulseAudio or ALSA source, the lavfi graph of a virtual device)
// and read by a thread of its own, the "streaming thread" of the capture: every
// picture and sound block is decoded there and handed to a callback.
//
//   ZvCaptureReader reader;
//   ZvCaptureReader::Source source{"pulse", "zv_test_sink.monitor", {{"sample_rate", "48000"}}};
//   if (reader.Open(source)) reader.Start(onPicture, onSound);
//   ...
//   reader.Stop();   // joins the thread; no callback runs afterwards
//
// A paced input (the virtual devices' lavfi graphs, which make media as fast as it
// is read) is delivered by the packets' timestamps against the millisecond clock,
// as a device would deliver it; a device paces itself.
//
// When the device goes away or fails while it is read, the thread logs one line
// and ends; the input then stays silent until it is closed.
//
// Threads: Open, Start, Stop and the getters on the owner's thread; the callbacks
// on the reader thread, one at a time. The decoded frame passed to a callback is
// valid only during the call. The stop flag is atomic; Stop also interrupts a read
// that waits for the device.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct AVCodecParameters;
struct AVFormatContext;
struct AVFrame;
class ZvStreamDecoder;

class ZvCaptureReader {
public:
    struct Source {
        std::string format; // "video4linux2", "pulse", "alsa", "lavfi"
        std::string url;    // the device: "/dev/video0", a source name, a graph
        std::vector<std::pair<std::string, std::string>> options;
        bool paced = false; // deliver by the timestamps against the millisecond clock
    };
    using FrameCallback = std::function<void(const AVFrame*)>;

    // How a sound device of the catalogue is opened, from its display name
    // ("pulse:<source>" or "alsa:<device>"): asking for 48 kHz stereo 16-bit, in
    // blocks of about 23 ms (1024 sample frames at 44.1 kHz) where the sound system
    // lets the block size be chosen. False for a display name of another system.
    static bool SoundDeviceSource(const std::string& displayName, Source& source);

    ZvCaptureReader();
    ~ZvCaptureReader(); // Stop, then Close
    ZvCaptureReader(const ZvCaptureReader&) = delete;
    ZvCaptureReader& operator=(const ZvCaptureReader&) = delete;

    // Opens the device and the decoders of its first picture and first sound stream.
    // False (logged, everything released) when the device or no decoder opens.
    bool Open(const Source& source);
    void Close();

    bool HasVideo() const { return m_iVideoStream >= 0; }
    bool HasAudio() const { return m_iAudioStream >= 0; }
    // The connected formats; null for a stream the input does not have.
    const AVCodecParameters* VideoParameters() const;
    const AVCodecParameters* AudioParameters() const;

    // Starts the reader thread (once); a callback may be empty.
    void Start(FrameCallback onVideo, FrameCallback onAudio);
    // Stops and joins the reader thread; the input stays open.
    void Stop();
    bool IsReading() const { return m_bReading.load(); }

private:
    static int Interrupt(void* self);
    void ReadLoop();
    // Waits until the clock reaches the packet's time; false when stopped meanwhile.
    bool WaitForPacketTime(int64_t packetMs);

    Source m_source;
    AVFormatContext* m_pFormat = nullptr;
    int m_iVideoStream = -1;
    int m_iAudioStream = -1;
    ZvStreamDecoder* m_pVideoDecoder = nullptr; // owned
    ZvStreamDecoder* m_pAudioDecoder = nullptr; // owned
    FrameCallback m_onVideo;
    FrameCallback m_onAudio;
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bReading{false};
    std::thread m_thread;
    // Reader thread only: the pacing origin of a paced input.
    int64_t m_llFirstPacketMs = -1;
    uint64_t m_ullClockAtFirst = 0;
};
