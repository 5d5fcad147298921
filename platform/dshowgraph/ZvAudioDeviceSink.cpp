#include "platform/dshowgraph/ZvAudioDeviceSink.h"

#include <QAudioDeviceInfo>
#include <QAudioFormat>
#include <QAudioOutput>
#include <QMetaObject>
#include <QTimer>

ZvAudioDeviceSink::ZvAudioDeviceSink() = default;

ZvAudioDeviceSink::~ZvAudioDeviceSink()
{
    Close();
}

QStringList ZvAudioDeviceSink::DeviceNames()
{
    QStringList names;
    for (const QAudioDeviceInfo& d : QAudioDeviceInfo::availableDevices(QAudio::AudioOutput))
        if (!names.contains(d.deviceName())) names << d.deviceName();
    return names;
}

void ZvAudioDeviceSink::RunOnDeviceThread(const std::function<void()>& work)
{
    std::mutex doneMutex;
    std::condition_variable doneSignal;
    bool done = false;
    const bool posted = QMetaObject::invokeMethod(
        m_context,
        [&] {
            work();
            std::lock_guard<std::mutex> lock(doneMutex);
            done = true;
            doneSignal.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock<std::mutex> lock(doneMutex);
    if (posted) doneSignal.wait(lock, [&] { return done; });
}

bool ZvAudioDeviceSink::Open(const QString& deviceName, int sampleRate, int channels)
{
    Close();
    QAudioFormat format;
    format.setSampleRate(sampleRate);
    format.setChannelCount(channels);
    format.setSampleSize(16);
    format.setSampleType(QAudioFormat::SignedInt);
    format.setByteOrder(QAudioFormat::LittleEndian);
    format.setCodec(QStringLiteral("audio/pcm"));

    QAudioDeviceInfo device;
    bool found = false;
    for (const QAudioDeviceInfo& d : QAudioDeviceInfo::availableDevices(QAudio::AudioOutput)) {
        if (d.deviceName() == deviceName) {
            device = d;
            found = true;
            break;
        }
    }
    if (!found || !device.isFormatSupported(format)) return false;

    m_context = new QObject();
    m_context->moveToThread(&m_thread);
    m_thread.start();
    bool opened = false;
    RunOnDeviceThread([&] {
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
    while (!m_pending.isEmpty()) {
        const int room = m_output->bytesFree();
        if (room <= 0) break;
        const qint64 written = m_io->write(m_pending.constData(), std::min<qint64>(room, m_pending.size()));
        if (written <= 0) break;
        m_pending.remove(0, int(written));
    }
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
