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
// When a read fails (the device went away, its sound server or driver failed it),
// the thread logs one line and opens the device again, every kReopenPeriodMs until
// it delivers (one line then) or the reader is stopped; meanwhile nothing is
// delivered. A reopened device must bring the same kinds of media as before.
//
// Threads: Open, Start, Stop and the getters on the owner's thread, the getters
// only while the reader thread is not running (it replaces the input when it opens
// the device again); the callbacks on the reader thread, one at a time. The decoded
// frame passed to a callback is valid only during the call. The stop flag is
// atomic; Stop also interrupts a read or an open that waits for the device.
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

    // Pause before the first attempt to open a failed device again, and between attempts.
    static constexpr int kFirstReopenPauseMs = 100;
    static constexpr int kReopenPeriodMs = 500;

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
    // How often the device was opened again after it stopped delivering. The callbacks run on the
    // reader thread after the reopen is counted, so a callback that sees a new count knows that
    // what it gets now follows a gap.
    int Reopens() const { return m_iReopens.load(); }

private:
    static int Interrupt(void* self);
    // Opens m_source: the input, its decoders and stream indices. False (logged unless quiet)
    // with nothing kept.
    bool OpenInput(bool quiet);
    // Releases what OpenInput made; the reader thread is not running, or is the caller.
    void CloseInput();
    void ReadLoop();
    // Reader thread: after a failed read, opens the device again until it opens or the reader
    // is stopped (false).
    bool Reopen(int readError);
    // Waits `ms`; false when stopped meanwhile.
    bool Pause(int ms);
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
    std::atomic<int> m_iReopens{0};
    std::thread m_thread;
    // Reader thread only: the pacing origin of a paced input.
    int64_t m_llFirstPacketMs = -1;
    uint64_t m_ullClockAtFirst = 0;
};
