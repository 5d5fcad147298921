/*
 * Paces audio blocks from a feeding thread into an encoder. InputData appends to a bounded queue,
 * Run takes blocks from its front as their time stamps fall due, and the encoder passes its result
 * to the RTMP output linked in Start. Encoder and output exist only from Start to Stop.
 */
#include "guest/ZvLocalAudioFilter.h"

#include "encoder/ZvAudioEncoder.h"
#include "output/ZvRtmpAudioOutputFilter.h"
#include "service/ZvTimeClock.h"

#include <chrono>

ZvLocalAudioFilter::ZvLocalAudioFilter(const ZvAudioEncoderParam& audio, const QByteArray& pushUrl, int pushIndex)
    : m_audio(audio), m_pushUrl(pushUrl), m_pushIndex(pushIndex)
{
}

ZvLocalAudioFilter::~ZvLocalAudioFilter()
{
    Stop();
}

int ZvLocalAudioFilter::Start()
{
    if (!m_encoder) {
        m_encoder = std::make_unique<ZvAudioEncoder>(m_audio);
        m_encoder->Start();
    }
    if (!m_output) {
        m_output = std::make_unique<ZvRtmpAudioOutputFilter>(m_pushIndex, QString::fromLocal8Bit(m_pushUrl),
                                                             QStringLiteral("localaudio"));
        m_output->SetName(QStringLiteral("rtmp"), m_pushIndex);
        m_output->Start();
    }
    // Started only once the encoder exists, since Run uses it unchecked. An earlier Stop leaves
    // m_stop set, so it is cleared first.
    if (!m_worker.joinable()) {
        m_stop = false;
        m_worker = std::thread(&ZvLocalAudioFilter::Run, this);
    }
    m_encoder->AddNext(m_output.get());
    return ZvFilter::Start();
}

int ZvLocalAudioFilter::Stop()
{
    m_stop = true;
    ZvFilter::Stop();
    // The worker must be gone before the encoder is deleted, and the encoder unlinked before its
    // output is.
    if (m_worker.joinable())
        m_worker.join();
    if (m_encoder) {
        m_encoder->ClearNext();
        m_encoder->Stop();
        m_encoder.reset();
    }
    if (m_output) {
        m_output->Stop();
        m_output.reset();
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_queue.clear();
    return 0;
}

int ZvLocalAudioFilter::InputData(ZvFrameHolder& frame)
{
    if (!frame || frame->m_iMediaType != ZV_MEDIA_AUDIO)
        return 0;
    std::lock_guard<std::mutex> lock(m_mutex);
    // A full queue refuses the new block and keeps the older ones.
    if (m_queue.size() < kMaxQueuedFrames)
        m_queue.push_back(frame);
    return 0;
}

size_t ZvLocalAudioFilter::QueuedFrames()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_queue.size();
}

void ZvLocalAudioFilter::Run()
{
    while (!m_stop) {
        // The signed difference below survives the clock's wrap: at now 0xFFFFFFF0, a stamp of
        // 0x10 is 32 ms ahead and waits.
        const uint32_t now = TimeGetTimeMs();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            while (!m_queue.empty() && !m_stop) {
                ZvFrameHolder& oldest = m_queue.front();
                // A block stamped in the future waits, and so do the blocks behind it.
                if (int32_t(oldest->m_uiTimestamp - now) > 0)
                    break;
                m_encoder->InputData(oldest);
                m_queue.pop_front();
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kPaceMs));
    }
}
