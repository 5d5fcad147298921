#include "cg/ZvCGProcessFilter.h"

#include "cg/ZVCG.h"
#include "cg/ZVCGChannel.h"
#include "cg/ZVCGGlobalSetting.h"
#include "cg/ZVCGJsonThread.h"
#include "cg/MyZVCGGlobalThread.h"
#include "cg/ZVCGSubItem.h"
#include "cg/ZvCGChannelPicture.h"
#include "cg/ZvCGLocalTitles.h"
#include "cg/ZvCGPageEntry.h"
#include "cg/ZvCGRemoteServer.h"
#include "core/EventManager.h"
#include "core/ZvIniConfig.h"
#include "core/ZvLogging.h"
#include "core/ZvRepeatedLog.h"
#include "core/events/InputEvents.h"
#include "framework/ZvPixelFormat.h"
#include "framework/ZvTotalFilterMap.h"

#include <QThread>

#include <algorithm>
#include <atomic>

#include <cstring>

extern "C" {
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace {

// Bytes kept free behind a converted picture: swscale's vector stores may
// reach past the last row.
constexpr int kScalerSlack = 256;

// Sets the alpha byte of every BGRA pixel to 255, in place.
void MakeOpaque(uint8_t* data, int64_t pixels)
{
    auto* words = reinterpret_cast<uint32_t*>(data);
    for (int64_t i = 0; i < pixels; ++i)
        words[i] |= 0xFF000000u; // BGRA in memory: alpha is the high byte of each little-endian word
}

} // namespace

ZvCGProcessFilter::ZvCGProcessFilter(const QString& pathName, int width, int height, int channelCount,
                                     int frameRate, bool programmeBus, bool serverFlag, int defaultPort)
    : ZvFilter(false)
    , m_programmeBus(programmeBus)
    , m_width(width)
    , m_height(height)
    , m_frameRate(frameRate)
    , m_pathName(pathName)
    , m_serverFlag(serverFlag)
    , m_defaultPort(defaultPort)
{
    if (ZVCGGlobalSetting* store = ZVCGGlobalSetting::GetInstance()) {
        store->SetFrameRate(frameRate);
        store->SetWidth(width);
        store->SetHeight(height);
    }
    for (int i = 0; i <= std::max(channelCount, 0); ++i)
        m_channels.push_back(std::make_unique<ZvCGChannelPicture>());

    const int port = ZvCGRemoteServer::ReadPort(defaultPort);
    ZVLOG_WARNING("The port is :%d", port);
    if (m_serverFlag)
        OpenRemoteServer(port);
    m_localTitles = std::make_unique<ZvCGLocalTitles>(m_programmeBus, &m_pageMutex, &m_pages);

    EventManager* bus = EventManager::instance();
    if (!bus)
        return;
    connect(bus, &EventManager::SignalClearAllCG, this, &ZvCGProcessFilter::SlotsSignalClearAllCG,
            Qt::DirectConnection);
    if (m_pathName == QLatin1String("PVM")) {
        connect(bus, &EventManager::inputPVMCGSend, this, &ZvCGProcessFilter::SlotsPVMCG);
        connect(bus, &EventManager::inputPVMCGCancle, this, &ZvCGProcessFilter::SlotsDelPVMCG);
    } else if (m_pathName == QLatin1String("PGM")) {
        connect(bus, &EventManager::inputPGMCGSend, this, &ZvCGProcessFilter::SlotsPGMCG);
        connect(bus, &EventManager::inputPGMCGCancle, this, &ZvCGProcessFilter::SlotsDelPGMCG);
    }
    connect(bus, &EventManager::InputLocalCGInfo, this, &ZvCGProcessFilter::slotsInputLocalCGInfo);
}

void ZvCGProcessFilter::OpenRemoteServer(int port)
{
    // The port the operator was last told is held elsewhere (0: none); told again only after a
    // server of this process listened on it.
    static std::atomic<int> s_toldPort{0};
    m_remoteServer = new ZvCGRemoteServer(m_width, m_height, this);
    if (m_remoteServer->Listen(quint16(port))) {
        int told = port;
        s_toldPort.compare_exchange_strong(told, 0);
        return;
    }
    // The picture-in-picture instances try the programme's port after it: their failure is the
    // rule and stays silent. Any other holder keeps remote title editors out.
    if (ZvCGRemoteServer::ServedInThisProcess(quint16(port)) || s_toldPort.exchange(port) == port)
        return;
    ZVLOG_WARNING("title server: port %d is taken by another program; remote titles are off", port);
    if (EventManager* bus = EventManager::instance())
        emit bus->NotifyMsg(QStringLiteral("远程CG端口%1被其他程序占用，远程CG已关闭").arg(port), 0);
}

ZvCGProcessFilter::~ZvCGProcessFilter()
{
    if (EventManager* bus = EventManager::instance())
        disconnect(bus, nullptr, this, nullptr);
    ZvTotalFilterMap::GetInstance()->UnlinkFromAll(this); // in case Stop was not called
    delete m_remoteServer;
    m_remoteServer = nullptr;
    m_localTitles->DestroyAll();
    // Pages first: their live-channel layers let go of the channel pictures.
    for (ZvCGPageEntry* entry : TakeAllEntries())
        ReleaseEntry(entry);
    m_channels.clear();
}

ZvCGChannelPicture* ZvCGProcessFilter::GetChannelPicture(int channel) const
{
    if (channel < 0 || channel >= int(m_channels.size()))
        return nullptr;
    return m_channels[size_t(channel)].get();
}

int ZvCGProcessFilter::GetPageCount()
{
    std::lock_guard<std::mutex> lock(m_pageMutex);
    return m_pages.size();
}

QList<ZVCG*> ZvCGProcessFilter::GetPages()
{
    std::lock_guard<std::mutex> lock(m_pageMutex);
    QList<ZVCG*> pages;
    for (ZvCGPageEntry* entry : m_pages)
        if (entry->page)
            pages.append(entry->page);
    return pages;
}

int ZvCGProcessFilter::Start()
{
    ZvTotalFilterMap* registry = ZvTotalFilterMap::GetInstance();
    ZvFilter* previous = registry->GetFilter(GetName());
    if (previous && previous != this) {
        // A rebuilt mixer makes its new overlay before the old one goes: the
        // channel players move over to the new one.
        const QStringList feeders = registry->UnlinkFromAll(previous);
        registry->RemoveFilterIfSame(GetName(), previous);
        for (const QString& feeder : feeders)
            registry->AddFilterNext(feeder, this);
    }
    return ZvFilter::Start();
}

int ZvCGProcessFilter::Stop()
{
    // A player still listing this filter would deliver to freed memory once
    // the mixer deletes it.
    ZvTotalFilterMap* registry = ZvTotalFilterMap::GetInstance();
    registry->UnlinkFromAll(this);
    return ZvFilter::Stop();
}

// --- Pages on and off the air (GUI thread) ---

void ZvCGProcessFilter::SlotsPGMCG(QByteArray strJson, QUuid uuid)
{
    Send(QStringLiteral("PGM"), strJson, uuid);
}

void ZvCGProcessFilter::SlotsPVMCG(QByteArray strJson, QUuid uuid)
{
    Send(QStringLiteral("PVM"), strJson, uuid);
}

void ZvCGProcessFilter::SlotsDelPGMCG(QUuid uuid)
{
    Cancel(QStringLiteral("PGM"), uuid);
}

void ZvCGProcessFilter::SlotsDelPVMCG(QUuid uuid)
{
    Cancel(QStringLiteral("PVM"), uuid);
}

void ZvCGProcessFilter::Send(const QString& path, const QByteArray& page, const QUuid& id)
{
    if (m_pathName != path)
        return;
    auto* resolver = new ZVCGJsonThread(page, id, QString());
    connect(resolver, &ZVCGJsonThread::signalResolveCGReady, this, &ZvCGProcessFilter::AddCGInPGMFromThread);
    {
        // A page sent again under its id (its texts edited) keeps its place and is drawn as
        // it was until the new page object replaces it; a second entry would outlive the
        // cancel of that id.
        std::lock_guard<std::mutex> lock(m_pageMutex);
        const bool listed = std::any_of(m_pages.begin(), m_pages.end(),
                                        [&id](const ZvCGPageEntry* entry) { return entry->id == id; });
        if (!listed)
            m_pages.append(new ZvCGPageEntry{id, nullptr, false});
    }
    emit resolver->signalBeginResolve();
}

void ZvCGProcessFilter::AddCGInPGMFromThread(ZVCG* pCG, QUuid uuid, QString strFileName, void* pUserData)
{
    Q_UNUSED(strFileName);
    if (auto* resolver = static_cast<ZVCGJsonThread*>(pUserData))
        resolver->deleteLater();
    if (!pCG)
        return;

    // Layers draw through their item windows, so a page on air needs them
    // although its canvas is never shown.
    pCG->CreateCanvas();
    for (ZVCGSubItem* layer : pCG->GetItems()) {
        if (layer->GetType() != 4)
            continue;
        auto* channelLayer = static_cast<ZVCGChannel*>(layer);
        if (ZvCGChannelPicture* channel = GetChannelPicture(channelLayer->GetChannel()))
            channelLayer->AttachChannelPicture(channel);
    }
    pCG->PreviewCartoons(true, -1, -1);
    pCG->StartPlay(true);

    ZVCG* replaced = nullptr;
    bool listed = false;
    {
        std::lock_guard<std::mutex> lock(m_pageMutex);
        for (ZvCGPageEntry* entry : m_pages) {
            if (entry->id != uuid)
                continue;
            replaced = entry->page;
            entry->page = pCG;
            listed = true;
            break;
        }
    }
    if (replaced)
        ReleasePage(replaced, true);
    if (!listed)
        ReleasePage(pCG, true); // cancelled while it was being resolved
}

void ZvCGProcessFilter::Cancel(const QString& path, const QUuid& id)
{
    if (m_pathName != path)
        return;
    ZvCGPageEntry* found = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_pageMutex);
        for (int i = 0; i < m_pages.size(); ++i) {
            if (m_pages[i]->id == id) {
                found = m_pages.takeAt(i);
                break;
            }
        }
    }
    // Off the list, the page can no longer be drawn: release it unlocked.
    if (found)
        ReleaseEntry(found);
}

