#include "player/PCMWaveOutAudioOutputStream.h"

#include <QAudioDeviceInfo>
#include <QAudioFormat>
#include <QAudioOutput>
#include <QMetaObject>
#include <QTimer>

namespace {
constexpr uint64_t kMaxBufferBytes = 64ull * 1024 * 1024;
}

PCMWaveOutAudioOutputStream::PCMWaveOutAudioOutputStream(int sampleRate, int channels, int bits)
    : m_iSampleRate(sampleRate),
      m_iChannels(channels),
      m_iBits(bits),
      m_uiBufferSize(uint32_t(int64_t(channels) * bits * 192000 / 8))
{
}

PCMWaveOutAudioOutputStream::~PCMWaveOutAudioOutputStream()
{
    // The device and its thread go with the stream, whoever deletes it.
    Close();
    EndDeviceThread();
}

void PCMWaveOutAudioOutputStream::RunOnDeviceThread(const std::function<void()>& work)
{
    // A blocking queued call that waits on a std mutex and condition variable instead of Qt's
    // internal semaphore, which ThreadSanitizer cannot see. The caller holds the call mutex while
    // it posts; the device thread takes it before it reads anything of the call and signals the
    // end of the work under it. So the caller's writes come before the work and the work's writes
    // before the caller goes on, visibly to the race checker as well. The mutex is process-wide
    // because the device thread must reach it without reading the posted call first; the work
    // is short (device set-up and tear-down), so streams hardly ever wait for each other.
    std::unique_lock<std::mutex> lock(CallMutex());
    bool done = false;
    const bool posted = QMetaObject::invokeMethod(
        m_pDeviceContext,
        [&work, &done] {
            std::lock_guard<std::mutex> deviceLock(CallMutex());
            work();
            done = true;
            CallDone().notify_all();
        },
        Qt::QueuedConnection);
    if (posted)
        CallDone().wait(lock, [&done] { return done; });
}

std::mutex& PCMWaveOutAudioOutputStream::CallMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::condition_variable& PCMWaveOutAudioOutputStream::CallDone()
{
    static std::condition_variable done;
    return done;
}

void PCMWaveOutAudioOutputStream::EndDeviceThread()
{
    if (m_deviceThread.isRunning()) {
        m_deviceThread.quit();
        m_deviceThread.wait();
    }
    delete m_pDeviceContext;
    m_pDeviceContext = nullptr;
}

bool PCMWaveOutAudioOutputStream::Open()
{
    if (m_iState != kStateNew)
        return false;
    const uint64_t stride = (uint64_t(m_uiBufferSize) + 63) / 16 * 16;
    if (kBufferCount * stride > kMaxBufferBytes || kBufferCount < 2 || kBufferCount > 5)
        return false;
    if (m_iSampleRate <= 0 || m_iChannels <= 0 || m_iBits <= 0)
        return false;

    m_pDeviceContext = new QObject;
    m_pDeviceContext->moveToThread(&m_deviceThread);
    m_deviceThread.setObjectName(QStringLiteral("monitor-device"));
    m_deviceThread.start();

    bool opened = false;
    RunOnDeviceThread([this, &opened] {
        QAudioFormat format;
        format.setSampleRate(m_iSampleRate);
        format.setChannelCount(m_iChannels);
        format.setSampleSize(m_iBits);
        format.setCodec(QStringLiteral("audio/pcm"));
        format.setByteOrder(QAudioFormat::LittleEndian);
        format.setSampleType(m_iBits == 8 ? QAudioFormat::UnSignedInt : QAudioFormat::SignedInt);
        const QAudioDeviceInfo device = QAudioDeviceInfo::defaultOutputDevice();
        if (device.isNull() || !device.isFormatSupported(format))
            return;
        m_pOutput = new QAudioOutput(device, format);
        // The device holds kBufferCount chunks, as many as the rotating buffers of the refill.
        m_pOutput->setBufferSize(kBufferCount * kChunkBytes);
        m_pRefillTimer = new QTimer;
        m_pRefillTimer->setTimerType(Qt::PreciseTimer);
        m_pRefillTimer->setInterval(kRefillPeriodMs);
        QObject::connect(m_pRefillTimer, &QTimer::timeout, m_pDeviceContext, [this] { BufferCallback(); });
        opened = true;
    });
    if (!opened) {
        EndDeviceThread();
        return false;
    }
    m_iState = kStateReady;
    return true;
}

