/*
 * Keeps the newest picture of each player and shows a composition of them on one monitor. Players
 * deliver through InputData, which puts the picture in its slot; the thread made by Start runs
 * RenderLoop, which has ComposeOutput build a screen picture from the layout and the slots and
 * then presents it in the window. Start fills in the layout before the thread exists. Stop ends
 * the deliveries, the window and the thread, in that order, and only then can the destructor
 * release slots and scaler.
 */
#include "output/ZvGraphicsCardFilter.h"

#include "core/ZvLogging.h"
#include "core/ZvRepeatedLog.h"
#include "core/ZvMonitorInfo.h"
#include "core/ZvProjectModel.h"
#include "framework/ZvPixelFormat.h"
#include "framework/ZvTotalFilterMap.h"
#include "mixing/ZVPlayerFilter.h"
#include "output/QGraphicsCardOutputWindow.h"
#include "platform/ZvSleep.h"

#include <libyuv.h>

extern "C" {
#include <libavutil/imgutils.h>
}

extern "C" {
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
const QString kPlayerPrefix = QStringLiteral("player");
}

// Seeds the slots with the players' last frames, so a composition has something to show before a
// player delivers again. A missing player, or a filter of another class under that name, leaves
// its slot empty.
ZvGraphicsCardFilter::ZvGraphicsCardFilter() : ZvFilter(false)
{
    ZvTotalFilterMap* registry = ZvTotalFilterMap::GetInstance();
    for (int i = 0; i < kSlotCount; ++i) {
        if (auto* player = dynamic_cast<ZVPlayerFilter*>(registry->GetFilter(kPlayerPrefix, i)))
            m_slots[size_t(i)] = player->GetLastFrame();
    }
}

// Stop has to come first: it joins the render thread, which reads the slots and uses the scaler
// released after it.
ZvGraphicsCardFilter::~ZvGraphicsCardFilter()
{
    Stop();
    for (ZvFrameHolder& slot : m_slots) slot.reset();
    sws_freeContext(m_pScaler);
}

// Size and views change under one lock, so a composition cannot pair a new screen size with old
// view positions.
void ZvGraphicsCardFilter::SetLayout(int width, int height, const std::deque<ZvDisplayView>& views)
{
    std::lock_guard<std::mutex> lock(m_layoutMutex);
    m_iOutputWidth = width;
    m_iOutputHeight = height;
    m_views = views;
}

// The holder returned keeps its picture alive even if InputData refills the slot meanwhile, so the
// slot mutex need not be held while scaling.
ZvFrameHolder ZvGraphicsCardFilter::SlotPicture(int slot)
{
    if (slot < 0 || slot >= kSlotCount) return {};
    std::lock_guard<std::mutex> lock(m_slotMutexes[size_t(slot)]);
    return m_slots[size_t(slot)];
}

// The lock covers only the reading of the pointer. Stop deletes the window, so the pointer must
// not be kept beyond it.
QGraphicsCardOutputWindow* ZvGraphicsCardFilter::Window()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pWindow;
}

int ZvGraphicsCardFilter::Start()
{
    std::vector<ZvMonitorInfo> monitors;
    EnumMonitors(monitors);
    if (monitors.empty()) return -1;

    std::deque<ZvDisplayView> views;
    if (ZvProjectModel* project = ZvProjectModel::Instance()) project->GetDisplayViews(views);

    m_iHighestInput = 4;
    ZvTotalFilterMap* registry = ZvTotalFilterMap::GetInstance();
    // Registers for players 0 to 5 (m_iHighestInput + 1). On a first start, frames that arrive
    // before m_bRunning is set are turned away by InputData.
    for (int i = 0; i <= m_iHighestInput + 1; ++i) registry->AddFilterNext(kPlayerPrefix, i, this);

    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_pWindow) m_pWindow = new QGraphicsCardOutputWindow();
    // The first monitor stands in when none has the index m_iScreen.
    ZvMonitorInfo chosen = monitors.front();
    for (const ZvMonitorInfo& m : monitors)
        if (m.index == m_iScreen) chosen = m;
    const int width = std::abs(chosen.right - chosen.left);
    const int height = std::abs(chosen.bottom - chosen.top);
    // Takes m_layoutMutex while m_mutex is held. ComposeOutput releases m_layoutMutex before
    // RenderLoop takes m_mutex, so the two are not nested the other way round.
    SetLayout(width, height, views);
    m_pWindow->setWindowFlags(m_pWindow->windowFlags() | Qt::FramelessWindowHint);
    m_pWindow->move(chosen.left, chosen.top);
    m_pWindow->resize(width, height);
    m_pWindow->show();
    // A repeated Start refreshes layout and window but makes no second thread. The flag goes up
    // before the thread begins, otherwise RenderLoop could find it false and leave at once.
    if (!m_bRunning) {
        m_bRunning = true;
        m_renderThread = std::thread([this] { RenderLoop(); });
    }
    return ZvFilter::Start();
}

