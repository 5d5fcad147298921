#include "input/CInputFileSource.h"

#include "core/ZvLogging.h"
#include "core/ZvRepeatedLog.h"
#include "framework/ZVInputFilter.h"
#include "input/ZvFFmpegPtr.h"
#include "platform/ZvClock.h"
#include "platform/ZvSleep.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Reader and decoder limits.
constexpr int kMaxQueuedPackets = 125;      // reader holds back at this many video packets
constexpr uint32_t kMaxQueuedAudioMs = 1500; // ... or this much audio when there is no video
constexpr int kPrimePackets = 25;           // primed above this many video packets
constexpr uint32_t kPrimeAudioMs = 1000;    // ... or above this much audio
constexpr int kMaxDecodedPictures = 10;
constexpr int64_t kIndependentClocksMs = 3000; // stream starts further apart: mode 2
constexpr int32_t kLateAudioMs = -250;

constexpr int kSyncAudioMaster = 0;
constexpr int kSyncVideoClock = 1;
constexpr int kSyncIndependent = 2;

int64_t ToMs(int64_t ts, AVRational timeBase)
{
    return static_cast<int64_t>(static_cast<double>(ts) * av_q2d(timeBase) * 1000.0);
}

} // namespace

CInputFileSource::CInputFileSource(const ZvInputSourceInfo& info)
    : ZVInputSource(info),
      m_pictureConverter(ZvPictureConverter::Target::I420, ZvPictureConverter::Quality::Point)
{
    if (info.m_dPlayRate > 0.0 && std::isfinite(info.m_dPlayRate))
        m_dPlaySpeed = info.m_dPlayRate;
}

CInputFileSource::~CInputFileSource()
{
    StopService();
}

// ---------------------------------------------------------------------------
// Service

void CInputFileSource::StartService()
{
    std::lock_guard<std::mutex> threads(m_threadMutex);
    if (m_decodeThread.joinable())
        return; // already running
    m_bPrimed = false;
    if (Open() != 0)
        return;
    m_bOpened = true;
    m_bStop = false;
    m_bReading = true;
    m_readThread = std::thread(&CInputFileSource::ReadLoop, this);
    m_decodeThread = std::thread(&CInputFileSource::DecodeLoop, this);
    m_videoPacerThread = std::thread(&CInputFileSource::VideoPacerLoop, this);
    m_audioPacerThread = std::thread(&CInputFileSource::AudioPacerLoop, this);
}

void CInputFileSource::StopService()
{
    m_bStop = true;
    WakeWorkers();
    {
        std::lock_guard<std::mutex> threads(m_threadMutex);
        for (std::thread* t : {&m_readThread, &m_decodeThread, &m_videoPacerThread, &m_audioPacerThread}) {
            if (t->joinable())
                t->join();
        }
    }
    Close();
    m_bOpened = false;
    m_bPrimed = false;
}

void CInputFileSource::StartReadThread()
{
    std::lock_guard<std::mutex> threads(m_threadMutex);
    if (m_bStop || m_bReading)
        return;
    if (m_readThread.joinable())
        m_readThread.join(); // it has ended: it cleared m_bReading as its last step under the demux mutex
    m_bReading = true;
    m_readThread = std::thread(&CInputFileSource::ReadLoop, this);
}

// ---------------------------------------------------------------------------
// Open and close