std::vector<ZvCGPageEntry*> ZvCGProcessFilter::TakeAllEntries()
{
    std::lock_guard<std::mutex> lock(m_pageMutex);
    std::vector<ZvCGPageEntry*> entries(m_pages.begin(), m_pages.end());
    m_pages.clear();
    return entries;
}

void ZvCGProcessFilter::SlotsSignalClearAllCG()
{
    // The local titles are taken off the list and destroyed by their owner.
    m_localTitles->DestroyAll();
    for (ZvCGPageEntry* entry : TakeAllEntries())
        ReleaseEntry(entry);
}

void ZvCGProcessFilter::SlotsClearPGMCG()
{
    if (m_pathName == QLatin1String("PGM"))
        SlotsSignalClearAllCG();
}

void ZvCGProcessFilter::SlotsClearPVMCG()
{
    if (m_pathName == QLatin1String("PVM"))
        SlotsSignalClearAllCG();
}

void ZvCGProcessFilter::slotsInputLocalCGInfo(InputEvents::CLoaclCGInfo localcginfo)
{
    m_localTitles->Apply(localcginfo);
}

void ZvCGProcessFilter::slotDelConnect(QString peer)
{
    if (m_remoteServer)
        m_remoteServer->slotDelConnect(peer);
}

void ZvCGProcessFilter::ReleaseEntry(ZvCGPageEntry* entry)
{
    if (entry->page)
        ReleasePage(entry->page, entry->deleteAtOnce);
    delete entry;
}

