/*
 * Feeds a channel from a single picture file by decoding it once and then repeating the result.
 * LoadPicture demuxes and decodes the file and stores the outcome in m_picture, which RepeatLoop
 * copies, stamps and delivers on its passes. SendSilence runs in the same loop and works out from
 * the elapsed clock time how many silent blocks are owed. StartService loads before it starts the
 * thread, so the loop normally finds a picture on its first pass, and it loads again itself if
 * there is none.
 */
#include "input/CInputImageSource.h"

#include "core/ZvLogging.h"
#include "framework/ZVInputFilter.h"
#include "input/ZvAudioConverter.h"
#include "input/ZvFFmpegPtr.h"
#include "input/ZvPictureConverter.h"
#include "input/ZvStreamDecoder.h"
#include "mixing/ZVPlayerFilter.h"
#include "platform/ZvClock.h"
#include "platform/ZvSleep.h"

namespace {

// Colour scaled by alpha, so the mixers can blend the picture with a single multiply.
void Premultiply(uint8_t* bgra, int pixels)
{
    for (int i = 0; i < pixels; ++i, bgra += 4) {
        // Integer maths that rounds down: a colour of 200 with alpha 128 becomes 200 * 128 / 255 =
        // 100. Alpha 0 turns the colour black, alpha 255 leaves it unchanged.
        const unsigned alpha = bgra[3];
        bgra[0] = static_cast<uint8_t>(bgra[0] * alpha / 255);
        bgra[1] = static_cast<uint8_t>(bgra[1] * alpha / 255);
        bgra[2] = static_cast<uint8_t>(bgra[2] * alpha / 255);
    }
}

} // namespace

// The picture paths stay UTF-8: the process's local 8-bit codec is left as it is,
// so file names in any script keep opening.
CInputImageSource::CInputImageSource(const ZvInputSourceInfo& info) : ZVInputSource(info) {}

CInputImageSource::~CInputImageSource()
{
    // A std::thread destroyed while still joinable ends the process, so the join must happen here
    // at the latest.
    StopService();
}

void CInputImageSource::StartService()
{
    if (Open() != 0 || m_repeatThread.joinable())
        return;
    ZVLOG_INFO("OPEN %s thread.", m_stSourceInfo.m_strPath.toUtf8().constData());
    // Cleared before the thread exists; a flag left set by an earlier stop would end the loop at
    // once.
    m_bStop = false;
    m_repeatThread = std::thread(&CInputImageSource::RepeatLoop, this);
}

void CInputImageSource::StopService()
{
    // Must be set before the join, which otherwise would never return. The loop tests it once per
    // pass, so a stop waits for the current pass to finish, including its sleep.
    m_bStop = true;
    if (m_repeatThread.joinable())
        m_repeatThread.join();
    Close();
}

int32_t CInputImageSource::Open()
{
    ZVLOG_WARNING("OPEN %s .", m_stSourceInfo.m_strPath.toUtf8().constData());
    return LoadPicture() ? 0 : -1;
}

int32_t CInputImageSource::Close()
{
    return 0;
}

bool CInputImageSource::LoadPicture()
{
    const QString path = m_stSourceInfo.m_strPath;
    if (path.isEmpty())
        return false;
    // Always a local file: a colon in the name must not read as a protocol.
    QByteArray url = path.toUtf8();
    if (!url.startsWith("file:"))
        url.prepend("file:");
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, url.constData(), nullptr, nullptr) < 0)
        return false;
    // From here each return frees the format context; when opening failed there was nothing to
    // free.
    zvff::FormatContextPtr format(raw);
    if (avformat_find_stream_info(format.get(), nullptr) < 0)
        return false;
    int stream = -1;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        if (format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            stream = static_cast<int>(i);
            break;
        }
    }
    if (stream < 0)
        return false;
    ZvStreamDecoder decoder;
    if (!decoder.Open(format->streams[stream], 1))
        return false;

    ZvFrameHolder last;
    // Runs for each decoded picture and overwrites the one before, so a file of three pictures
    // converts all three and keeps the third.
    auto keep = [&](AVFrame* picture) {
        ZvPictureConverter converter(ZvPictureConverter::Target::BGRA, ZvPictureConverter::Quality::FastBilinear);
        std::unique_ptr<uint8_t[]> bgra = converter.Convert(picture, picture->width, picture->height);
        if (!bgra)
            return; // the picture held so far stays
        // Relies on rows that follow each other without padding, as the buffer is walked as one
        // run of pixels.
        Premultiply(bgra.get(), picture->width * picture->height);
        ZvFrameHolder frame = CreateFrameHolder();
        frame->m_iMediaType = ZV_MEDIA_VIDEO;
        frame->m_pData = bgra.release();
        frame->m_iLength = ZvPictureConverter::BufferSize(ZvPictureConverter::Target::BGRA, picture->width,
                                                          picture->height);
        frame->m_iWidth = picture->width;
        frame->m_iHeight = picture->height;
        frame->m_iPictureKind = ZV_PICTURE_RGB32;
        frame->m_iPixelFormat = ZV_PIXFMT_BGRA;
        frame->m_llChannel = m_stSourceInfo.m_uiIndex;
        last = frame;
    };
    zvff::PacketPtr packet = zvff::MakePacket();
    // A read error ends the loop just as the end of the file does; pictures decoded up to then
    // still count.
    while (packet && av_read_frame(format.get(), packet.get()) >= 0) {
        if (packet->stream_index == stream)
            decoder.Decode(packet.get(), keep);
        av_packet_unref(packet.get());
    }
    // The null packet drains pictures the decoder still holds back, which may be the only one in
    // the file.
    decoder.Decode(nullptr, keep);

    // Without a new picture the earlier one stays, and the result is still true.
    if (last) {
        std::lock_guard<std::mutex> lock(m_pictureMutex);
        m_picture = last;
    }
    return true;
}

