/*
 * Splits compositing into a quick filing half and a slow drawing half. InputData sorts frames by
 * channel: a background picture replaces the held one, while a keyed picture is queued together
 * with the background held at that moment. FuseStep later takes the oldest pair and FuseFrames
 * builds the output: Scale fills it with the background, Convert2RGB32 prepares the keyed picture,
 * and the blend joins them before delivery. Background, queue and geometry each have their own
 * mutex; no two are held together, and none is held during conversion or delivery.
 */
#include "mixing/ZVImageFusionFilter.h"

#include "config/ZvMainConfiguration.h"
#include "core/EventManager.h"
#include "core/ZvLogging.h"
#include "core/ZvRepeatedLog.h"
#include "framework/ZvPixelFormat.h"
#include "platform/ZvSleep.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <libyuv/planar_functions.h>

#include <algorithm>
#include <cstring>

namespace {

// A fraction of the picture: 0..1 (anything that is not a number counts as 0).
double ClampFraction(double v)
{
    // The negated test catches NaN, which fails every comparison. A plain v < 0.0 would let it
    // through to the int32_t conversions in FuseFrames, where the result is undefined.
    if (!(v >= 0.0))
        return 0.0;
    return v > 1.0 ? 1.0 : v;
}

// Opaque black over a whole BGRA picture.
void FillOpaqueBlack(CFrameHolder& picture)
{
    std::memset(picture.m_pData, 0, size_t(picture.m_iLength));
    // Alpha is the fourth byte of each BGRA pixel, so an 8-byte picture of two pixels gets 255 at
    // offsets 3 and 7.
    for (int32_t k = 3; k < picture.m_iLength; k += 4)
        picture.m_pData[k] = 255;
}

// Converts a whole picture with `sws` into one packed BGRA buffer of `dstWidth` x `dstHeight`.
bool ScaleToBgra(SwsContext* sws, const CFrameHolder& source, AVPixelFormat format, uint8_t* destination,
                 int32_t dstWidth)
{
    const uint8_t* srcPlanes[4] = {nullptr, nullptr, nullptr, nullptr};
    int srcStrides[4] = {0, 0, 0, 0};
    uint8_t* dstPlanes[4] = {destination, nullptr, nullptr, nullptr};
    int dstStrides[4] = {dstWidth * 4, 0, 0, 0};
    // Only computes plane pointers and strides into the source buffer, with alignment 1 (rows
    // without padding); no pixels are copied. A failed layout skips sws_scale, which returns the
    // number of rows written, so anything above 0 counts as success.
    return av_image_fill_arrays(const_cast<uint8_t**>(srcPlanes), srcStrides, source.m_pData, format, source.m_iWidth,
                                source.m_iHeight, 1) >= 0 &&
           sws_scale(sws, srcPlanes, srcStrides, 0, source.m_iHeight, dstPlanes, dstStrides) > 0;
}

} // namespace

ZVImageFusionFilter::ZVImageFusionFilter(Threads threads) : ZvFilter(false), m_threads(threads) {}

ZVImageFusionFilter::~ZVImageFusionFilter()
{
    if (m_bConnected)
        if (EventManager* bus = EventManager::instance())
            disconnect(bus, &EventManager::inputChangeSize, this, &ZVImageFusionFilter::slotinputChangeSize);
    // The flag must be set before the join, or WorkerLoop would never leave its loop. The
    // converter is freed only after the join because the worker may still be using it in Scale.
    m_bStop.store(true);
    if (m_worker.joinable())
        m_worker.join();
    FreeConverter();
}

int ZVImageFusionFilter::Start()
{
    // Assigning to a std::thread that is still joinable terminates the program, so a repeated
    // Start keeps the existing worker.
    if (m_threads == Threads::Own && !m_worker.joinable())
        m_worker = std::thread([this] { WorkerLoop(); });
    // Connecting twice would run the slot twice per signal. If there is no bus yet the flag stays
    // false, and a later Start tries again.
    if (!m_bConnected) {
        if (EventManager* bus = EventManager::instance()) {
            connect(bus, &EventManager::inputChangeSize, this, &ZVImageFusionFilter::slotinputChangeSize);
            m_bConnected = true;
        }
    }
    return ZvFilter::Start();
}