int ZvGraphicsCardFilter::Stop()
{
    ZvTotalFilterMap* registry = ZvTotalFilterMap::GetInstance();
    for (int i = 0; i < kSlotCount; ++i) registry->RemoveFilterNext(kPlayerPrefix, i, this);
    {
        // The window is deleted under m_mutex, the lock RenderLoop holds while presenting, so it
        // cannot vanish in the middle of PresentFrame.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_bRunning) {
            if (m_pWindow) {
                m_pWindow->AllowClose();
                delete m_pWindow;
                m_pWindow = nullptr;
            }
            m_bRunning = false;
        }
    }
    // Joined after m_mutex is released: the render thread may be waiting for that mutex to present
    // its last picture, and a join under the lock would deadlock.
    if (m_renderThread.joinable()) m_renderThread.join();
    return ZvFilter::Stop();
}

int ZvGraphicsCardFilter::InputData(ZvFrameHolder& frame)
{
    if (!frame || frame->m_iMediaType != ZV_MEDIA_VIDEO) return -1;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_bRunning || !m_pWindow) return -1;
    const int64_t slot = frame->m_llChannel;
    // Compared as 64 bits before the cast to an index. A frame from a channel outside 0 to 5 is
    // dropped, yet the call still returns 0.
    if (slot >= 0 && slot <= m_iHighestInput + 1) {
        std::lock_guard<std::mutex> slotLock(m_slotMutexes[size_t(slot)]);
        m_slots[size_t(slot)] = frame;
    }
    return 0;
}

ZvFrameHolder ZvGraphicsCardFilter::NewPicture(int width, int height) const
{
    ZvFrameHolder picture = CreateFrameHolder();
    picture->m_iMediaType = ZV_MEDIA_VIDEO;
    picture->m_iWidth = width;
    picture->m_iHeight = height;
    picture->m_iPictureKind = ZV_PICTURE_RGB32;
    picture->m_iPixelFormat = ZV_PIXFMT_BGRA;
    picture->AllocData(width * height * 4);
    return picture;
}