int32_t CInputFileSource::Open()
{
    std::lock_guard<std::mutex> demux(m_demuxMutex);
    CloseLocked();

    const QString path = m_stSourceInfo.m_strPath;
    const QString suffix = QFileInfo(path).suffix().toLower();
    m_bAudioOnly = suffix == QLatin1String("mp3") || suffix == QLatin1String("aac");

    auto fail = [this]() {
        ZVLOG_WARNING("open  error.");
        CloseLocked();
        return -1;
    };

    // The path is always a local file: without the protocol prefix a file name
    // with a colon in it would be read as a protocol name.
    QByteArray url = path.toUtf8();
    if (!url.startsWith("file:"))
        url.prepend("file:");
    if (path.isEmpty() || avformat_open_input(&m_pFormat, url.constData(), nullptr, nullptr) < 0) {
        m_pFormat = nullptr;
        return fail();
    }
    if (avformat_find_stream_info(m_pFormat, nullptr) < 0)
        return fail();

    int video = -1;
    int audio = -1;
    for (unsigned i = 0; i < m_pFormat->nb_streams; ++i) {
        const AVMediaType type = m_pFormat->streams[i]->codecpar->codec_type;
        if (type == AVMEDIA_TYPE_VIDEO && video < 0)
            video = static_cast<int>(i);
        else if (type == AVMEDIA_TYPE_AUDIO && audio < 0)
            audio = static_cast<int>(i);
    }
    if (video < 0 && audio < 0)
        return fail();

    m_mapPrograms.clear();
    for (unsigned p = 0; p < m_pFormat->nb_programs; ++p) {
        const AVProgram* program = m_pFormat->programs[p];
        for (unsigned k = 0; k < program->nb_stream_indexes; ++k) {
            const unsigned idx = program->stream_index[k];
            if (idx < m_pFormat->nb_streams
                && m_pFormat->streams[idx]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
                m_mapPrograms[static_cast<int32_t>(p)] = program->id;
                break;
            }
        }
    }

    int sync = kSyncAudioMaster;
    if (video >= 0 && !m_videoDecoder.Open(m_pFormat->streams[video]))
        return fail();
    if (audio < 0)
        sync = kSyncVideoClock;
    else if (!m_audioDecoder.Open(m_pFormat->streams[audio]))
        return fail();

    m_bStop = false;
    if (video >= 0) {
        const AVStream* vs = m_pFormat->streams[video];
        m_dVideoTimeFactor = av_q2d(vs->time_base) * 1000.0;
        const AVRational rate = vs->avg_frame_rate.num > 0 ? vs->avg_frame_rate : vs->r_frame_rate;
        m_dVideoFrameMs = rate.num > 0 && rate.den > 0 ? 1000.0 / av_q2d(rate) : 40.0;
    }
    if (video >= 0 && audio >= 0) {
        const AVStream* vs = m_pFormat->streams[video];
        const AVStream* as = m_pFormat->streams[audio];
        const int64_t vStart = vs->start_time == AV_NOPTS_VALUE ? 0 : ToMs(vs->start_time, vs->time_base);
        const int64_t aStart = as->start_time == AV_NOPTS_VALUE ? 0 : ToMs(as->start_time, as->time_base);
        if (std::llabs(vStart - aStart) > kIndependentClocksMs)
            sync = kSyncIndependent;
    }
    m_llDurationMs = m_pFormat->duration > 0 && m_pFormat->duration != AV_NOPTS_VALUE
                         ? m_pFormat->duration / 1000
                         : -1;
    m_iOpenSyncMode = sync;
    m_iSyncMode = sync;
    m_iVideoStream = video;
    m_iAudioStream = audio;
    m_bEndOfFile = false;
    m_bVideoDrained = false;
    m_llNextAudioMs = -1;
    m_llNextVideoMs = -1;
    return 0;
}

int32_t CInputFileSource::Close()
{
    std::lock_guard<std::mutex> demux(m_demuxMutex);
    CloseLocked();
    return 0;
}

void CInputFileSource::CloseLocked()
{
    m_pictureConverter.Reset();
    m_videoDecoder.Close();
    m_audioDecoder.Close();
    avformat_close_input(&m_pFormat);
    m_audioConverter.Reset();
    {
        std::lock_guard<std::mutex> videoRelease(m_videoReleaseMutex);
        std::lock_guard<std::mutex> audioRelease(m_audioReleaseMutex);
        m_videoFrames.Clear();
        m_audioFrames.Clear();
    }
    {
        std::lock_guard<std::mutex> packets(m_packetMutex);
        ClearPacketsLocked();
    }
    m_iVideoStream = -1;
    m_iAudioStream = -1;
}

void CInputFileSource::ClearPacketsLocked()
{
    for (AVPacket* packet : m_packets)
        av_packet_free(&packet);
    m_packets.clear();
    m_iPacketCount = 0;
}