ZvFrameHolder CInputImageSource::Picture()
{
    std::lock_guard<std::mutex> lock(m_pictureMutex);
    return m_picture;
}

void CInputImageSource::Deliver(ZvFrameHolder& frame)
{
    if (ZVInputFilter* input = m_stSourceInfo.m_pInputFilter)
        input->InputData(frame);
}

void CInputImageSource::RepeatLoop()
{
    while (!m_bStop) {
        const uint32_t passStart = platform::timeGetTime();
        ZvFrameHolder picture = Picture();
        if (!picture) {
            LoadPicture(); // the file gave no picture yet: try again
            picture = Picture();
        }
        ZVPlayerFilter* player = m_stSourceInfo.m_pPlayerFilter;
        // With no player the span counts as 0, so a picture goes out on every pass.
        const uint32_t queued = player ? player->GetVideoQueueSpan() : 0;
        if (picture && queued <= kMaxPlayerVideoMs) {
            ZvFrameHolder shown = CopyFrameHolder(picture);
            shown->m_uiTimestamp = passStart;
            Deliver(shown);
        }
        SendSilence(passStart);
        // Unsigned subtraction stays right when the millisecond clock wraps. A pass that took 15
        // ms sleeps 25 ms; one of 40 ms or more does not sleep.
        const uint32_t spent = platform::timeGetTime() - passStart;
        if (spent < static_cast<uint32_t>(kPassMs))
            platform::Sleep(kPassMs - spent);
    }
}

void CInputImageSource::SendSilence(uint32_t now)
{
    if (!m_bAudioStarted) {
        m_bAudioStarted = true;
        m_uiAudioStart = now;
    }
    const int64_t rate = ZvAudioConverter::kSampleRate;
    // Samples owed since the first pass, in 64 bits because the product outgrows 32. At 40 ms 1920
    // are due, so one block of 1024 goes out; at 80 ms 3840 are due and two more follow, leaving
    // 768 for a later pass. A late pass catches up this way.
    const int64_t due = static_cast<int64_t>(now - m_uiAudioStart) * rate / 1000;
    while (due - m_llSamplesSent >= kSilentBlockSamples) {
        ZvFrameHolder block = CreateFrameHolder();
        block->m_iMediaType = ZV_MEDIA_AUDIO;
        block->AllocData(kSilentBlockSamples * ZvAudioConverter::kBytesPerSample);
        block->m_iAudioChannels = ZvAudioConverter::kChannels;
        block->m_iSampleRate = ZvAudioConverter::kSampleRate;
        block->m_iSampleBits = ZvAudioConverter::kSampleBits;
        block->m_llChannel = m_stSourceInfo.m_uiIndex;
        // Computed from the running total, so rounding never adds up: the second block is stamped
        // 21 ms after the start, the third 42 ms.
        block->m_uiTimestamp = m_uiAudioStart + static_cast<uint32_t>(m_llSamplesSent * 1000 / rate);
        m_llSamplesSent += kSilentBlockSamples;
        Deliver(block);
    }
}

int32_t CInputImageSource::GetWidth()
{
    // Holding its own handle keeps the picture valid even if the repeat thread replaces m_picture
    // meanwhile.
    ZvFrameHolder picture = Picture();
    return picture ? picture->m_iWidth : 0;
}

int32_t CInputImageSource::GetHeight()
{
    ZvFrameHolder picture = Picture();
    return picture ? picture->m_iHeight : 0;
}

int32_t CInputImageSource::GetQueueSize()
{
    return m_frames.Count();
}