int ZVImageFusionFilter::Stop()
{
    m_bStop.store(true);
    // Waits for the step in progress, its delivery and the sleep after it. Pairs still queued are
    // left in m_pairs.
    if (m_worker.joinable())
        m_worker.join();
    return ZvFilter::Stop();
}

// ------------------------------------------------------------------------------------------
// Input and the worker
// ------------------------------------------------------------------------------------------

int ZVImageFusionFilter::InputData(ZvFrameHolder& frame)
{
    if (!frame)
        return 0;
    ZvMainConfiguration* cfg = main_configuration();
    const int32_t keyed = cfg ? cfg->m_iKeyingIndex.load() : -1;
    const int32_t background = cfg ? cfg->m_iBackgroundIndex.load() : -1;
    const int64_t channel = frame->m_llChannel;

    // Tested before the keyed channel, so if both indices name the same channel its pictures only
    // serve as background. Sound of the background channel ends here too.
    if (background != -1 && channel == background) {
        if (frame->m_iMediaType == ZV_MEDIA_VIDEO) {
            std::lock_guard<std::mutex> lock(m_backgroundLock);
            m_background = frame;
        }
        return 0;
    }
    if (keyed == -1 || channel != keyed)
        return 0;
    // Sound skips the queue and goes out on the calling thread, so it can overtake pictures still
    // waiting to be composited.
    if (frame->m_iMediaType == ZV_MEDIA_AUDIO) {
        DeliverToNextLocked(frame);
        return 0;
    }
    ZvFramePair pair;
    pair.timestamp = frame->m_uiTimestamp;
    pair.programme = frame;
    {
        // The background is fixed here, not when the pair is composited: one that arrives while
        // the pair waits affects only later pairs.
        std::lock_guard<std::mutex> lock(m_backgroundLock);
        pair.second = m_background;
    }
    std::lock_guard<std::mutex> lock(m_queueLock);
    if (int(m_pairs.size()) < kMaxPairs)
        m_pairs.push_back(std::move(pair));
    return 0;
}

bool ZVImageFusionFilter::FuseStep()
{
    ZvFramePair pair;
    {
        std::lock_guard<std::mutex> lock(m_queueLock);
        if (m_pairs.empty())
            return false;
        // The pair is moved out so that the lock is released before the slow compositing, and
        // InputData can go on queueing meanwhile.
        pair = std::move(m_pairs.front());
        m_pairs.pop_front();
    }
    FuseFrames(pair.second, pair.programme);
    return true;
}

void ZVImageFusionFilter::WorkerLoop()
{
    while (!m_bStop.load()) {
        FuseStep();
        // Sleeps after every step, even when more pairs wait, so at most about 100 pairs a second
        // are handled, fewer as compositing takes longer.
        platform::Sleep(kFuseMs);
    }
}

// ------------------------------------------------------------------------------------------
// Compositing
// ------------------------------------------------------------------------------------------