// ---------------------------------------------------------------------------
// Read thread: demux, decode audio, queue video packets

bool CInputFileSource::ReaderHeldBack()
{
    if (!m_bPrimed)
        return false;
    if (m_bAudioOnly || m_iVideoStream < 0)
        return m_audioFrames.Span() > kMaxQueuedAudioMs;
    return m_iPacketCount >= kMaxQueuedPackets;
}

void CInputFileSource::ReadLoop()
{
    zvff::PacketPtr packet = zvff::MakePacket();
    while (!m_bStop) {
        if (m_bSeeking || ReaderHeldBack()) {
            // Until a worker takes what holds the reader back, or a seek or stop; the bound is
            // only a backstop (the queue ahead lasts seconds).
            if (!m_bStop)
                m_readWake.Wait(kReaderIdleWaitMs);
            continue;
        }
        std::lock_guard<std::mutex> demux(m_demuxMutex);
        if (m_bSeeking)
            continue;
        // The end of the file was reached, or a seek to the end asked for nothing more.
        // m_bReading is cleared under the demux mutex, so a seek (which holds it) knows
        // for sure whether reading must be started again.
        if (!m_pFormat || !packet || m_bEndOfFile) {
            m_bReading = false;
            return;
        }
        const int ret = av_read_frame(m_pFormat, packet.get());
        if (ret < 0) {
            if (ret == AVERROR_EOF || (m_pFormat->pb && avio_feof(m_pFormat->pb))) {
                if (m_audioDecoder.IsOpen())
                    m_audioDecoder.Decode(nullptr, [this](AVFrame* block) { QueueAudioBlock(block); });
                m_bEndOfFile = true;
                // A file too short to fill the priming thresholds plays all the same.
                m_bPrimed = true;
            }
            m_bReading = false;
            WakeWorkers();
            return;
        }
        if (packet->stream_index == m_iVideoStream) {
            AVPacket* queued = av_packet_alloc();
            if (queued) {
                av_packet_move_ref(queued, packet.get());
                std::lock_guard<std::mutex> packets(m_packetMutex);
                m_packets.push_back(queued);
                m_iPacketCount = static_cast<int>(m_packets.size());
            }
            m_decodeWake.Set();
        } else if (packet->stream_index == m_iAudioStream) {
            DecodeAudioPacket(packet.get());
        }
        av_packet_unref(packet.get());
    }
    m_bReading = false;
}

void CInputFileSource::DecodeAudioPacket(const AVPacket* packet)
{
    if (m_audioDecoder.IsOpen())
        m_audioDecoder.Decode(packet, [this](AVFrame* block) { QueueAudioBlock(block); });
}

void CInputFileSource::QueueAudioBlock(const AVFrame* block)
{
    ZvAudioConverter::Block pcm = m_audioConverter.Convert(block);
    if (pcm.samples <= 0)
        return;
    int64_t ts;
    if (block->best_effort_timestamp != AV_NOPTS_VALUE)
        ts = ToMs(block->best_effort_timestamp, m_audioDecoder.Context()->pkt_timebase);
    else
        ts = m_llNextAudioMs >= 0 ? m_llNextAudioMs : 0;
    m_llNextAudioMs = ts + static_cast<int64_t>(block->nb_samples) * 1000 / block->sample_rate;
    if (m_llFirstMediaTime < 0)
        m_llFirstMediaTime = ts;
    const int64_t duration = m_llDurationMs;
    if (duration > 0)
        m_dProgress = static_cast<double>(ts - m_llFirstMediaTime) / static_cast<double>(duration);

    ZvFrameHolder frame = CreateFrameHolder();
    frame->m_iMediaType = ZV_MEDIA_AUDIO;
    frame->m_pData = pcm.data.release();
    frame->m_iLength = pcm.bytes;
    frame->m_uiTimestamp = static_cast<uint32_t>(ts);
    frame->m_llChannel = m_stSourceInfo.m_uiIndex;
    frame->m_iAudioChannels = ZvAudioConverter::kChannels;
    frame->m_iSampleRate = ZvAudioConverter::kSampleRate;
    frame->m_iSampleBits = ZvAudioConverter::kSampleBits;
    frame->m_llDuration = duration;
    m_audioFrames.PushBack(frame);
    m_audioPacerWake.Set();
}

