/*
 * Opens and closes one sound-card playback graph in answer to event bus signals and feeds it PCM
 * frames from the filter chain. A start event for this device builds the graph on the calling
 * thread, hands it to the render thread and publishes the pointer under m_mutex, which InputData
 * takes for each audio frame. TearDown is the common way out for stop events, restarts, Stop and
 * destruction: it ends the thread before it unpublishes and deletes the graph.
 */
#include "output/ZvAuidoRendererCategoryFilter.h"

#include "core/EventManager.h"
#include "output/ZvAudioRenderOutput.h"

ZvAuidoRendererCategoryFilter::ZvAuidoRendererCategoryFilter(const QString& rendererName)
    : ZvFilter(false), m_strRendererName(rendererName)
{
    m_renderThread.setObjectName(QStringLiteral("SoundPlay"));
}

ZvAuidoRendererCategoryFilter::~ZvAuidoRendererCategoryFilter()
{
    TearDown();
}

int ZvAuidoRendererCategoryFilter::Start()
{
    if (EventManager* bus = EventManager::instance()) {
        connect(bus, &EventManager::inputSoundCardStart, this, &ZvAuidoRendererCategoryFilter::slotsSoundCardStart);
        connect(bus, &EventManager::inputSoundCardStop, this, &ZvAuidoRendererCategoryFilter::slotsSoundCardStop);
    }
    return ZvFilter::Start();
}

int ZvAuidoRendererCategoryFilter::Stop()
{
    if (EventManager* bus = EventManager::instance()) {
        disconnect(bus, &EventManager::inputSoundCardStart, this, &ZvAuidoRendererCategoryFilter::slotsSoundCardStart);
        disconnect(bus, &EventManager::inputSoundCardStop, this, &ZvAuidoRendererCategoryFilter::slotsSoundCardStop);
    }
    // The bus is disconnected first, so no later start event can build a new graph in a stopped
    // filter.
    TearDown();
    return ZvFilter::Stop();
}

int ZvAuidoRendererCategoryFilter::InputData(ZvFrameHolder& frame)
{
    if (!frame || frame->m_iMediaType != ZV_MEDIA_AUDIO) return -1;
    // Held until the frame is queued, so TearDown cannot take the pointer and delete the graph in
    // the middle of a push.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_pRenderOutput) return 0;
    ZvFrameQueue& queue = m_pRenderOutput->Queue();
    // The count is checked before the push, so one frame more than the allowance can wait: with
    // nDelay 3 the allowance is 4, and a fifth frame is still queued.
    if (queue.Count() > m_iQueueAllowance) return -1;
    queue.PushBack(frame);
    return 0;
}

bool ZvAuidoRendererCategoryFilter::IsPlaying()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pRenderOutput != nullptr;
}

bool ZvAuidoRendererCategoryFilter::DeviceLost()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pRenderOutput && m_pRenderOutput->DeviceLost();
}

int ZvAuidoRendererCategoryFilter::QueueAllowance()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_iQueueAllowance;
}

ZvAudioRenderOutput* ZvAuidoRendererCategoryFilter::RenderOutput()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pRenderOutput;
}

bool ZvAuidoRendererCategoryFilter::IsMine(const QString& name) const
{
    // Names are compared as the bytes the system keeps them in.
    return name.toLocal8Bit() == m_strRendererName.toLocal8Bit();
}

void ZvAuidoRendererCategoryFilter::TearDown()
{
    m_renderThread.quit();
    // Returns at once when the thread is not running, so TearDown may be called with no graph or
    // twice in a row.
    m_renderThread.wait();
    ZvAudioRenderOutput* old = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        old = m_pRenderOutput;
        m_pRenderOutput = nullptr;
    }
    // Deleted outside the mutex: stopping the graph waits for the device, and InputData must not
    // wait that long. Nothing can reach it any more.
    delete old;
}

void ZvAuidoRendererCategoryFilter::slotsSoundCardStart(const OutputEvents::SoundCardStart& event)
{
    if (!IsMine(event.strDeviceName)) return;
    // A repeated start replaces the running graph, and the old one is gone before the new one is
    // created. If start() then fails, the filter stays without a graph.
    TearDown();

    auto* output = new ZvAudioRenderOutput(m_strRendererName);
    if (output->start() != 0) {
        delete output;
        return;
    }
    connect(output, &ZvAudioRenderOutput::signalDeviceLost, this, &ZvAuidoRendererCategoryFilter::signalDeviceLost);
    output->slotsOpen(); // queues the first push
    // Events already posted to the object move with it, so the first push waits for the render
    // thread's event loop.
    output->moveToThread(&m_renderThread);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_iQueueAllowance = event.nDelay + 1;
        m_pRenderOutput = output;
    }
    // Started last, so the pointer and the allowance are in place before the first push runs.
    m_renderThread.start();
}

void ZvAuidoRendererCategoryFilter::slotsSoundCardStop(const OutputEvents::SoundCardStop& event)
{
    if (!IsMine(event.strDeviceName)) return;
    TearDown();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_iQueueAllowance = 1;
}
