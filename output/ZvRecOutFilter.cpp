#include "output/ZvRecOutFilter.h"

#include "core/EventManager.h"
#include "core/ZvLogging.h"
#include "core/ZvRepeatedLog.h"
#include "core/events/OutputEvents.h"
#include "output/ZvRecordWriteFailure.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/bsf.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
}

// Failures of the file and stream set-up go to standard output, as the recorder always did, and
// to the log, where a GUI program's operator can find them.
#define ZV_REC_REPORT(format, ...)                                                                   \
    do {                                                                                             \
        std::printf(format "\n", ##__VA_ARGS__);                                                     \
        std::fflush(stdout);                                                                         \
        ZVLOG_WARNING(format, ##__VA_ARGS__);                                                        \
    } while (0)

namespace {

constexpr int kReadBufferSize = 2048;
constexpr unsigned kWaitMs = 10;
constexpr AVRational kMilliseconds{1, 1000};
constexpr int kRounding = AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX;
// Sound stamps are whole milliseconds of an exact sample count: this much apart is rounding.
constexpr int32_t kStampSlackMs = 2;

int StreamModeOf(const ZvVideoEncoderParam& video, const ZvAudioEncoderParam& audio)
{
    int mode = 0;
    if (video.Width == 0 || video.Height == 0)
        mode |= 1;
    if (audio.SampleRate == 0 || audio.Channels == 0)
        mode |= 2;
    return mode;
}

// The sequence and picture parameter sets of an Annex B access unit, each behind a 4-byte start
// code, in their order; empty when the unit carries none.
std::vector<uint8_t> ParameterSets(const uint8_t* data, int length)
{
    std::vector<uint8_t> sets;
    auto startCodeAt = [&](int i) { return i + 3 <= length && data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1; };
    int i = 0;
    while (i < length && !startCodeAt(i))
        ++i;
    while (i < length) {
        const int nal = i + 3;
        int next = nal;
        while (next < length && !startCodeAt(next))
            ++next;
        int end = next;
        while (end > nal && data[end - 1] == 0)  // trailing zeros belong to the next start code
            --end;
        if (end > nal) {
            const int type = data[nal] & 0x1F;
            if (type == 7 || type == 8) {
                static const uint8_t kStartCode[4] = {0, 0, 0, 1};
                sets.insert(sets.end(), kStartCode, kStartCode + 4);
                sets.insert(sets.end(), data + nal, data + end);
            }
        }
        i = next;
    }
    return sets;
}

// Sampling rate of an ADTS sampling_frequency_index; 0 for a reserved index.
int AdtsSampleRate(int index)
{
    static const int kRates[] = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000, 7350};
    return index >= 0 && index < int(sizeof kRates / sizeof kRates[0]) ? kRates[index] : 0;
}

bool SetExtradata(AVCodecParameters* par, const uint8_t* data, size_t size)
{
    av_freep(&par->extradata);
    par->extradata_size = 0;
    if (size == 0)
        return true;
    par->extradata = static_cast<uint8_t*>(av_mallocz(size + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!par->extradata)
        return false;
    memcpy(par->extradata, data, size);
    par->extradata_size = int(size);
    return true;
}

bool IsMovFamily(const AVOutputFormat* format)
{
    return format && format->name &&
           (strcmp(format->name, "mp4") == 0 || strcmp(format->name, "mov") == 0 || strcmp(format->name, "ipod") == 0);
}

QString ErrorText(int error)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {0};
    av_strerror(error, text, sizeof text);
    return QString::fromUtf8(text);
}

} // namespace

// Everything libavformat of one recorder. Owned by the writer thread while it runs.
struct ZvRecOutFilter::Writer {
    AVFormatContext* out = nullptr;   // the current file
    bool headerWritten = false;
    int audioStream = -1;
    int videoStream = -1;
    AVFormatContext* in = nullptr;    // ADTS demuxer over the read context
    AVIOContext* io = nullptr;        // custom read context (its buffer is av_malloc'ed)
    bool inputOpen = false;
    AVBSFContext* bsf = nullptr;      // aac_adtstoasc
    int64_t goodSize = 0;             // bytes of the current file known to be on disk whole
    int64_t headerSize = 0;           // of which the file's head, before any picture or sound
    int refusedPackets = 0;

    ~Writer()
    {
        av_bsf_free(&bsf);
        if (inputOpen)
            avformat_close_input(&in);
        else
            avformat_free_context(in);
        if (io) {
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
        if (out) {
            if (!(out->oformat->flags & AVFMT_NOFILE))
                avio_closep(&out->pb);
            avformat_free_context(out);
        }
    }
};

ZvRecOutFilter::ZvRecOutFilter(int index, const ZvVideoEncoderParam& video, const ZvAudioEncoderParam& audio,
                               const QString& folder, int slot, int containerFormat)
    : ZvFilter(false)
    , m_iContainerFormat(containerFormat)
    , m_iIndex(index)
    , m_strFolder(folder)
    , m_videoParam(video)
    , m_iSampleRate(audio.SampleRate)
    , m_iChannels(audio.Channels)
    , m_iAudioBitRate(audio.Bitrate)
    , m_iSlot(slot)
    , m_iStreamMode(StreamModeOf(video, audio))
    , m_audioArrived(false, false)
    , m_videoArrived(false, false)
{
}

ZvRecOutFilter::~ZvRecOutFilter()
{
    if (m_bStarted)
        Stop();
}

QString ZvRecOutFilter::ContainerExtension(int containerFormat)
{
    switch (containerFormat) {
    case kMp4: return QStringLiteral(".mp4");
    case kFlv: return QStringLiteral(".flv");
    case kMatroska: return QStringLiteral(".mkv");
    case kMpegTs: return QStringLiteral(".ts");
    default: return QString();
    }
}

QString ZvRecOutFilter::CreateNextFile(const QString& folder, const QString& stamp, const QString& extension,
                                       int& counter)
{
    // Bounded so a folder we cannot write into fails instead of spinning.
    for (int attempt = 0; attempt < 100000; ++attempt, ++counter) {
        const QString path = folder + QLatin1Char('/') + stamp + QLatin1Char('-') + QString::number(counter) + extension;
        QFile file(path);
        // Exclusive creation: the name belongs to whoever creates it first, also across recorders.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            ++counter;
            return path;
        }
        const QFileInfo info(path);
        if (!info.exists() && !info.isSymLink())
            return QString();  // not taken, just impossible to create: no other number will do
    }
    return QString();
}

bool ZvRecOutFilter::IsWaitingForPackets()
{
    switch (m_iWaitingFor.load()) {
    case ZV_MEDIA_AUDIO: return m_audioQueue.IsEmpty();
    case ZV_MEDIA_VIDEO: return m_videoQueue.IsEmpty();
    default: return false;
    }
}

QStringList ZvRecOutFilter::RecordedFiles() const
{
    std::lock_guard<std::mutex> lock(m_filesMutex);
    return m_files;
}

QString ZvRecOutFilter::FailureText() const
{
    std::lock_guard<std::mutex> lock(m_filesMutex);
    return m_strFailure;
}

// ------------------------------------------------------------------------------------------
// Start / Stop / InputData
// ------------------------------------------------------------------------------------------

int ZvRecOutFilter::Start()
{
    if (m_bStarted) {
        ZVLOG_WARNING("recorder %s was started before", qPrintable(GetName()));
        return -1;
    }
    if (m_iStreamMode == kNothing)
        return -1;

    m_pWriter = std::make_unique<Writer>();
    if (HasAudio()) {
        m_pWriter->in = avformat_alloc_context();
        auto* buffer = static_cast<uint8_t*>(av_malloc(kReadBufferSize));
        m_pWriter->io = buffer ? avio_alloc_context(buffer, kReadBufferSize, 0, this,
                                                    &ZvRecOutFilter::ReadAudioCallback, nullptr, nullptr)
                               : nullptr;
        if (!m_pWriter->io)
            av_free(buffer);
        if (!m_pWriter->in || !m_pWriter->io) {
            ZV_REC_REPORT("Could not allocate the audio input");
            m_pWriter.reset();
            return -1;
        }
        m_pWriter->in->pb = m_pWriter->io;
        m_pWriter->in->flags |= AVFMT_FLAG_CUSTOM_IO;
    }
    if (InitRecordFile() != 0) {
        m_pWriter.reset();
        return -1;
    }

    m_bStarted = true;
    m_bStop = false;
    m_bWriterEnded = false;
    m_bWriterRunning = true;
    if (!m_writer.joinable()) {
        m_writer = std::thread([this] {
            ProcessFrame();
            m_bWriterEnded = true;
            m_bWriterRunning = false;
        });
    }

    if (EventManager* events = EventManager::instance()) {
        OutputEvents::MP4EncodeInfo info;
        info.index = m_iSlot;
        info.width = m_videoParam.Width;
        info.height = m_videoParam.Height;
        info.path = m_strFolder;
        emit events->inputMP4EncodeInfo(info);
    }
    return ZvFilter::Start();
}

int ZvRecOutFilter::Stop()
{
    m_bStop = true;
    m_audioArrived.Set();
    m_videoArrived.Set();
    if (m_writer.joinable())
        m_writer.join();
    m_bWriterEnded = true;
    m_bWriterRunning = false;
    CloseAudioInput();
    m_pWriter.reset();
    m_readPacket.reset();
    m_audioQueue.Clear();
    m_videoQueue.Clear();
    if (m_bStarted) {
        m_bStarted = false;
        return ZvFilter::Stop();
    }
    return 0;
}

int ZvRecOutFilter::InputData(ZvFrameHolder& frame)
{
    if (!frame || m_bWriterEnded || m_bStop)
        return 0;
    const int32_t type = frame->m_iMediaType;
    if (!m_bGate) {
        if (type == ZV_MEDIA_AUDIO) {
            // Sound waits for the first picture that can start a file, unless there is no picture.
            if (m_iStreamMode != kAudioOnly)
                return 0;
        } else if (type != ZV_MEDIA_VIDEO || !frame->m_bKeyFrame) {
            return 0;  // a file can only start with a key picture
        }
        m_bGate = true;
    }
    // Only what the file has a stream for is queued: nothing else would ever be taken.
    if (type == ZV_MEDIA_AUDIO && HasAudio()) {
        m_audioQueue.PushBack(frame);
        m_audioArrived.Set();
    } else if (type == ZV_MEDIA_VIDEO && HasVideo()) {
        m_videoQueue.PushBack(frame);
        m_videoArrived.Set();
    }
    return 0;
}

// ------------------------------------------------------------------------------------------
// Files
// ------------------------------------------------------------------------------------------

int ZvRecOutFilter::InitRecordFile()
{
    Writer& w = *m_pWriter;
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    const QString path = CreateNextFile(m_strFolder, stamp, ContainerExtension(m_iContainerFormat), m_iFileCounter);
    if (path.isEmpty()) {
        ZV_REC_REPORT("Could not open output file '%s'",
                      qPrintable(m_strFolder + QLatin1Char('/') + stamp + ContainerExtension(m_iContainerFormat)));
        return -1;
    }
    m_strCurrentPath = path;
    {
        std::lock_guard<std::mutex> lock(m_filesMutex);
        m_files.append(path);
    }
    m_ullBytesWritten = 0;
    w.headerWritten = false;
    w.audioStream = -1;
    w.videoStream = -1;

    const QByteArray file = path.toUtf8();
    auto fail = [&]() {
        if (w.out) {
            if (!(w.out->oformat->flags & AVFMT_NOFILE))
                avio_closep(&w.out->pb);
            avformat_free_context(w.out);
            w.out = nullptr;
        }
        QFile::remove(path);
        std::lock_guard<std::mutex> lock(m_filesMutex);
        m_files.removeAll(path);
        return -1;
    };

    if (avformat_alloc_output_context2(&w.out, nullptr, nullptr, file.constData()) < 0 || !w.out) {
        w.out = nullptr;
        ZV_REC_REPORT("Could not deduce output format from file extension: '%s'", file.constData());
        return fail();
    }

    // Every packet goes to the file as it is written, so that what a crash or a full disk leaves
    // behind ends at a whole packet, and a write that fails is seen at once.
    w.out->flags |= AVFMT_FLAG_FLUSH_PACKETS;
    w.goodSize = 0;
    w.headerSize = 0;

    if (HasAudio()) {
        AVStream* st = avformat_new_stream(w.out, nullptr);
        if (!st) {
            ZV_REC_REPORT("Failed allocating output audio stream");
            return fail();
        }
        w.audioStream = st->index;
        AVCodecParameters* par = st->codecpar;
        par->codec_type = AVMEDIA_TYPE_AUDIO;
        par->codec_id = AV_CODEC_ID_AAC;
        par->profile = FF_PROFILE_AAC_LOW;
        par->sample_rate = m_iSampleRate;
        av_channel_layout_default(&par->ch_layout, m_iChannels);
        par->bit_rate = m_iAudioBitRate;
        par->bits_per_coded_sample = 16;
        par->frame_size = 1024;
        par->codec_tag = 0;
        st->time_base = AVRational{1, m_iSampleRate > 0 ? m_iSampleRate : 48000};
    }
    if (HasVideo()) {
        AVStream* st = avformat_new_stream(w.out, nullptr);
        if (!st) {
            ZV_REC_REPORT("Failed allocating output video stream");
            return fail();
        }
        w.videoStream = st->index;
        const int fps = m_videoParam.Fps > 0 ? m_videoParam.Fps : 25;
        AVCodecParameters* par = st->codecpar;
        par->codec_type = AVMEDIA_TYPE_VIDEO;
        par->codec_id = AV_CODEC_ID_H264;
        par->format = AV_PIX_FMT_YUV420P;
        par->width = m_videoParam.Width;
        par->height = m_videoParam.Height;
        par->bit_rate = m_videoParam.BitRate;
        par->codec_tag = 0;
        st->time_base = AVRational{1, fps};
        st->avg_frame_rate = AVRational{fps, 1};
        st->r_frame_rate = AVRational{fps, 1};
    }

    if (!(w.out->oformat->flags & AVFMT_NOFILE)) {
        const int ret = avio_open(&w.out->pb, file.constData(), AVIO_FLAG_WRITE);
        if (ret < 0) {
            ZV_REC_REPORT("Could not open output file '%s'", file.constData());
            return fail();
        }
    }
    return 0;
}

bool ZvRecOutFilter::WriteHeader(const ZvFrameHolder& key)
{
    Writer& w = *m_pWriter;
    if (w.videoStream >= 0 && key && key->m_pData) {
        // The parameter sets of the stream being recorded, not of some encoder we might open here.
        const std::vector<uint8_t> sets = ParameterSets(key->m_pData, key->m_iLength);
        if (sets.empty())
            ZVLOG_WARNING("the key packet that starts %s carries no parameter sets", qPrintable(m_strCurrentPath));
        if (!SetExtradata(w.out->streams[w.videoStream]->codecpar, sets.data(), sets.size()))
            return false;
    }
    if (w.audioStream >= 0 && m_bHaveFirstAudio) {
        // AudioSpecificConfig of the ADTS stream as it really is (object type, rate, channels).
        const uint8_t* h = m_firstAdtsHeader;
        if (h[0] == 0xFF && (h[1] & 0xF6) == 0xF0) {
            const int objectType = ((h[2] >> 6) & 3) + 1;
            const int rateIndex = (h[2] >> 2) & 0xF;
            const int channelConfig = ((h[2] & 1) << 2) | (h[3] >> 6);
            AVCodecParameters* par = w.out->streams[w.audioStream]->codecpar;
            if (AdtsSampleRate(rateIndex) > 0)
                par->sample_rate = AdtsSampleRate(rateIndex);
            if (channelConfig > 0) {
                av_channel_layout_uninit(&par->ch_layout);
                av_channel_layout_default(&par->ch_layout, channelConfig == 7 ? 8 : channelConfig);
            }
            const uint8_t config[2] = {uint8_t((objectType << 3) | (rateIndex >> 1)),
                                       uint8_t(((rateIndex & 1) << 7) | (channelConfig << 3))};
            if (!SetExtradata(par, config, sizeof config))
                return false;
        }
    }
    // MP4 is written fragmented: the movie header first, then one fragment (moof + mdat) per key
    // picture. A plain MP4 keeps its index in memory and writes it last, so a crash or a full
    // disk would leave nothing that plays; a fragmented one plays up to its last whole fragment.
    // The movie header waits for the first fragment (delay_moov), when every stream has its first
    // packet: a stream that starts later than the picture keeps its start through an edit list
    // instead of having it stretched into its first sample.
    AVDictionary* options = nullptr;
    if (IsMovFamily(w.out->oformat))
        av_dict_set(&options, "movflags", "frag_keyframe+empty_moov+delay_moov+default_base_moof", 0);
    int ret = avformat_write_header(w.out, &options);
    av_dict_free(&options);
    if (ret >= 0 && w.out->pb) {
        avio_flush(w.out->pb);
        if (w.out->pb->error < 0)
            ret = w.out->pb->error;
    }
    if (ret < 0) {
        ZV_REC_REPORT("Error occurred when opening output file");
        m_iWriteError = ret;
        return false;
    }
    w.headerWritten = true;
    NoteGoodSize();
    w.headerSize = w.goodSize;
    return true;
}

void ZvRecOutFilter::NoteGoodSize()
{
    Writer& w = *m_pWriter;
    if (w.out && w.out->pb && w.out->pb->error >= 0)
        w.goodSize = avio_tell(w.out->pb);
}

bool ZvRecOutFilter::FinishRecordFile()
{
    Writer& w = *m_pWriter;
    if (!w.out)
        return true;
    bool complete = true;
    if (w.headerWritten) {
        // After a failed write the muxer's tail cannot land either: the file ends where the last
        // whole write ended (below).
        if (m_iWriteError < 0 || av_write_trailer(w.out) < 0 || (w.out->pb && w.out->pb->error < 0))
            complete = false;
    }
    if (!(w.out->oformat->flags & AVFMT_NOFILE))
        avio_closep(&w.out->pb);
    avformat_free_context(w.out);
    w.out = nullptr;
    // Stopped before anything could be recorded: no empty file is left. A write cut off by a full
    // disk: the file ends at its last whole write, or goes when not even its first fragment landed.
    bool stays = w.headerWritten;
    if (!w.headerWritten)
        QFile::remove(m_strCurrentPath);
    else if (!complete)
        stays = ZvRecordWriteFailure::CutBack(m_strCurrentPath, w.goodSize, w.headerSize);
    if (!stays) {
        std::lock_guard<std::mutex> lock(m_filesMutex);
        m_files.removeAll(m_strCurrentPath);
    }
    w.headerWritten = false;
    return complete;
}

void ZvRecOutFilter::ReportWriteFailure(const QString& path, int error)
{
    const QString reason = ErrorText(error);
    bool keptSome = false;
    {
        std::lock_guard<std::mutex> lock(m_filesMutex);
        m_strFailure = reason;
        keptSome = !m_files.isEmpty();
    }
    ZvRecordWriteFailure::Report(GetName(), path, reason, keptSome);
}

// ------------------------------------------------------------------------------------------
// Audio read-back
// ------------------------------------------------------------------------------------------

int ZvRecOutFilter::ReadAudioCallback(void* opaque, uint8_t* buffer, int size)
{
    return static_cast<ZvRecOutFilter*>(opaque)->ReadAudio(buffer, size);
}

int ZvRecOutFilter::ReadAudio(uint8_t* buffer, int size)
{
    if (size <= 0)
        return AVERROR(EINVAL);
    for (;;) {
        if (!m_readPacket) {
            ZvFrameHolder packet = m_audioQueue.PopFront();
            if (!packet) {
                // End of stream only once Stop has come and everything queued has been read: a
                // 0 would read as end of file and stall the recording.
                if (m_bStop)
                    return AVERROR_EOF;
                m_iWaitingFor = ZV_MEDIA_AUDIO;
                m_audioArrived.Wait(kWaitMs);
                m_iWaitingFor = 0;
                continue;
            }
            if (!packet->m_pData || packet->m_iLength <= 0)
                continue;
            if (!m_bHaveFirstAudio) {
                m_bHaveFirstAudio = true;
                m_uiFirstAudioTs = packet->m_uiTimestamp;
                if (packet->m_iLength >= int32_t(sizeof m_firstAdtsHeader))
                    memcpy(m_firstAdtsHeader, packet->m_pData, sizeof m_firstAdtsHeader);
            }
            m_readStamps.push_back({m_llReadBytes, packet->m_uiTimestamp});
            m_readPacket = std::move(packet);
            m_iReadOffset = 0;
        }
        // A frame larger than the demuxer's request goes over in pieces, never dropped.
        const int n = std::min(size, m_readPacket->m_iLength - m_iReadOffset);
        memcpy(buffer, m_readPacket->m_pData + m_iReadOffset, size_t(n));
        m_iReadOffset += n;
        m_llReadBytes += n;
        if (m_iReadOffset >= m_readPacket->m_iLength)
            m_readPacket.reset();
        return n;
    }
}

bool ZvRecOutFilter::TakeReadStamp(int64_t at, uint32_t& stamp)
{
    while (!m_readStamps.empty() && m_readStamps.front().at < at)
        m_readStamps.pop_front();
    if (at < 0 || m_readStamps.empty() || m_readStamps.front().at != at)
        return false;
    stamp = m_readStamps.front().stamp;
    m_readStamps.pop_front();
    return true;
}

bool ZvRecOutFilter::OpenAudioInput()
{
    Writer& w = *m_pWriter;
    // The queued frames are ADTS by contract: no probing needed before the first frame is read.
    int ret = avformat_open_input(&w.in, nullptr, av_find_input_format("aac"), nullptr);
    if (ret < 0) {
        w.in = nullptr;  // freed by avformat_open_input; the read context stays ours
        if (!m_bStop)
            ZV_REC_REPORT("Couldn't open input stream.");
        return false;
    }
    w.inputOpen = true;
    ret = avformat_find_stream_info(w.in, nullptr);
    if (ret < 0 || w.in->nb_streams < 1) {
        if (!m_bStop)
            ZV_REC_REPORT("Couldn't find stream information.");
        return false;
    }
    const AVBitStreamFilter* filter = av_bsf_get_by_name("aac_adtstoasc");
    if (!filter || av_bsf_alloc(filter, &w.bsf) < 0 ||
        avcodec_parameters_copy(w.bsf->par_in, w.in->streams[0]->codecpar) < 0) {
        ZV_REC_REPORT("Could not create the aac_adtstoasc filter");
        return false;
    }
    w.bsf->time_base_in = w.in->streams[0]->time_base;
    if (av_bsf_init(w.bsf) < 0) {
        ZV_REC_REPORT("Could not create the aac_adtstoasc filter");
        return false;
    }
    return true;
}

void ZvRecOutFilter::CloseAudioInput()
{
    if (!m_pWriter)
        return;
    Writer& w = *m_pWriter;
    av_bsf_free(&w.bsf);
    if (w.inputOpen)
        avformat_close_input(&w.in);
    else
        avformat_free_context(w.in);
    w.in = nullptr;
    w.inputOpen = false;
    if (w.io) {
        av_freep(&w.io->buffer);
        avio_context_free(&w.io);
    }
}

// ------------------------------------------------------------------------------------------
// The writer thread
// ------------------------------------------------------------------------------------------

int ZvRecOutFilter::ProcessFrame()
{
    Writer& w = *m_pWriter;
    const int fps = m_videoParam.Fps > 0 ? m_videoParam.Fps : 25;
    const int64_t frameMs = 1000 / fps;
    // The disk is only asked once the packets alone make 80 % of the split size.
    const double threshold = 0.8 * double(m_ullSplitSize);

    int result = 0;
    if (HasAudio() && !OpenAudioInput())
        result = -1;

    // Times are kept in 64 bits, unwrapped from the packets' 32-bit millisecond stamps.
    ZvFrameHolder current;     // video packet being placed (stays queued until written)
    bool haveVideo = false;
    uint32_t lastRaw = 0;
    int64_t c = 0;             // current video time
    bool haveAudioTime = false;
    int64_t b = 0;             // last audio time
    bool baseSet = false;
    int64_t d = 0;             // the file's time 0
    int64_t jump = 0;          // backward video jumps added to the audio times
    int64_t soundMoved = 0;    // how far the encoder's stamps have moved on past the sample count
    int64_t firstAudioMs = 0;  // first audio time stamp, unwrapped against the video
    bool haveFirstPts = false;
    int64_t firstPts = 0;
    int64_t lastInputPts = 0;

    AVPacket* in = av_packet_alloc();
    AVPacket* out = av_packet_alloc();
    if (!in || !out)
        result = -1;

    auto writePacket = [&](AVPacket* packet, std::atomic<int64_t>& counter) {
        m_ullBytesWritten += uint64_t(packet->size);
        int ret = av_interleaved_write_frame(w.out, packet);
        if (ret >= 0 && w.out->pb && w.out->pb->error < 0)
            ret = w.out->pb->error;
        if (ret == AVERROR(EINVAL)) {
            // The muxer refused this packet (a time stamp it cannot take); the file is intact.
            // Logged sparingly: a muxer that refuses one packet usually refuses a run of them.
            if (w.refusedPackets++ % 100 == 0)
                ZVLOG_WARNING_REPEATED("%s: a packet was refused: %s", qPrintable(m_strCurrentPath), qPrintable(ErrorText(ret)));
            return;
        }
        if (ret < 0) {
            // The disk is full or gone: nothing more can be recorded into this file.
            m_iWriteError = ret;
            return;
        }
        ++counter;
        NoteGoodSize();
    };

    // One audio frame from the read-back into the file; false when none could be read.
    auto writeAudio = [&]() -> bool {
        if (av_read_frame(w.in, in) < 0)
            return false;
        if (in->stream_index != 0) {
            av_packet_unref(in);
            return true;
        }
        const AVRational inTb = w.in->streams[0]->time_base;
        int64_t pts = in->pts != AV_NOPTS_VALUE ? in->pts : in->dts;
        if (pts == AV_NOPTS_VALUE)
            pts = lastInputPts + in->duration;
        lastInputPts = pts;
        if (!haveFirstPts) {
            haveFirstPts = true;
            firstPts = pts;
        }
        const int64_t relative = pts - firstPts;
        const int64_t relativeMs = av_rescale_q_rnd(relative, inTb, kMilliseconds, AVRounding(kRounding));
        // Where the encoder moved its count on (sound lost before it, a jump of its input's time
        // line), the frame's own stamp lies later than the sample count says: the sound follows,
        // so that it keeps the push's time line. The stamps never lie earlier than the count by
        // more than their rounding.
        uint32_t stamp = 0;
        if (TakeReadStamp(in->pos, stamp)) {
            const int64_t counted = relativeMs + firstAudioMs + soundMoved;
            const int32_t late = int32_t(stamp - uint32_t(counted));
            if (late > kStampSlackMs)
                soundMoved += late;
        }
        b = relativeMs + firstAudioMs + soundMoved + jump;
        haveAudioTime = true;
        const int64_t duration = in->duration;

        if (av_bsf_send_packet(w.bsf, in) < 0) {
            av_packet_unref(in);
            return true;
        }
        while (av_bsf_receive_packet(w.bsf, out) == 0) {
            const AVRational outTb = w.out->streams[w.audioStream]->time_base;
            // Sample-exact within the file: the offset goes over in milliseconds, the frame's
            // position from the first frame in the demuxer's own units.
            out->pts = av_rescale_q_rnd(relative, inTb, outTb, AVRounding(kRounding)) +
                       av_rescale_q_rnd(firstAudioMs + soundMoved + jump - d, kMilliseconds, outTb,
                                        AVRounding(kRounding));
            out->dts = out->pts;
            out->duration = av_rescale_q(duration, inTb, outTb);
            out->pos = -1;
            out->stream_index = w.audioStream;
            av_packet_free_side_data(out);  // the configuration went into the header already
            writePacket(out, m_llWrittenAudio);
            av_packet_unref(out);
        }
        return true;
    };

    // Starts the next file when the current one is full; `key` (null without video) starts it.
    enum class Split { None, Done, Failed };
    auto splitIfFull = [&](const ZvFrameHolder& key) -> Split {
        if (double(m_ullBytesWritten) < threshold)
            return Split::None;
        if (w.out->pb)
            avio_flush(w.out->pb);
        if (uint64_t(QFileInfo(m_strCurrentPath).size()) < m_ullSplitSize)
            return Split::None;
        m_ullBytesWritten = 0;
        if (!FinishRecordFile()) {
            if (m_iWriteError >= 0)
                m_iWriteError = AVERROR(EIO);
            return Split::Failed;
        }
        ZVLOG_WARNING("InitRecordFile");
        if (InitRecordFile() != 0 || !WriteHeader(key)) {
            ZVLOG_WARNING("InitRecordFile failed\n");
            if (m_iWriteError >= 0)
                m_iWriteError = AVERROR(EIO);
            return Split::Failed;
        }
        return Split::Done;
    };

    if (result == 0 && m_iStreamMode == kAudioOnly) {
        firstAudioMs = int64_t(m_uiFirstAudioTs);
        d = firstAudioMs;
        baseSet = true;
    }

    // Runs until Stop, then on until what was queued before it is written.
    bool soundEnded = false;  // Stop came and every queued sound packet is written
    while (result == 0 && m_iWriteError >= 0) {
        if (m_iStreamMode == kAudioOnly) {
            if (!w.headerWritten && !WriteHeader(ZvFrameHolder())) {
                result = -1;
                break;
            }
            const Split s = splitIfFull(ZvFrameHolder());
            if (s == Split::Failed) {
                result = -1;
                break;
            }
            if (s == Split::Done && haveAudioTime)
                d = b;
            if (!writeAudio() && m_bStop)
                break;
            continue;
        }

        if (!current) {
            current = m_videoQueue.Front();
            if (!current) {
                if (m_bStop)
                    break;
                m_iWaitingFor = ZV_MEDIA_VIDEO;
                m_videoArrived.Wait(kWaitMs);
                m_iWaitingFor = 0;
                continue;
            }
            const uint32_t ts = current->m_uiTimestamp;
            if (!haveVideo) {
                haveVideo = true;
                c = int64_t(ts);
                if (HasAudio())
                    firstAudioMs = int64_t(ts) + int32_t(m_uiFirstAudioTs - ts);
            } else {
                const int64_t delta = int32_t(ts - lastRaw);
                // A jump forward leaves a gap in the pictures: the sound follows its own stamps.
                if (delta < -kJumpMs) {
                    // The file cannot go back in time: its time line continues one picture on,
                    // and the sound, moved by as much, stays in step.
                    const int64_t shift = delta - frameMs;
                    jump += shift;
                    d += shift;
                    b += shift;
                }
                c += delta;
            }
            lastRaw = ts;
        }
        if (!baseSet) {
            baseSet = true;
            d = m_iStreamMode == kVideoOnly ? c : std::min(firstAudioMs, c);
        }
        if (!w.headerWritten && !WriteHeader(current)) {
            result = -1;
            break;
        }
        if (current->m_bKeyFrame) {
            const Split s = splitIfFull(current);
            if (s == Split::Failed) {
                result = -1;
                break;
            }
            // The new file's times start near 0.
            if (s == Split::Done)
                d = m_iStreamMode == kVideoOnly || !haveAudioTime ? c : std::min(c, b);
        }
        if (m_iStreamMode == kAudioVideo && !soundEnded && (!haveAudioTime || b < c)) {
            if (writeAudio() || !m_bStop)
                continue;
            soundEnded = true;  // the pictures left go in without sound
        }

        AVStream* st = w.out->streams[w.videoStream];
        if (av_new_packet(out, current->m_iLength) == 0) {
            memcpy(out->data, current->m_pData, size_t(current->m_iLength));
            out->pts = av_rescale_q_rnd(c - d, kMilliseconds, st->time_base, AVRounding(kRounding));
            out->dts = out->pts;
            out->duration = av_rescale_q(1, AVRational{1, fps}, st->time_base);
            out->pos = -1;
            out->stream_index = w.videoStream;
            if (current->m_bKeyFrame)
                out->flags |= AV_PKT_FLAG_KEY;
            writePacket(out, m_llWrittenVideo);
            av_packet_unref(out);
        }
        m_videoQueue.PopFront();
        current.reset();
    }

    av_packet_free(&in);
    av_packet_free(&out);
    const QString lastPath = m_strCurrentPath;
    const bool hadFile = w.out != nullptr;
    if (!FinishRecordFile() && m_iWriteError >= 0)
        m_iWriteError = AVERROR(EIO);  // the trailer did not fit
    av_bsf_free(&w.bsf);
    if (m_iWriteError < 0) {
        // The recording ends here; the encoder and the other outputs go on without it.
        ReportWriteFailure(hadFile && QFileInfo::exists(lastPath) ? lastPath : m_strFolder, m_iWriteError);
        result = -1;
    }
    return result;
}