// ---------------------------------------------------------------------------
// Decode thread: one video packet per step

void CInputFileSource::DecodeLoop()
{
    while (!m_bStop) {
        // After a packet the reader gets its turn at the demux mutex, as before.
        if (DecodeVideoStep())
            platform::Sleep(2);
        else
            WaitForWork(m_decodeWake, kNotTimed);
    }
}

bool CInputFileSource::DecodeVideoStep()
{
    if (!m_bPlaying || m_bSeeking)
        return false;
    if (!m_bPrimed) {
        if (m_iPacketCount > kPrimePackets || m_bEndOfFile) {
            m_bPrimed = true;
            WakeWorkers();
        }
        return false;
    }
    // The audio that paces the pictures is used up: at the end of the file, or when
    // the reader is held back by queued pictures and so can never reach more audio.
    if (m_iSyncMode == kSyncAudioMaster && m_audioFrames.IsEmpty()
        && (m_bEndOfFile || m_iPacketCount >= kMaxQueuedPackets)) {
        // The pictures go on from where the audio stopped: those the audio had
        // already reached are due at once, the later ones on their own clock.
        std::lock_guard<std::mutex> videoClock(m_videoClockMutex);
        std::lock_guard<std::mutex> audioClock(m_audioClockMutex);
        if (m_audioClock.lastTs >= 0) {
            m_videoClock.clockAtFirst = platform::timeGetTime();
            m_videoClock.firstTs = m_audioClock.lastTs;
        }
        m_iSyncMode = kSyncIndependent;
        ZVLOG_WARNING("Reset Sync system org Sync is audio.");
        m_videoPacerWake.Set();
    }
    if (m_videoFrames.Count() >= kMaxDecodedPictures)
        return false;

    std::lock_guard<std::mutex> demux(m_demuxMutex);
    if (m_bSeeking || !m_videoDecoder.IsOpen())
        return false;
    AVPacket* taken = nullptr;
    {
        std::lock_guard<std::mutex> packets(m_packetMutex);
        if (!m_packets.empty()) {
            taken = m_packets.front();
            m_packets.pop_front();
            m_iPacketCount = static_cast<int>(m_packets.size());
        }
    }
    if (taken)
        m_readWake.Set(); // room for the reader
    auto queuePicture = [this](AVFrame* picture) { QueueVideoPicture(picture); };
    if (!taken) {
        // Everything read has been sent: collect the pictures the decoder still holds.
        if (m_bEndOfFile && !m_bVideoDrained) {
            m_videoDecoder.Decode(nullptr, queuePicture);
            m_bVideoDrained = true;
            return true;
        }
        return false;
    }
    zvff::PacketPtr packet(taken);
    if (packet->stream_index == m_iVideoStream)
        m_videoDecoder.Decode(packet.get(), queuePicture);
    return true;
}

void CInputFileSource::QueueVideoPicture(const AVFrame* picture)
{
    const AVCodecContext* ctx = m_videoDecoder.Context();
    const int width = ctx->width > 0 ? ctx->width : picture->width;
    const int height = ctx->height > 0 ? ctx->height : picture->height;
    // Converted straight into the frame's own array, which comes back to the picture pool.
    ZvFrameHolder frame = CreateFrameHolder();
    frame->AllocDataUncleared(ZvPictureConverter::BufferSize(ZvPictureConverter::Target::I420, width, height));
    if (!frame->m_pData || !m_pictureConverter.ConvertInto(picture, width, height, frame->m_pData))
        return;
    int64_t ts;
    if (picture->best_effort_timestamp != AV_NOPTS_VALUE)
        ts = static_cast<int64_t>(static_cast<double>(picture->best_effort_timestamp) * m_dVideoTimeFactor);
    else
        ts = m_llNextVideoMs >= 0 ? m_llNextVideoMs : 0;
    m_llNextVideoMs = ts + static_cast<int64_t>(m_dVideoFrameMs);
    const int64_t duration = m_llDurationMs;
    if (m_iAudioStream < 0) {
        // Without audio the pictures tell how far the file has played.
        if (m_llFirstMediaTime < 0)
            m_llFirstMediaTime = ts;
        if (duration > 0)
            m_dProgress = static_cast<double>(ts - m_llFirstMediaTime) / static_cast<double>(duration);
    }

    frame->m_iMediaType = ZV_MEDIA_VIDEO;
    frame->m_iWidth = width;
    frame->m_iHeight = height;
    frame->m_iPictureKind = ZV_PICTURE_YUV;
    frame->m_iPixelFormat = ZV_PIXFMT_YUV420P;
    frame->m_llChannel = m_stSourceInfo.m_uiIndex;
    frame->m_uiTimestamp = static_cast<uint32_t>(ts);
    frame->m_llDuration = duration;
    m_videoFrames.PushBack(frame);
    m_videoPacerWake.Set();
    if (m_llSoundWaitSince.load() >= 0)
        m_audioPacerWake.Set(); // the sound waits for this first picture
}