void ZvCGProcessFilter::ReleasePage(ZVCG* page, bool deleteAtOnce)
{
    page->DestroyCanvas();
    // A page lives on the CG thread; deleting it "at once" from another thread
    // would destroy QObjects outside their thread, so such a page still goes
    // to the CG thread.
    if (deleteAtOnce && page->thread() == QThread::currentThread())
        delete page;
    else
        PostDestroyCG(page);
}

// --- Frames ---

bool ZvCGProcessFilter::HasPendingData()
{
    std::lock_guard<std::mutex> lock(m_pageMutex);
    return !m_pages.isEmpty();
}

int ZvCGProcessFilter::ProcessFrame(ZvFrameHolder& frame)
{
    if (!frame || !frame->m_pData || frame->m_iWidth <= 0 || frame->m_iHeight <= 0)
        return 0;
    const int width = frame->m_iWidth;
    const int height = frame->m_iHeight;
    const int64_t bytes = int64_t(width) * height * 4;
    if (frame->m_iLength < bytes)
        return 0;

    // The frame becomes opaque, and the pages are drawn straight into its
    // buffer: the picture below is the frame's own memory, unshared, so the
    // painter does not copy it.
    MakeOpaque(frame->m_pData, int64_t(width) * height);
    std::lock_guard<std::mutex> lock(m_pageMutex);
    if (m_pages.isEmpty())
        return 0;
    ZVCGLayerPicture target;
    target.image = QImage(frame->m_pData, width, height, width * 4, QImage::Format_RGB32);
    target.baseRect = QRectF(0, 0, width, height);
    target.curRect = target.baseRect;
    for (ZvCGPageEntry* entry : m_pages) {
        if (entry->page)
            target = entry->page->Render(std::move(target));
    }
    // Should a page have replaced the picture, its bytes are copied back.
    const uchar* drawn = target.image.constBits();
    if (drawn && drawn != frame->m_pData && target.image.sizeInBytes() >= bytes &&
        target.image.bytesPerLine() == width * 4)
        std::memcpy(frame->m_pData, drawn, size_t(bytes));
    return 0;
}

