#pragma once
// ZvAudioDeviceSink: plays PCM on one sound output device (Qt Multimedia, over PulseAudio) for the
// audio renderer filter. Write blocks until the bytes are taken into a small queue, and the queue
// drains only as fast as the device plays (while playing), so the writer is paced by the device.
// A device that goes away while open is noticed on a refill: the output is stopped, the sink
// closes for the writer and IsLost() says so until the next Open.
//
// Threads: Open/SetPlaying/Close on a control thread; Write on one streaming thread. The device
// (QAudioOutput) lives on the sink's own thread, made by Open and ended by Close, where a timer
// refills it every few milliseconds. m_mutex guards the queue and the flags; it is a leaf lock
// and is never held while the device is written. IsLost may be called from any thread.
#include <QAudioDeviceInfo>
#include <QByteArray>
#include <QList>
#include <QString>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

class QAudioOutput;
class QIODevice;
class QObject;
class QTimer;

class ZvAudioDeviceSink {
public:
    static constexpr int kQueueBytes = 8192;
    static constexpr int kRefillPeriodMs = 5;
    // How often (in refills) the device is looked for: every 200 ms.
    static constexpr int kDeviceCheckRefills = 40;

    ZvAudioDeviceSink();
    ~ZvAudioDeviceSink(); // closes
    ZvAudioDeviceSink(const ZvAudioDeviceSink&) = delete;
    ZvAudioDeviceSink& operator=(const ZvAudioDeviceSink&) = delete;

    // The sound output devices, one per name, as the device list reports them. Listing asks
    // every audio back-end, which is slow: list once and keep the device.
    static QList<QAudioDeviceInfo> Devices();

    // Opens the device for 16-bit PCM; false when it is gone or refuses the format.
    bool Open(const QAudioDeviceInfo& device, int sampleRate, int channels);
    void SetPlaying(bool playing);
    // Blocks until all bytes are queued; false when the sink is (or becomes) closed.
    bool Write(const char* data, int length);
    // Stops the device, wakes a blocked Write, ends the device thread. Idempotent.
    void Close();
    bool IsOpen();
    // The device went away (or failed) while open; the sink no longer plays.
    bool IsLost() const { return m_lost.load(); }

private:
    void RunOnDeviceThread(const std::function<void()>& work);
    void Refill(); // device thread
    bool DeviceGone(); // device thread
    void GiveUpDevice(); // device thread

    QThread m_thread;
    QObject* m_context = nullptr;    // lives on m_thread
    QAudioOutput* m_output = nullptr; // device thread
    QIODevice* m_io = nullptr;        // owned by m_output
    QTimer* m_timer = nullptr;        // device thread
    QByteArray m_pending;             // device thread: bytes the device did not take yet
    QAudioDeviceInfo m_device;        // device thread
    bool m_deviceListed = false;      // device thread: its back-end knew its format at the open
    int m_refillsSinceCheck = 0;      // device thread

    std::mutex m_mutex;
    std::condition_variable m_changed;
    QByteArray m_queue; // guarded by m_mutex
    bool m_open = false;
    bool m_playing = false;
    std::atomic<bool> m_lost{false};
};
