/*
 * Records the sound it is given into an MP3 file. InputData passes each block through a time line,
 * and the blocks that come back, silence included, go into a queue; a worker thread made by Start
 * takes them out, gathers them into encoder frames and writes each packet to the file. m_timeMutex
 * covers both the time line and the push, so the queue keeps the order of the time line. Stop
 * queues the closing silence, lets the worker finish and joins it. After a failed write, the
 * worker cuts the file back to its last whole write and reports the failure.
 */
#include "output/ZvMp3Filter.h"

#include "core/ZvLogging.h"
#include "output/ZvAudioRecordPath.h"
#include "output/ZvRecordWriteFailure.h"
#include "platform/ZvClock.h"

#include <algorithm>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

namespace {

// Upper bound on one wait of the idle worker, after which it looks at the queue and the stop flag
// again.
constexpr unsigned kIdleWaitMs = 20;
constexpr size_t kMaxUrlBytes = 1024;

QByteArray ErrorText(int error)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {0};
    av_strerror(error, text, sizeof text);
    return QByteArray(text);
}

// Every FFmpeg object of one MP3 recording; the destructor releases what was created, in the
// recording's end order: buffers, FIFO, resampler, codec; then trailer, file, context.
struct Mp3Session {
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    AVStream* stream = nullptr;
    AVCodecContext* codec = nullptr;
    SwrContext* resampler = nullptr;
    uint8_t** input = nullptr;  // one encoder frame of interleaved samples
    AVAudioFifo* fifo = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    bool headerWritten = false;
    int writeError = 0;     // a write into the file failed: no trailer, which could not land either
    int64_t goodSize = 0;   // the file's size up to its last whole write
    int64_t headerSize = 0; // of which the file's head, before any frame

    ~Mp3Session()
    {
        // The samples lie in one block at input[0], apart from the pointer array, so they are
        // freed before the array that leads to them.
        if (input) {
            av_freep(&input[0]);
            av_freep(&input);
        }
        av_audio_fifo_free(fifo);
        swr_free(&resampler);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        // The trailer needs a header before it and a file still open, so it comes ahead of
        // avio_closep. After an encoder error without a write error the trailer is still written,
        // which completes the file with what it has.
        if (format && headerWritten && writeError >= 0)
            av_write_trailer(format);
        avio_closep(&io);
        if (format) {
            // The I/O context is gone by now; clearing the pointer keeps the format context from
            // referring to it.
            format->pb = nullptr;
            avformat_free_context(format);
        }
    }
};

// Flushes what the muxer wrote to the file: true when all of it landed (the file's size is then
// known whole), false with s.writeError set when it did not.
bool Landed(Mp3Session& s, int ret)
{
    // avio_flush returns nothing, so a failed write shows only in the error field of the I/O
    // context. A muxer error passed in skips the flush and is recorded as it is.
    if (ret >= 0) {
        avio_flush(s.io);
        ret = s.io->error;
    }
    if (ret < 0) {
        s.writeError = ret;
        return false;
    }
    // Moves forward only after a whole write, so after a failure it still marks where the intact
    // part of the file ends.
    s.goodSize = avio_tell(s.io);
    return true;
}