bool ZvGraphicsCardFilter::Scale(const ZvFrameHolder& source, const ZvFrameHolder& destination)
{
    const AVPixelFormat format = ZvToAvPixelFormat(source->m_iPixelFormat);
    // Checked ahead of both paths below, because the plain copy and the scaler each read a full
    // picture from the source buffer.
    if (!ZvHoldsWholePicture(*source, format)) {
        ZVLOG_WARNING_REPEATED("sws_getCachedContext error ");
        return false;
    }
    const int dw = destination->m_iWidth;
    const int dh = destination->m_iHeight;
    if (source->m_iPixelFormat == ZV_PIXFMT_BGRA && source->m_iWidth == dw && source->m_iHeight == dh) {
        std::memcpy(destination->m_pData, source->m_pData, size_t(dw) * size_t(dh) * 4);
        return true;
    }
    // The smaller ratio keeps the whole source visible. Example: 720x576 into 1920x1080 gives
    // min(2.67, 1.875) = 1.875, so 1350x1080 with left = 285 and top = 0. A very flat source can
    // round to a height of 0: 4000x1 into 100x50 is refused.
    const double factor = std::min(double(dw) / source->m_iWidth, double(dh) / source->m_iHeight);
    const int sw = std::min(dw, int(source->m_iWidth * factor));
    const int sh = std::min(dh, int(source->m_iHeight * factor));
    if (sw <= 0 || sh <= 0) return false;
    std::lock_guard<std::mutex> scalerLock(m_scalerMutex);
    // One context is cached; it is rebuilt when source size, format or target size differ from the
    // last call. The result must be stored back, since the old context may have been freed. The
    // lock stays held through sws_scale, which works in that context.
    m_pScaler = sws_getCachedContext(m_pScaler, source->m_iWidth, source->m_iHeight, format, sw, sh,
                                     AV_PIX_FMT_BGRA, SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
    if (!m_pScaler) {
        ZVLOG_WARNING_REPEATED("sws_getCachedContext error ");
        return false;
    }
    uint8_t* srcData[4] = {nullptr, nullptr, nullptr, nullptr};
    int srcStride[4] = {0, 0, 0, 0};
    av_image_fill_arrays(srcData, srcStride, source->m_pData, format, source->m_iWidth, source->m_iHeight, 1);
    // Scaling goes to a tightly packed buffer first, so a failure leaves the destination untouched
    // and the row copy below writes inside the margins only.
    std::vector<uint8_t> scaled(size_t(sw) * size_t(sh) * 4);
    uint8_t* dstData[4] = {scaled.data(), nullptr, nullptr, nullptr};
    int dstStride[4] = {sw * 4, 0, 0, 0};
    if (sws_scale(m_pScaler, srcData, srcStride, 0, source->m_iHeight, dstData, dstStride) <= 0) {
        ZVLOG_WARNING_REPEATED("sws_scale error m_uiIndex ");
        return false;
    }
    const int top = (dh - sh) / 2;
    const int left = (dw - sw) / 2;
    for (int y = 0; y < sh; ++y)
        std::memcpy(destination->m_pData + (size_t(top + y) * size_t(dw) + size_t(left)) * 4,
                    scaled.data() + size_t(y) * size_t(sw) * 4, size_t(sw) * 4);
    return true;
}

ZvFrameHolder ZvGraphicsCardFilter::ComposeOutput()
{
    std::deque<ZvDisplayView> views;
    int width = 0, height = 0;
    {
        std::lock_guard<std::mutex> lock(m_layoutMutex);
        views = m_views;
        width = m_iOutputWidth;
        height = m_iOutputHeight;
    }
    if (views.empty() || width <= 0 || height <= 0) return {};
    ZvFrameHolder output = NewPicture(width, height);
    auto inRange = [](int channel) { return channel >= 0 && channel < kSlotCount; };

    if (views.size() == 1) {
        // A single view fills the screen whatever its own position and size. A channel out of
        // range returns the unfilled output, which is presented, while an empty slot returns an
        // empty handle, which RenderLoop skips.
        const int channel = views.front().Channel;
        if (inRange(channel)) {
            ZvFrameHolder picture = SlotPicture(channel);
            if (!picture) return {};
            Scale(picture, output);
        }
        return output;
    }
    // Views are blended in list order, so a later one lies over an earlier one where they overlap.
    for (const ZvDisplayView& view : views) {
        if (!inRange(view.Channel) || view.Width <= 0 || view.Height <= 0) continue;
        ZvFrameHolder picture = SlotPicture(view.Channel);
        if (!picture) continue;
        ZvFrameHolder cell = NewPicture(view.Width, view.Height);
        CopyFrameHeader(cell.get(), picture.get());
        // Size and format are set again after the header copy so that they describe the cell, not
        // the source; Scale takes its target size from them.
        cell->m_iWidth = view.Width;
        cell->m_iHeight = view.Height;
        cell->m_iPictureKind = ZV_PICTURE_RGB32;
        cell->m_iPixelFormat = ZV_PIXFMT_BGRA;
        cell->AllocData(view.Width * view.Height * 4);
        if (!Scale(picture, cell)) continue;
        // Only the part of the cell that lies on the screen is blended.
        const int x0 = std::max(0, view.X), y0 = std::max(0, view.Y);
        const int x1 = std::min(width, view.X + view.Width);
        const int y1 = std::min(height, view.Y + view.Height);
        if (x1 <= x0 || y1 <= y0) continue;
        // Example: a view at X = -100 with width 400 has x0 = 0 and x1 = 300, so reading starts at
        // column 100 of the cell and 300 columns are blended.
        const uint8_t* cellStart = cell->m_pData + (size_t(y0 - view.Y) * size_t(view.Width) + size_t(x0 - view.X)) * 4;
        uint8_t* outStart = output->m_pData + (size_t(y0) * size_t(width) + size_t(x0)) * 4;
        libyuv::ARGBBlend(cellStart, view.Width * 4, outStart, width * 4, outStart, width * 4,
                          x1 - x0, y1 - y0);
    }
    return output;
}

void ZvGraphicsCardFilter::RenderLoop()
{
    while (m_bRunning) {
        platform::Sleep(kRenderPeriodMs);
        // Composed without m_mutex, so players can deliver meanwhile; the lock is taken only to
        // present. Stop may have deleted the window by then, hence the test of m_pWindow.
        ZvFrameHolder output = ComposeOutput();
        if (!output) {
            platform::Sleep(1);
            continue;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_pWindow) m_pWindow->PresentFrame(output);
    }
}
