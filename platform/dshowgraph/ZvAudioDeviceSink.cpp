#include "platform/dshowgraph/ZvAudioDeviceSink.h"

#include <QAudioFormat>
#include <QAudioOutput>
#include <QMetaObject>
#include <QTimer>

ZvAudioDeviceSink::ZvAudioDeviceSink() = default;

ZvAudioDeviceSink::~ZvAudioDeviceSink()
{
    Close();
}

QList<QAudioDeviceInfo> ZvAudioDeviceSink::Devices()
{
    QList<QAudioDeviceInfo> devices;
    QStringList names;
    for (const QAudioDeviceInfo& d : QAudioDeviceInfo::availableDevices(QAudio::AudioOutput)) {
        if (names.contains(d.deviceName())) continue;
        names << d.deviceName();
        devices << d;
    }
    return devices;
}

namespace {
// The hand-off of a call to a device thread. The caller holds the mutex while it posts; the device
// thread takes it before it reads anything of the call, and signals the end under it. So the
// caller's writes come before the work and the work's before the caller goes on, also for the race
// checker, which does not see Qt's own event queue. Process-wide, because the device thread must
// reach it without reading the posted call first; calls are short (open and close).
std::mutex& CallMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::condition_variable& CallDone()
{
    static std::condition_variable done;
    return done;
}
} // namespace

void ZvAudioDeviceSink::RunOnDeviceThread(const std::function<void()>& work)
{
    std::unique_lock<std::mutex> lock(CallMutex());
    bool done = false;
    const bool posted = QMetaObject::invokeMethod(
        m_context,
        [&work, &done] {
            std::lock_guard<std::mutex> deviceLock(CallMutex());
            work();
            done = true;
            CallDone().notify_all();
        },
        Qt::QueuedConnection);
    if (posted) CallDone().wait(lock, [&done] { return done; });
}

bool ZvAudioDeviceSink::Open(const QAudioDeviceInfo& device, int sampleRate, int channels)
{
    Close();
    QAudioFormat format;
    format.setSampleRate(sampleRate);
    format.setChannelCount(channels);
    format.setSampleSize(16);
    format.setSampleType(QAudioFormat::SignedInt);
    format.setByteOrder(QAudioFormat::LittleEndian);
    format.setCodec(QStringLiteral("audio/pcm"));

    if (device.isNull() || !device.isFormatSupported(format)) return false;

    m_context = new QObject();
    m_context->moveToThread(&m_thread);
    m_thread.start();
    bool opened = false;
    m_lost = false;
    RunOnDeviceThread([&] {
        m_device = device;
        m_deviceListed = device.preferredFormat().isValid();
        m_refillsSinceCheck = 0;
        m_output = new QAudioOutput(device, format);
        // About 100 ms in the device: enough against scheduling jitter, short enough for a
        // programme that is watched while it is heard.
        m_output->setBufferSize(sampleRate * channels * 2 / 10);
        m_io = m_output->start();
        if (!m_io) {
            delete m_output;
            m_output = nullptr;
            return;
        }
        m_timer = new QTimer();
        m_timer->setInterval(kRefillPeriodMs);
        QObject::connect(m_timer, &QTimer::timeout, m_context, [this] { Refill(); });
        m_timer->start();
        opened = true;
    });
    if (!opened) {
        m_thread.quit();
        m_thread.wait();
        delete m_context;
        m_context = nullptr;
        return false;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_open = true;
    m_queue.clear();
    return true;
}

void ZvAudioDeviceSink::SetPlaying(bool playing)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_playing = playing;
}

bool ZvAudioDeviceSink::IsOpen()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_open;
}

bool ZvAudioDeviceSink::Write(const char* data, int length)
{
    int done = 0;
    std::unique_lock<std::mutex> lock(m_mutex);
    while (done < length) {
        m_changed.wait(lock, [this] { return !m_open || m_queue.size() < kQueueBytes; });
        if (!m_open) return false;
        const int take = std::min(length - done, kQueueBytes - int(m_queue.size()));
        m_queue.append(data + done, take);
        done += take;
    }
    return true;
}

void ZvAudioDeviceSink::Refill()
{
    if (!m_output || !m_io) return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_playing) return;
        if (m_pending.isEmpty() && !m_queue.isEmpty()) {
            m_pending = m_queue;
            m_queue.clear();
            m_changed.notify_all();
        }
    }
    if (DeviceGone()) {
        GiveUpDevice();
        return;
    }
    while (!m_pending.isEmpty()) {
        const int room = m_output->bytesFree();
        if (room <= 0) break;
        const qint64 written = m_io->write(m_pending.constData(), std::min<qint64>(room, m_pending.size()));
        if (written <= 0) break;
        m_pending.remove(0, int(written));
    }
}

bool ZvAudioDeviceSink::DeviceGone()
{
    // The output stops on its own only when its device fails (a write error, the sound server
    // gone).
    if (m_output->state() == QAudio::StoppedState) return true;
    // PulseAudio does not fail the stream of a sink that is removed: it moves it to another sink,
    // where the sound would go on unasked. Qt's PulseAudio back-end forgets the format of a removed
    // sink, which is what tells it here: a cheap lookup (listing the devices takes tens of
    // milliseconds), but one the back-end does not lock against its own updates, so it is made
    // only a few times a second.
    if (!m_deviceListed || ++m_refillsSinceCheck < kDeviceCheckRefills) return false;
    m_refillsSinceCheck = 0;
    return !m_device.preferredFormat().isValid();
}

void ZvAudioDeviceSink::GiveUpDevice()
{
    m_timer->stop();
    m_output->stop(); // no sound on whatever device the stream was moved to
    m_pending.clear();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lost = true;
    m_open = false;
    m_queue.clear();
    m_changed.notify_all();
}

void ZvAudioDeviceSink::Close()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = false;
        m_playing = false;
        m_queue.clear();
        m_changed.notify_all();
    }
    if (!m_context) return;
    RunOnDeviceThread([this] {
        delete m_timer;
        m_timer = nullptr;
        if (m_output) m_output->stop();
        delete m_output;
        m_output = nullptr;
        m_io = nullptr;
        m_pending.clear();
    });
    m_thread.quit();
    m_thread.wait();
    delete m_context;
    m_context = nullptr;
}