void ZVImageFusionFilter::FuseFrames(const ZvFrameHolder& background, const ZvFrameHolder& keyed)
{
    if (!keyed)
        return;
    // Without a usable background the picture keeps its own size and pixel format; x, y and size
    // play no part.
    if (!background || background->m_iWidth <= 0 || background->m_iHeight <= 0) {
        ZvFrameHolder unchanged = keyed;
        DeliverToNextLocked(unchanged);
        return;
    }
    const int32_t bgWidth = background->m_iWidth;
    const int32_t bgHeight = background->m_iHeight;
    ZvFrameHolder out = CloneFrameHolder(background);
    out->m_iPixelFormat = ZV_PIXFMT_BGRA;
    out->m_iPictureKind = ZV_PICTURE_RGB32;
    out->m_uiTimestamp = keyed->m_uiTimestamp;
    out->m_llChannel = keyed->m_llChannel;
    out->m_iLength = 0;
    // Four bytes per BGRA pixel: 1920 x 1080 needs 8,294,400 bytes. Scale refuses a shorter
    // buffer.
    out->AllocData(bgWidth * bgHeight * 4);
    if (!Scale(*background, *out))
        FillOpaqueBlack(*out);

    double x;
    double y;
    double size;
    {
        // Copied under one lock so that all three values come from the same record; a change
        // during compositing shows in the next picture.
        std::lock_guard<std::mutex> lock(m_geometryLock);
        x = m_dX;
        y = m_dY;
        size = m_dSize;
    }
    ZvFrameHolder picture = CloneFrameHolder(keyed);
    // Fractions are cut off: 1920 x 1080 at size 0.5 gives 960 x 540. If either side comes to 0,
    // nothing is drawn and the background goes out alone.
    picture->m_iWidth = int32_t(keyed->m_iWidth * size);
    picture->m_iHeight = int32_t(keyed->m_iHeight * size);
    picture->m_iPixelFormat = ZV_PIXFMT_BGRA;
    picture->m_iPictureKind = ZV_PICTURE_RGB32;
    picture->m_iLength = 0;
    if (picture->m_iWidth > 0 && picture->m_iHeight > 0) {
        picture->AllocData(picture->m_iWidth * picture->m_iHeight * 4);
        if (Convert2RGB32(*keyed, *picture)) {
            // With a background 1920 wide, x = 0.75 gives left = 1440 and leaves 480 columns, so a
            // picture 960 wide loses its right half. At x = 1 the width is 0 and the blend is
            // skipped. The clamped fractions keep left and top from being negative.
            const int32_t left = int32_t(bgWidth * x);
            const int32_t top = int32_t(bgHeight * y);
            const int32_t width = std::min(picture->m_iWidth, bgWidth - left);
            const int32_t height = std::min(picture->m_iHeight, bgHeight - top);
            if (width > 0 && height > 0) {
                // Address of the top left pixel: left 480, top 270 in a 1920-wide output is byte
                // (270 x 1920 + 480) x 4 = 2,075,520. The region is both the lower layer and the
                // target, so the blend works in place; the source stride stays the uncut picture
                // width.
                uint8_t* region = out->m_pData + (size_t(top) * size_t(bgWidth) + size_t(left)) * 4;
                libyuv::ARGBBlend(picture->m_pData, picture->m_iWidth * 4, region, bgWidth * 4, region, bgWidth * 4,
                                  width, height);
            }
        }
    }
    DeliverToNextLocked(out);
}

bool ZVImageFusionFilter::Convert2RGB32(const CFrameHolder& source, CFrameHolder& destination)
{
    const int32_t width = destination.m_iWidth;
    const int32_t height = destination.m_iHeight;
    if (!destination.m_pData || width <= 0 || height <= 0 || destination.m_iLength < width * height * 4)
        return false;
    const AVPixelFormat format = ZvToAvPixelFormat(source.m_iPixelFormat);
    // Nothing to scale or convert, so the pixels are copied as they are, alpha included.
    if (format == AV_PIX_FMT_BGRA && source.m_iWidth == width && source.m_iHeight == height) {
        if (!ZvHoldsWholePicture(source, format))
            return false;
        std::memcpy(destination.m_pData, source.m_pData, size_t(width) * size_t(height) * 4);
        return true;
    }
    // This context lives for one call only, unlike the one Scale keeps. An incomplete source
    // leaves it null and takes the same failure path as a context that could not be made.
    SwsContext* sws = nullptr;
    if (ZvHoldsWholePicture(source, format))
        sws = sws_getCachedContext(nullptr, source.m_iWidth, source.m_iHeight, format, width, height,
                                   AV_PIX_FMT_BGRA, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!sws) {
        ZVLOG_WARNING_REPEATED("sws_getCachedContext error ");
        return false;
    }
    const bool converted = ScaleToBgra(sws, source, format, destination.m_pData, width);
    sws_freeContext(sws);
    if (!converted)
        ZVLOG_WARNING_REPEATED("sws_scale error m_uiIndex ");
    return converted;
}