// ---------------------------------------------------------------------------
// Pacers

int32_t CInputFileSource::DueLocked(PaceClock& clock, uint32_t ts)
{
    const uint32_t now = platform::timeGetTime();
    if (clock.clockAtFirst < 0)
        clock.clockAtFirst = now;
    if (clock.firstTs < 0)
        clock.firstTs = ts;
    clock.lastTs = ts;
    // 32-bit differences, so media times and clock readings may wrap.
    const int32_t sinceFirst = static_cast<int32_t>(ts - static_cast<uint32_t>(clock.firstTs));
    const int64_t scaled = static_cast<int64_t>(sinceFirst / m_dPlaySpeed.load());
    return static_cast<int32_t>(static_cast<uint32_t>(clock.clockAtFirst) + static_cast<uint32_t>(scaled) - now);
}

void CInputFileSource::Deliver(ZvFrameHolder& frame)
{
    if (ZVInputFilter* input = m_stSourceInfo.m_pInputFilter)
        input->InputData(frame);
}

void CInputFileSource::VideoPacerLoop()
{
    while (!m_bStop) {
        const int32_t wait = VideoPacerStep();
        if (wait != 0)
            WaitForWork(m_videoPacerWake, wait);
    }
}

int32_t CInputFileSource::VideoPacerStep()
{
    std::lock_guard<std::mutex> release(m_videoReleaseMutex);
    ZvFrameHolder picture = m_videoFrames.Front();
    if (!picture)
        return kNotTimed; // the decoder wakes this pacer when it queues one
    if (m_iSyncMode == kSyncAudioMaster) {
        // A picture goes out once the audio has reached its time; the audio pacer wakes
        // this pacer at each release.
        std::lock_guard<std::mutex> clock(m_audioClockMutex);
        const bool reached
            = m_audioClock.lastTs >= 0
              && static_cast<int32_t>(picture->m_uiTimestamp - static_cast<uint32_t>(m_audioClock.lastTs)) <= 0;
        if (!reached)
            return kNotTimed;
    } else {
        std::lock_guard<std::mutex> clock(m_videoClockMutex);
        const int32_t due = DueLocked(m_videoClock, picture->m_uiTimestamp);
        if (due > 0)
            return due;
    }
    // The pictures of an audio file (cover art) are decoded but never shown.
    if (!m_bAudioOnly)
        Deliver(picture);
    m_videoFrames.PopFront();
    m_decodeWake.Set(); // room for the next picture
    return 0;
}

void CInputFileSource::AudioPacerLoop()
{
    while (!m_bStop) {
        if (!m_bPrimed) {
            if (m_audioFrames.Span() > kPrimeAudioMs) {
                m_bPrimed = true;
                WakeWorkers();
            } else {
                WaitForWork(m_audioPacerWake, kNotTimed);
            }
            continue;
        }
        if (!m_bPlaying || m_bSeeking) {
            WaitForWork(m_audioPacerWake, kNotTimed);
            continue;
        }
        const int32_t wait = AudioPacerStep();
        if (wait != 0)
            WaitForWork(m_audioPacerWake, wait);
    }
}