int ZvCGProcessFilter::InputData(ZvFrameHolder& frame)
{
    if (!frame || frame->m_iMediaType != ZV_MEDIA_VIDEO)
        return 0;
    const int64_t channel = frame->m_llChannel;
    if (channel <= 0 || channel >= int64_t(m_channels.size()))
        return 0;
    ZvCGChannelPicture& slot = *m_channels[size_t(channel)];
    {
        std::lock_guard<std::mutex> lock(slot.mutex);
        if (slot.users <= 0)
            return 0;
    }
    QImage picture;
    if (frame->m_iPictureKind == ZV_PICTURE_RGB32) {
        if (frame->m_pData && frame->m_iWidth > 0 && frame->m_iHeight > 0 &&
            frame->m_iLength >= frame->m_iWidth * frame->m_iHeight * 4)
            picture = QImage(frame->m_pData, frame->m_iWidth, frame->m_iHeight, frame->m_iWidth * 4,
                             QImage::Format_ARGB32)
                          .convertToFormat(QImage::Format_RGB32);
    } else {
        picture = ConvertToARGB32(*frame);
    }
    if (picture.isNull())
        return 0;
    std::lock_guard<std::mutex> lock(slot.mutex);
    slot.picture.swap(picture);
    return 0;
}

QImage ZvCGProcessFilter::ConvertToARGB32(const CFrameHolder& frame)
{
    const AVPixelFormat format = ZvToAvPixelFormat(frame.m_iPixelFormat);
    if (!ZvHoldsWholePicture(frame, format))
        return QImage();
    const int width = frame.m_iWidth;
    const int height = frame.m_iHeight;
    SwsContext* sws = sws_getCachedContext(nullptr, width, height, format, width, height, AV_PIX_FMT_BGRA,
                                           SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
    if (!sws) {
        ZVLOG_WARNING_REPEATED("sws_getCachedContext error ");
        return QImage();
    }
    uint8_t* srcData[4] = {};
    int srcLines[4] = {};
    av_image_fill_arrays(srcData, srcLines, frame.m_pData, format, width, height, 1);

    QImage picture(width, height + (kScalerSlack + width * 4 - 1) / (width * 4), QImage::Format_ARGB32);
    picture.fill(0);
    uint8_t* dstData[4] = {picture.bits(), nullptr, nullptr, nullptr};
    int dstLines[4] = {int(picture.bytesPerLine()), 0, 0, 0};
    const int rows = sws_scale(sws, srcData, srcLines, 0, height, dstData, dstLines);
    sws_freeContext(sws);
    if (rows < 0) {
        ZVLOG_WARNING_REPEATED("sws_scale error m_uiIndex ");
        return QImage();
    }
    return picture.copy(0, 0, width, height);
}