// Sends one frame (null: drain) and writes every packet the encoder returns, each flushed to the
// file at once.
bool EncodeAndWrite(Mp3Session& s, AVFrame* frame)
{
    int ret = avcodec_send_frame(s.codec, frame);
    // AVERROR_EOF means the encoder has already been told to drain, which is no failure here.
    if (ret < 0 && ret != AVERROR_EOF) {
        ZVLOG_ERROR("Could not encode frame (error '%s')\n", ErrorText(ret).constData());
        return false;
    }
    for (;;) {
        ret = avcodec_receive_packet(s.codec, s.packet);
        // One frame may yield no packet, one or several. EAGAIN says the encoder wants more input
        // and EOF that it is drained; both end the call with success.
        if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF)
            return true;
        if (ret < 0) {
            ZVLOG_ERROR("Could not encode frame (error '%s')\n", ErrorText(ret).constData());
            return false;
        }
        // Packet times count in the codec's time base, but the muxer may have chosen another one
        // for the stream in avformat_write_header.
        av_packet_rescale_ts(s.packet, s.codec->time_base, s.stream->time_base);
        s.packet->stream_index = s.stream->index;
        ret = av_write_frame(s.format, s.packet);
        // av_write_frame leaves the packet with its caller, so it is released here whether or not
        // the write succeeded.
        av_packet_unref(s.packet);
        if (!Landed(s, ret)) {
            ZVLOG_ERROR("Could not write frame (error '%s')\n", ErrorText(s.writeError).constData());
            return false;
        }
    }
}

} // namespace

// The path is settled once, from the time of construction, so the worker and the failure report
// name the same file.
ZvMp3Filter::ZvMp3Filter(const ZvAudioEncoderParam& audio, const QString& folder, int index, const QString& name,
                         bool bPrivateCopy)
    : ZvFilter(bPrivateCopy)
    , m_audioArrived(false, false)
    , m_iSampleRate(audio.SampleRate)
    , m_iChannels(audio.Channels)
    , m_iBitRate(audio.Bitrate)
    , m_iIndex(index)
    , m_strName(name)
    , m_strFolder(folder)
    , m_timeLine(audio.SampleRate, audio.Channels)
{
    ZVLOG_WARNING("New Mp3 Filter");
    ZvAudioRecordPath::EnsureFolder(m_strFolder);
    m_strPath = ZvAudioRecordPath::Build(m_strFolder, m_iIndex, m_strName, QStringLiteral(".mp3"),
                                         QDateTime::currentDateTime());
}

// The worker must be joined before the members go: destroying a joinable std::thread ends the
// program.
ZvMp3Filter::~ZvMp3Filter()
{
    if (m_bStarted || m_worker.joinable())
        Stop();
}

int ZvMp3Filter::Start()
{
    // A Start while a worker exists keeps the recording and its time line as they are.
    if (!m_worker.joinable()) {
        {
            std::lock_guard<std::mutex> lock(m_timeMutex);
            m_timeLine.Start(platform::GetTickCount64());
        }
        // These flags are set before the thread exists: a leftover m_bStop would end the new
        // worker on its first empty queue, and a leftover m_bWorkerEnded would make InputData drop
        // the sound.
        m_bStop = false;
        m_bWorkerEnded = false;
        m_bWorkerRunning = true;
        m_worker = std::thread([this] {
            // Mp3Process has returned, and its session has closed the file, before
            // EndAfterFailedWrite cuts it. m_bWorkerEnded follows last; from then on InputData
            // discards what it gets.
            Mp3Process();
            if (m_iWriteError < 0)
                EndAfterFailedWrite();
            m_bWorkerEnded = true;
            m_bWorkerRunning = false;
        });
    }
    m_bStarted = true;
    return ZvFilter::Start();
}

int ZvMp3Filter::Stop()
{
    // The closing silence is queued before m_bStop goes up, because the worker may leave as soon
    // as it finds the queue empty with that flag set.
    if (!m_bWorkerEnded) {
        std::lock_guard<std::mutex> lock(m_timeMutex);
        Queue(m_timeLine.SilenceToEnd(platform::GetTickCount64()));
    }
    m_bStop = true;
    // Wakes a worker that is waiting for sound, so the join need not sit out the rest of its wait.
    m_audioArrived.Set();
    if (m_worker.joinable())
        m_worker.join();
    m_bWorkerEnded = true;
    // Blocks can be left over when the worker ended early on an error; they must not reach a later
    // recording.
    m_audioQueue.Clear();
    if (!m_bStarted)
        return 0;
    m_bStarted = false;
    return ZvFilter::Stop();
}