bool CInputFileSource::SoundWaitsForFirstPicture(int32_t& wait)
{
    if (m_iSyncMode != kSyncAudioMaster || m_bAudioOnly || m_iVideoStream < 0)
        return false;
    {
        std::lock_guard<std::mutex> clock(m_audioClockMutex);
        if (m_audioClock.clockAtFirst >= 0)
            return false; // the sound is playing
    }
    // Waiting is marked before the queue is looked at: a picture queued from here on wakes this
    // pacer, one queued before is seen below.
    const int64_t now = static_cast<int64_t>(platform::GetTickCount64());
    if (m_llSoundWaitSince.load() < 0)
        m_llSoundWaitSince = now;
    if (!m_videoFrames.IsEmpty() || m_bVideoDrained) {
        m_llSoundWaitSince = -1;
        return false;
    }
    const int64_t waited = now - m_llSoundWaitSince.load();
    if (waited >= kFirstPictureWaitMs) {
        ZVLOG_WARNING_REPEATED("no picture decoded after %lld ms: the sound starts without it",
                               static_cast<long long>(waited));
        m_llSoundWaitSince = -1;
        return false;
    }
    wait = static_cast<int32_t>(kFirstPictureWaitMs - waited);
    return true;
}

int32_t CInputFileSource::AudioPacerStep()
{
    std::lock_guard<std::mutex> release(m_audioReleaseMutex);
    ZvFrameHolder block = m_audioFrames.Front();
    if (!block)
        return kNotTimed; // the reader wakes this pacer when it queues one
    int32_t waitForPicture = 0;
    if (SoundWaitsForFirstPicture(waitForPicture))
        return waitForPicture; // the decoder wakes this pacer with the first picture
    int32_t due;
    {
        std::lock_guard<std::mutex> clock(m_audioClockMutex);
        due = DueLocked(m_audioClock, block->m_uiTimestamp);
    }
    if (due > 0)
        return due;
    if (due < kLateAudioMs)
        ZVLOG_WARNING_REPEATED("Audio slow and the time  is : %d :", due);
    Deliver(block);
    m_audioFrames.PopFront();
    if (m_bAudioOnly || m_iVideoStream < 0)
        m_readWake.Set(); // the queued sound is what holds the reader back
    if (m_iSyncMode == kSyncAudioMaster)
        m_videoPacerWake.Set(); // the audio clock moved on
    return 0;
}

void CInputFileSource::WaitForWork(platform::Event& event, int32_t wait)
{
    if (m_bStop)
        return;
    event.Wait(wait == kNotTimed ? kUntilWokenWaitMs : std::min<int32_t>(wait, kIdleWaitMs));
}

void CInputFileSource::WakeWorkers()
{
    m_readWake.Set();
    m_decodeWake.Set();
    m_videoPacerWake.Set();
    m_audioPacerWake.Set();
}

// ---------------------------------------------------------------------------
// Controls

void CInputFileSource::ResetClocks(bool keepLast)
{
    m_llSoundWaitSince = -1;
    std::lock_guard<std::mutex> video(m_videoClockMutex);
    std::lock_guard<std::mutex> audio(m_audioClockMutex);
    for (PaceClock* clock : {&m_videoClock, &m_audioClock}) {
        clock->clockAtFirst = -1;
        clock->firstTs = -1;
        if (!keepLast)
            clock->lastTs = -1;
    }
}

void CInputFileSource::SetPlaying(bool bPlay)
{
    const bool wasPlaying = m_bPlaying.exchange(bPlay);
    if (bPlay && !wasPlaying)
        ResetClocks(false);
    WakeWorkers();
}

void CInputFileSource::SetPlaySpeed(double speed)
{
    if (!(speed > 0.0) || !std::isfinite(speed))
        return;
    m_dPlaySpeed = speed;
    ResetClocks(true);
    WakeWorkers();
}