bool ZVImageFusionFilter::Scale(const CFrameHolder& background, CFrameHolder& output)
{
    const int32_t width = background.m_iWidth;
    const int32_t height = background.m_iHeight;
    const AVPixelFormat format = ZvToAvPixelFormat(background.m_iPixelFormat);
    if (!output.m_pData || output.m_iLength < width * height * 4 || !ZvHoldsWholePicture(background, format))
        return false;
    const size_t bytes = size_t(width) * size_t(height) * 4;
    if (format == AV_PIX_FMT_BGRA) {
        std::memcpy(output.m_pData, background.m_pData, bytes);
        return true;
    }
    // The staging buffer is sized together with the converter, so a change of size or format must
    // renew both. A failed creation leaves the pointer null, which makes the next picture try
    // again.
    if (!m_pConverter || width != m_iCachedWidth || height != m_iCachedHeight ||
        background.m_iPixelFormat != m_iCachedFormat) {
        if (m_pConverter)
            sws_freeContext(m_pConverter);
        m_pConverter = sws_getCachedContext(nullptr, width, height, format, width, height, AV_PIX_FMT_BGRA,
                                            SWS_BICUBIC, nullptr, nullptr, nullptr);
        m_iCachedFormat = background.m_iPixelFormat;
        m_iCachedWidth = width;
        m_iCachedHeight = height;
        m_converterPicture.assign(bytes, 0);
    }
    if (!m_pConverter) {
        ZVLOG_WARNING_REPEATED("sws_getCachedContext error ");
        return false;
    }
    // Converts into the staging buffer first, so a failure leaves the output untouched.
    if (!ScaleToBgra(m_pConverter, background, format, m_converterPicture.data(), width)) {
        // Made again for the next picture.
        FreeConverter();
        ZVLOG_WARNING_REPEATED("sws_scale error m_uiIndex ");
        return false;
    }
    std::memcpy(output.m_pData, m_converterPicture.data(), bytes);
    return true;
}

void ZVImageFusionFilter::FreeConverter()
{
    if (m_pConverter)
        sws_freeContext(m_pConverter);
    // Clearing the pointer prevents a second free, since the destructor calls this again after a
    // failure in Scale, and forces a rebuild there.
    m_pConverter = nullptr;
    m_converterPicture.clear();
    m_iCachedFormat = -1;
    m_iCachedWidth = 0;
    m_iCachedHeight = 0;
}

// ------------------------------------------------------------------------------------------
// Slots and state
// ------------------------------------------------------------------------------------------

void ZVImageFusionFilter::slotinputChangeSize(const InputEvents::CChangeSizeInfo& info)
{
    if (info.nType != kFusionBus)
        return;
    std::lock_guard<std::mutex> lock(m_geometryLock);
    m_dX = ClampFraction(info.dbX);
    m_dY = ClampFraction(info.dbY);
    m_dSize = ClampFraction(info.dbSize);
}

// Queued pairs hold their own background handles, so both stores must be emptied. A pair FuseStep
// has already taken is still composited and delivered.
void ZVImageFusionFilter::ClearFusion()
{
    {
        std::lock_guard<std::mutex> lock(m_backgroundLock);
        m_background.reset();
    }
    std::lock_guard<std::mutex> lock(m_queueLock);
    m_pairs.clear();
}

// X, Y and Size lock separately, so three calls in a row may straddle a geometry change.
double ZVImageFusionFilter::X()
{
    std::lock_guard<std::mutex> lock(m_geometryLock);
    return m_dX;
}

double ZVImageFusionFilter::Y()
{
    std::lock_guard<std::mutex> lock(m_geometryLock);
    return m_dY;
}

double ZVImageFusionFilter::Size()
{
    std::lock_guard<std::mutex> lock(m_geometryLock);
    return m_dSize;
}

// A pair being composited has already left the queue and is not counted.
int ZVImageFusionFilter::PendingPairs()
{
    std::lock_guard<std::mutex> lock(m_queueLock);
    return int(m_pairs.size());
}