int ZvMp3Filter::InputData(ZvFrameHolder& frame)
{
    if (!frame || frame->m_iMediaType != ZV_MEDIA_AUDIO || m_bWorkerEnded)
        return 0;
    std::lock_guard<std::mutex> lock(m_timeMutex);
    // A frame with another channel count bypasses the time line and so does not move it. A count
    // of 0 or less is taken as unstated and placed like a matching frame.
    if (frame->m_iAudioChannels > 0 && frame->m_iAudioChannels != m_iChannels)
        Queue({frame});  // the worker refuses it, and says so once
    else
        Queue(m_timeLine.Place(frame, platform::GetTickCount64()));
    return 0;
}

// Queues the silence the time line returns for the present moment, under the same mutex as
// InputData, so it falls in order among the real blocks.
void ZvMp3Filter::WriteSilenceWhileAway()
{
    if (m_bWorkerEnded)
        return;
    std::lock_guard<std::mutex> lock(m_timeMutex);
    Queue(m_timeLine.SilenceWhileAway(platform::GetTickCount64()));
}

// Callers hold m_timeMutex. The event is set once, after the whole list is in, and not at all for
// an empty list.
void ZvMp3Filter::Queue(const std::vector<ZvFrameHolder>& blocks)
{
    for (ZvFrameHolder block : blocks)
        m_audioQueue.PushBack(block);
    if (!blocks.empty())
        m_audioArrived.Set();
}