void CInputFileSource::SetSourceSeek(double position)
{
    if (std::isnan(position))
        return;
    m_bSeeking = true;
    if (position < 0.0)
        position = m_dProgress;
    const bool toEnd = position >= 1.0;
    if (toEnd)
        position = 1.0;

    bool restartReading = false;
    {
        std::lock_guard<std::mutex> demux(m_demuxMutex);
        if (!m_pFormat) {
            m_bSeeking = false;
            return;
        }
        // Without a known duration only the start of the file is a place to go to.
        int64_t target = 0;
        if (m_llDurationMs > 0)
            target = static_cast<int64_t>(static_cast<double>(m_pFormat->duration) * position);
        ZVLOG_WARNING("setFileSeek timestamp : %lld", static_cast<long long>(target));
        if (m_pFormat->start_time != AV_NOPTS_VALUE)
            target += m_pFormat->start_time;
        if (avformat_seek_file(m_pFormat, -1, std::numeric_limits<int64_t>::min(), target,
                               std::numeric_limits<int64_t>::max(), 0) < 0)
            ZVLOG_WARNING("avformat_seek_file %s error.", m_stSourceInfo.m_strPath.toUtf8().constData());

        m_videoDecoder.Flush();
        m_audioDecoder.Flush();
        m_audioConverter.Reset(); // it may hold samples from before the seek
        {
            std::lock_guard<std::mutex> videoRelease(m_videoReleaseMutex);
            std::lock_guard<std::mutex> audioRelease(m_audioReleaseMutex);
            m_videoFrames.Clear();
            m_audioFrames.Clear();
        }
        ResetClocks(false);
        {
            std::lock_guard<std::mutex> packets(m_packetMutex);
            ClearPacketsLocked();
        }
        m_llNextAudioMs = -1;
        m_llNextVideoMs = -1;
        m_bVideoDrained = false;
        // An audio-master file that ran out of audio plays on its own clocks only
        // until it is moved: from the new place the audio leads again.
        m_iSyncMode = m_iOpenSyncMode;
        m_bPrimed = false;
        m_bEndOfFile = toEnd;
        // After the end of the file the read thread has ended: read again from here.
        restartReading = !toEnd && !m_bReading;
    }
    if (restartReading)
        StartReadThread();
    m_bSeeking = false;
    WakeWorkers();
}

void CInputFileSource::SetProgram(int32_t programPosition)
{
    std::lock_guard<std::mutex> demux(m_demuxMutex);
    if (!m_pFormat)
        return;
    const auto found = m_mapPrograms.find(programPosition);
    const int programId = found == m_mapPrograms.end() ? 0 : found->second;
    int video = -1;
    int audio = -1;
    for (unsigned p = 0; p < m_pFormat->nb_programs; ++p) {
        const AVProgram* program = m_pFormat->programs[p];
        if (program->id != programId)
            continue;
        for (unsigned k = 0; k < program->nb_stream_indexes; ++k) {
            const unsigned idx = program->stream_index[k];
            if (idx >= m_pFormat->nb_streams)
                continue;
            const AVMediaType type = m_pFormat->streams[idx]->codecpar->codec_type;
            if (type == AVMEDIA_TYPE_AUDIO && audio < 0)
                audio = static_cast<int>(idx);
            else if (type == AVMEDIA_TYPE_VIDEO && video < 0)
                video = static_cast<int>(idx);
        }
    }
    if (audio >= 0)
        m_iAudioStream = audio;
    if (video >= 0)
        m_iVideoStream = video;
}

// ---------------------------------------------------------------------------
// Queries

bool CInputFileSource::IsFinished()
{
    if (!m_bEndOfFile || !m_audioFrames.IsEmpty())
        return false;
    if (m_bAudioOnly || m_iVideoStream < 0)
        return true;
    // The pictures the decoder still holds or has queued belong to the file too.
    return m_iPacketCount == 0 && m_bVideoDrained && m_videoFrames.IsEmpty();
}

int32_t CInputFileSource::GetQueueSize()
{
    return m_videoFrames.Count();
}

int32_t CInputFileSource::GetWidth()
{
    return 0;
}

int32_t CInputFileSource::GetHeight()
{
    return 0;
}

double CInputFileSource::GetDuration()
{
    return 1000.0;
}