void PCMWaveOutAudioOutputStream::Start()
{
    if (m_iState != kStateReady)
        return;
    bool started = false;
    RunOnDeviceThread([this, &started] {
        m_partial.clear();
        m_pIo = m_pOutput->start();
        if (!m_pIo || m_pOutput->error() != QAudio::NoError) {
            m_pIo = nullptr;
            return;
        }
        m_pRefillTimer->start();
        started = true;
    });
    if (!started)
        return;
    WinCriticalSection::Locker lock(m_streamLock);
    m_iState = kStatePlaying;
}

void PCMWaveOutAudioOutputStream::Stop()
{
    if (m_iState != kStatePlaying)
        return;
    m_iState = kStateStopping;
    // A refill in progress finishes first (the device thread runs one thing at a time); later
    // ones see the state and do nothing.
    RunOnDeviceThread([this] {
        m_pRefillTimer->stop();
        m_pOutput->stop();
        m_pIo = nullptr;
        m_partial.clear();
    });
    WinCriticalSection::Locker lock(m_streamLock);
    m_iState = kStateReady;
}

void PCMWaveOutAudioOutputStream::Close()
{
    Stop();
    if (m_pOutput) {
        RunOnDeviceThread([this] {
            delete m_pRefillTimer;
            m_pRefillTimer = nullptr;
            delete m_pOutput;
            m_pOutput = nullptr;
        });
        EndDeviceThread();
        m_iState = kStateClosed;
    }
}

bool PCMWaveOutAudioOutputStream::Write(const ZvFrameHolder& frame)
{
    if (!frame || !frame->m_pData || frame->m_iLength <= 0)
        return false;
    WinCriticalSection::Locker lock(m_chunkLock);
    if (m_chunks.size() > kMaxWaitingChunks)
        return false;
    if (!m_leftover.isEmpty() &&
        (m_iLeftoverRate != frame->m_iSampleRate || m_iLeftoverChannels != frame->m_iAudioChannels))
        m_leftover.clear();
    // The frame is only read: its bytes are appended to the stream's own leftover.
    m_leftover.append(reinterpret_cast<const char*>(frame->m_pData), frame->m_iLength);
    m_iLeftoverRate = frame->m_iSampleRate;
    m_iLeftoverChannels = frame->m_iAudioChannels;
    if (m_leftover.size() < kChunkBytes)
        return false;
    // A leftover of exactly one chunk waits for more data.
    int used = 0;
    while (m_leftover.size() - used > kChunkBytes) {
        m_chunks.append(m_leftover.mid(used, kChunkBytes));
        used += kChunkBytes;
    }
    m_leftover.remove(0, used);
    return true;
}

void PCMWaveOutAudioOutputStream::Flush()
{
    WinCriticalSection::Locker lock(m_chunkLock);
    m_chunks.clear();
}

int PCMWaveOutAudioOutputStream::WaitingChunks()
{
    WinCriticalSection::Locker lock(m_chunkLock);
    return m_chunks.size();
}

int PCMWaveOutAudioOutputStream::LeftoverBytes()
{
    WinCriticalSection::Locker lock(m_chunkLock);
    return m_leftover.size();
}

void PCMWaveOutAudioOutputStream::BufferCallback()
{
    WinCriticalSection::Locker lock(m_streamLock);
    // Refill while the device has room for one more chunk and chunks are waiting.
    while (m_iState == kStatePlaying && m_pIo && m_pOutput->bytesFree() >= kChunkBytes) {
        if (!FillBuffer())
            break;
    }
}

bool PCMWaveOutAudioOutputStream::FillBuffer()
{
    if (m_partial.isEmpty()) {
        WinCriticalSection::Locker lock(m_chunkLock);
        if (m_chunks.isEmpty())
            return false;  // nothing to play yet; the next refill tries again
        m_partial = m_chunks.takeFirst();
    }
    const qint64 written = m_pIo->write(m_partial);
    if (written <= 0)
        return false;
    m_partial.remove(0, int(written));
    return m_partial.isEmpty();
}