void ZvMp3Filter::Mp3Process()
{
    // Each return below leaves the cleanup to the destructor of this session, which copes with
    // members still null.
    Mp3Session s;
    const QByteArray file = m_strPath.toUtf8();

    int ret = avio_open(&s.io, file.constData(), AVIO_FLAG_WRITE);
    if (ret < 0) {
        ZVLOG_ERROR("Could not open output file '%s' (error '%s')\n", file.constData(), ErrorText(ret).constData());
        // Failing to open counts as a write failure, so the thread goes on to EndAfterFailedWrite.
        // The setup failures below that do not touch the file are only logged.
        m_iWriteError = ret;
        return;
    }
    s.format = avformat_alloc_context();
    if (!s.format) {
        ZVLOG_ERROR("Could not allocate output format context\n");
        return;
    }
    s.format->pb = s.io;
    // The muxer is picked by the .mp3 ending of the path.
    s.format->oformat = av_guess_format(nullptr, file.constData(), nullptr);
    if (!s.format->oformat) {
        ZVLOG_ERROR("Could not find output file format\n");
        return;
    }
    s.format->url = av_strndup(file.constData(), kMaxUrlBytes - 1);

    const AVCodec* encoder = avcodec_find_encoder_by_name("libmp3lame");
    if (!encoder) {
        ZVLOG_ERROR("Could not find the MP3 encoder (libmp3lame)\n");
        return;
    }
    s.stream = avformat_new_stream(s.format, nullptr);
    if (!s.stream) {
        ZVLOG_ERROR("Could not create new stream\n");
        return;
    }
    s.codec = avcodec_alloc_context3(encoder);
    if (!s.codec) {
        ZVLOG_ERROR("Could not allocate an encoding context\n");
        return;
    }
    s.codec->codec_type = AVMEDIA_TYPE_AUDIO;
    s.codec->codec_id = AV_CODEC_ID_MP3;
    av_channel_layout_default(&s.codec->ch_layout, m_iChannels);
    s.codec->sample_rate = m_iSampleRate;
    // The encoder takes planar samples while the queue delivers interleaved ones, which is why a
    // resampler sits between them.
    s.codec->sample_fmt = AV_SAMPLE_FMT_S16P;
    s.codec->bit_rate = m_iBitRate;
    s.codec->compression_level = 0;
    s.codec->strict_std_compliance = FF_COMPLIANCE_EXPERIMENTAL;
    // One tick is one sample, so pts can simply count samples. The fallback of 48000 keeps the
    // denominator from being zero.
    s.codec->time_base = AVRational{1, m_iSampleRate > 0 ? m_iSampleRate : 48000};
    s.stream->time_base = s.codec->time_base;
    s.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;

    AVDictionary* options = nullptr;
    av_dict_set(&options, "joint_stereo", "0", 0);
    ret = avcodec_open2(s.codec, encoder, &options);
    av_dict_free(&options);
    if (ret < 0) {
        ZVLOG_ERROR("Could not open output codec (error '%s')\n", ErrorText(ret).constData());
        return;
    }
    // Done after avcodec_open2, when the encoder has filled in its final parameters.
    if (avcodec_parameters_from_context(s.stream->codecpar, s.codec) < 0) {
        ZVLOG_ERROR("Could not initialize stream parameters\n");
        return;
    }
    ret = avformat_write_header(s.format, nullptr);
    if (!Landed(s, ret)) {
        ZVLOG_ERROR("Could not write output file header (error '%s')\n", ErrorText(s.writeError).constData());
        // Stored here because this return skips the assignments at the end of the method.
        m_iWriteError = s.writeError;
        return;
    }
    s.headerWritten = true;
    // Taken before any frame is written, so EndAfterFailedWrite can hand over the size of the bare
    // head beside the size of the good part.
    s.headerSize = s.goodSize;

    // Rate and layout are equal on both sides, so the conversion only separates the channels: 1152
    // samples in give 1152 out, and a frame is filled by one call.
    if (swr_alloc_set_opts2(&s.resampler, &s.codec->ch_layout, AV_SAMPLE_FMT_S16P, m_iSampleRate, &s.codec->ch_layout,
                            AV_SAMPLE_FMT_S16, m_iSampleRate, 0, nullptr) < 0 ||
        !s.resampler) {
        ZVLOG_ERROR("Could not allocate resample context\n");
        return;
    }
    ret = swr_init(s.resampler);
    if (ret < 0) {
        ZVLOG_ERROR("Could not open resample context\n");
        return;
    }
    // Known only once the codec is open: 1152 samples per channel at 44100 or 48000 Hz, 576 at
    // 22050 or 24000 Hz.
    const int frameSize = s.codec->frame_size;
    ret = av_samples_alloc_array_and_samples(&s.input, nullptr, m_iChannels, frameSize, AV_SAMPLE_FMT_S16, 0);
    if (ret < 0) {
        ZVLOG_ERROR("Could not allocate converted input samples (error '%s')\n", ErrorText(ret).constData());
        return;
    }
    // Starts with room for one sample and is enlarged in the loop as blocks arrive.
    s.fifo = av_audio_fifo_alloc(AV_SAMPLE_FMT_S16, m_iChannels, 1);
    if (!s.fifo) {
        ZVLOG_ERROR("Could not allocate FIFO\n");
        return;
    }
    s.frame = av_frame_alloc();
    s.packet = av_packet_alloc();
    if (!s.frame || !s.packet) {
        ZVLOG_WARNING("Could not allocate output frame\n");
        return;
    }
    // Sample count, format and layout must be set before av_frame_get_buffer, which works out the
    // buffer size from them.
    s.frame->nb_samples = frameSize;
    s.frame->format = AV_SAMPLE_FMT_S16P;
    s.frame->sample_rate = m_iSampleRate;
    if (av_channel_layout_copy(&s.frame->ch_layout, &s.codec->ch_layout) < 0 || av_frame_get_buffer(s.frame, 0) < 0) {
        ZVLOG_WARNING("Could not allocate %d bytes for samples buffer\n",
                      av_samples_get_buffer_size(nullptr, m_iChannels, frameSize, AV_SAMPLE_FMT_S16P, 0));
        return;
    }

    int64_t pts = 0;
    bool failed = false;
    bool warnedChannels = false;
    // A stop ends the loop once the queue is empty: what was delivered before the stop is recorded.
    while (!failed) {
        ZvFrameHolder pcm = m_audioQueue.PopFront();
        if (!pcm) {
            if (m_bStop)
                break;
            m_audioArrived.Wait(kIdleWaitMs);
            continue;
        }
        if (!pcm->m_pData || pcm->m_iLength <= 0)
            continue;
        if (pcm->m_iAudioChannels > 0 && pcm->m_iAudioChannels != m_iChannels) {
            if (!warnedChannels)
                ZVLOG_WARNING("%s: refusing frames of %d channels, the recording has %d", file.constData(),
                              pcm->m_iAudioChannels, m_iChannels);
            warnedChannels = true;
            continue;
        }
        // Samples per channel at 2 bytes each: 4096 bytes of stereo are 1024 samples. Trailing
        // bytes that fill no whole sample are left out.
        const int samples = pcm->m_iLength / m_iChannels / 2;
        if (samples <= 0)
            continue;
        if (av_audio_fifo_realloc(s.fifo, av_audio_fifo_size(s.fifo) + samples) < 0) {
            ZVLOG_ERROR("av_audio_fifo_realloc error\n");
            failed = true;
            break;
        }
        void* data[1] = {pcm->m_pData};
        if (av_audio_fifo_write(s.fifo, data, samples) < samples) {
            ZVLOG_ERROR("av_audio_fifo_write error\n");
            failed = true;
            break;
        }
        // Blocks need not match the encoder's frame. With 1024-sample blocks and a frame of 1152,
        // the first block only waits; the second makes 2048, of which one frame is taken and 896
        // stay for the next round.
        while (av_audio_fifo_size(s.fifo) >= frameSize) {
            // The encoder may still refer to the buffer of the frame sent before;
            // av_frame_make_writable then supplies a fresh one, so that sound is not overwritten.
            if (av_audio_fifo_read(s.fifo, reinterpret_cast<void**>(s.input), frameSize) < frameSize ||
                av_frame_make_writable(s.frame) < 0) {
                ZVLOG_ERROR("av_audio_fifo_read error\n");
                failed = true;
                break;
            }
            ret = swr_convert(s.resampler, s.frame->data, frameSize, const_cast<const uint8_t**>(s.input), frameSize);
            if (ret < 0) {
                ZVLOG_ERROR("Could not convert input samples (error '%s')\n", ErrorText(ret).constData());
                failed = true;
                break;
            }
            // Times run 0, 1152, 2304 and so on without gaps, since pauses arrive as silence and
            // are counted like sound.
            s.frame->pts = pts;
            pts += frameSize;
            if (!EncodeAndWrite(s, s.frame)) {
                failed = true;
                break;
            }
        }
    }
    // Skipped after a failure. A write that fails during the drain is still noted in s.writeError
    // and so reaches the lines below.
    if (!failed)
        EncodeAndWrite(s, nullptr);  // drain: the codec's delayed frames reach the file
    // Copied out because the session ends with this method, while the thread reads these values
    // after it returns.
    m_iWriteError = s.writeError;
    m_llGoodSize = s.goodSize;
    m_llHeaderSize = s.headerSize;
}

// Runs on the worker thread with the file closed. CutBack gets the last good size, so a partly
// written frame does not stay at the end; when nothing is kept, the report names the folder in
// place of the file.
void ZvMp3Filter::EndAfterFailedWrite()
{
    const bool keptSome = ZvRecordWriteFailure::CutBack(m_strPath, m_llGoodSize, m_llHeaderSize);
    m_bWriteFailed = true;
    ZvRecordWriteFailure::Report(QStringLiteral("sound ") + m_strName, keptSome ? m_strPath : m_strFolder,
                                 QString::fromUtf8(ErrorText(m_iWriteError)), keptSome);
}
