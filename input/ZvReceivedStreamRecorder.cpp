/*
 * Copies the packets of a live input into an MP4 muxer, one file at a time. OnPacket drives it: it
 * closes the file when the switch is off or a split is due, opens the next through Mp4OutputInit,
 * and passes packets to WritePacket, which re-times and muxes a clone. The muxer context, stream
 * map, last decoding times and start time belong to one file; Finish clears them and also cleans
 * up after a failed opening. They have no lock, so OnPacket and Finish must not run at the same
 * time.
 */
#include "input/ZvReceivedStreamRecorder.h"

#include "core/ZvIniConfig.h"
#include "core/ZvLogging.h"
#include "core/ZvRepeatedLog.h"
#include "core/ZvProjectModel.h"
#include "input/ZvFFmpegPtr.h"

extern "C" {
#include <libavcodec/bsf.h>
}

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

namespace {

// Set-up lines are errors in the network-stream input and warnings in the RTMP input.
#define ZV_RECORD_LOG(errorSeverity, ...)            \
    do {                                              \
        if (errorSeverity)                            \
            ZVLOG_ERROR(__VA_ARGS__);                 \
        else                                          \
            ZVLOG_WARNING(__VA_ARGS__);               \
    } while (0)

// With videoStream -1 no packet of a real stream matches, so an input without video never starts a
// file.
bool IsVideoKey(const AVPacket* packet, int videoStream)
{
    return packet->stream_index == videoStream && (packet->flags & AV_PKT_FLAG_KEY);
}

} // namespace

ZvReceivedStreamRecorder::ZvReceivedStreamRecorder(Variant variant, int64_t channelIndex)
    : m_variant(variant), m_llChannelIndex(channelIndex)
{
}

ZvReceivedStreamRecorder::~ZvReceivedStreamRecorder()
{
    Finish();
}

QStringList ZvReceivedStreamRecorder::Files() const
{
    // The list is copied under the lock, so the caller can keep its copy while the recorder goes
    // on adding and removing names.
    std::lock_guard<std::mutex> lock(m_filesMutex);
    return m_files;
}

QString ZvReceivedStreamRecorder::RecordFolder()
{
    QString folder;
    if (ZvProjectModel* model = ZvProjectModel::Instance()) {
        // The lock covers just the reading of the path and ends with this block, before any folder
        // is made.
        QMutexLocker lock(&model->ProjectMutex());
        folder = model->GetMedia().GetRecordPath();
    }
    if (folder.isEmpty()) {
        // No recording folder in the project: the received streams go beside the program.
        folder = QString::fromStdString(GetExeDirectory()) + QStringLiteral("/url_record");
        // mkpath makes every missing level. GetMp4Path's mkdir makes one level and needs this
        // folder to be there.
        QDir().mkpath(folder);
    }
    return folder;
}

QString ZvReceivedStreamRecorder::GetMp4Path(int64_t channelIndex, const QString& recordFolder,
                                             const QDateTime& now, bool errorSeverity)
{
    QString folder = recordFolder;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    folder += QString::number(channelIndex) + QLatin1Char('/');
    QDir current;
    // A failed mkdir is logged and nothing more: the exclusive open below then fails too, the
    // plain name is returned, and the caller meets the error at avio_open.
    if (!current.exists(folder) && !current.mkdir(folder))
        ZV_RECORD_LOG(errorSeverity, "Create url_record path failer.....");

    // The folder carries the index as it is, the file name the index plus one: channel index 4
    // writes into "4/" a name ending in "_5.mp4".
    const QString base = folder + now.toString(QStringLiteral("yyyyMMddHHmmss")) + QLatin1Char('_')
                         + QString::number(channelIndex + 1);
    const QString extension = QStringLiteral(".mp4");
    // Exclusive creation reserves the name, so two recordings never share a file.
    for (int n = 1; n < 1000; ++n) {
        const QString path = n == 1 ? base + extension : base + QLatin1Char('-') + QString::number(n) + extension;
        QFile file(path);
        // NewOnly makes the open fail when the name exists. On success an empty file stays behind
        // to hold the name until avio_open writes into it or Finish removes it.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return path;
        if (!file.exists())
            return path; // the folder cannot be written: opening the file will fail and say so
    }
    return base + extension;
}

// Builds the muxer up to the written header. A failure returns -1 and leaves what was built so far
// in the members; the caller must then call Finish, which frees it and deletes the reserved file
// because m_bRecording is still false.
int ZvReceivedStreamRecorder::Mp4OutputInit(const AVFormatContext* input, int videoStream, int audioStream)
{
    const bool errors = m_variant == Variant::NetworkStream;
    m_pOutput = nullptr;
    m_streamMap.clear();
    m_strPath = GetMp4Path(m_llChannelIndex, RecordFolder(), QDateTime::currentDateTime(), errors);
    {
        // The name is listed before the muxer exists; Finish takes it out again when no header
        // gets written.
        std::lock_guard<std::mutex> lock(m_filesMutex);
        m_files.append(m_strPath);
    }
    const QByteArray path = m_strPath.toUtf8();

    // With no format given, FFmpeg picks the muxer from the ".mp4" extension.
    const int ret = avformat_alloc_output_context2(&m_pOutput, nullptr, nullptr, path.constData());
    if (ret < 0 || !m_pOutput) {
        ZV_RECORD_LOG(errors, "avformat_alloc_output_context2 return %d", ret);
        return -1;
    }
    // FFmpeg 5 keeps the output format constant, so AVFMT_TS_NONSTRICT cannot be added: a
    // packet the muxer refuses as out of order is logged and skipped like any failed write.

    for (unsigned i = 0; i < input->nb_streams; ++i) {
        // Other streams get no output and no map entry. Output indexes close the gap: with video
        // 0, data 1 and audio 2 the map is 0 -> 0 and 2 -> 1.
        if (static_cast<int>(i) != videoStream && static_cast<int>(i) != audioStream)
            continue;
        AVStream* out = avformat_new_stream(m_pOutput, nullptr);
        if (!out) {
            ZV_RECORD_LOG(errors, "avformat_new_stream failed");
            return -1;
        }
        if (avcodec_parameters_copy(out->codecpar, input->streams[i]->codecpar) < 0) {
            ZV_RECORD_LOG(errors, "Failed to copy context from input to output stream codec context\n");
            return -1;
        }
        // The tag belongs to the input's container and may not be valid in MP4; 0 lets the muxer
        // choose its own.
        out->codecpar->codec_tag = 0;
        m_streamMap[static_cast<int>(i)] = out->index;
    }
    av_dump_format(m_pOutput, 0, path.constData(), 1);

    if (!(m_pOutput->oformat->flags & AVFMT_NOFILE)) {
        // The "file:" prefix keeps a colon in the path from being read as a protocol name.
        const int opened = avio_open(&m_pOutput->pb, ("file:" + path).constData(), AVIO_FLAG_WRITE);
        if (opened < 0) {
            ZV_RECORD_LOG(errors, "avio_open failed. ret = %d, out_filenamestr = %s", opened, path.constData());
            return -1;
        }
    }
    // Writing the header may change the output streams' time bases, so WritePacket reads them from
    // the streams and nothing may cache them earlier.
    const int header = avformat_write_header(m_pOutput, nullptr);
    if (header < 0) {
        ZV_RECORD_LOG(errors, "avformat_write_header failed. ret = %d", header);
        return -1;
    }
    return 0;
}

// Also runs after a failed opening and when nothing is open. m_bRecording tells whether the header
// was written and decides both on the trailer and on deleting the file, so it is cleared after
// those steps.
void ZvReceivedStreamRecorder::Finish()
{
    if (m_pOutput) {
        // A trailer may follow a written header and nothing else. It holds the MP4 index, without
        // which players cannot open the file.
        if (m_bRecording)
            av_write_trailer(m_pOutput);
        if (!(m_pOutput->oformat->flags & AVFMT_NOFILE))
            avio_closep(&m_pOutput->pb);
        avformat_free_context(m_pOutput);
        m_pOutput = nullptr;
    }
    // Stands outside the block above because the filter is made before the muxer and may exist
    // without it. Null is accepted.
    av_bsf_free(&m_pAdtsFilter);
    if (!m_bRecording && !m_strPath.isEmpty()) {
        // A file whose header was never written holds nothing worth keeping.
        QFile::remove(m_strPath);
        std::lock_guard<std::mutex> lock(m_filesMutex);
        m_files.removeAll(m_strPath);
    }
    m_strPath.clear();
    m_streamMap.clear();
    m_lastDts.clear();
    m_bOtherStreamLogged = false;
    m_bRecording = false;
    m_bFirstPacketTimeTaken = false;
    m_llFirstPacketTime = 0;
    m_ullWrittenBytes = 0;
}

// Compares the cheap byte count first, so the file system is not asked at every key frame: with
// 536870912 the size on disk is read once about 429.5 million payload bytes are counted. Splitting
// at a key frame lets the new file start with a picture that decodes by itself.
bool ZvReceivedStreamRecorder::NeedsSplit(const AVPacket* packet, int videoStream) const
{
    if (m_variant != Variant::Rtmp || !m_bRecording || !IsVideoKey(packet, videoStream))
        return false;
    if (static_cast<double>(m_ullWrittenBytes) < 0.8 * static_cast<double>(m_ullSplitSize))
        return false;
    return static_cast<uint64_t>(QFileInfo(m_strPath).size()) >= m_ullSplitSize;
}

int ZvReceivedStreamRecorder::OnPacket(bool recordSwitch, const AVFormatContext* input, int videoStream,
                                       int audioStream, const AVPacket* packet, bool adtsAudio)
{
    if (!recordSwitch) {
        if (m_bRecording || m_pOutput)
            Finish();
        return 0;
    }
    if (!input || !packet)
        return 0;
    // Finish clears m_bRecording, so this same key packet opens the next file below and becomes
    // its first packet; none is lost between the two files.
    if (NeedsSplit(packet, videoStream))
        Finish();
    if (!m_bRecording) {
        if (!IsVideoKey(packet, videoStream))
            return 0;
        const bool adts = m_variant == Variant::NetworkStream && adtsAudio && audioStream >= 0;
        // MP4 stores AAC without ADTS headers. If the filter cannot be set up, m_pAdtsFilter stays
        // null and WritePacket passes the audio on unfiltered.
        if (adts) {
            const AVBitStreamFilter* filter = av_bsf_get_by_name("aac_adtstoasc");
            if (filter && av_bsf_alloc(filter, &m_pAdtsFilter) == 0) {
                avcodec_parameters_copy(m_pAdtsFilter->par_in, input->streams[audioStream]->codecpar);
                m_pAdtsFilter->time_base_in = input->streams[audioStream]->time_base;
                if (av_bsf_init(m_pAdtsFilter) < 0)
                    av_bsf_free(&m_pAdtsFilter);
            }
        }
        if (Mp4OutputInit(input, videoStream, audioStream) != 0) {
            // m_bRecording stays false, so the next key frame tries again with a new file.
            Finish();
            return m_variant == Variant::Rtmp ? -1 : 0;
        }
        m_bRecording = true;
    }
    const bool video = packet->stream_index == videoStream;
    const bool audio = packet->stream_index == audioStream;
    if (!video && !audio) {
        // Said once per file: a stream of other packets would fill the log.
        if (!m_bOtherStreamLogged)
            ZV_RECORD_LOG(m_variant == Variant::NetworkStream, "Url record packet index is error");
        m_bOtherStreamLogged = true;
        return 0;
    }
    return WritePacket(input, packet, audio, adtsAudio);
}

// Dropped packets and failed writes return 0 as well, so one bad packet does not end the
// recording.
int ZvReceivedStreamRecorder::WritePacket(const AVFormatContext* input, const AVPacket* packet, bool audio,
                                          bool adts)
{
    const auto mapped = m_streamMap.find(packet->stream_index);
    if (mapped == m_streamMap.end())
        return 0;
    // The clone shares the payload but has its own times and stream index, so the caller's packet
    // keeps its values.
    zvff::PacketPtr copy(av_packet_clone(packet));
    if (!copy)
        return 0;
    const AVRational inBase = input->streams[packet->stream_index]->time_base;
    const AVRational outBase = m_pOutput->streams[mapped->second]->time_base;
    const int64_t time = copy->pts != AV_NOPTS_VALUE ? copy->pts : copy->dts;
    if (!m_bFirstPacketTimeTaken) {
        m_llFirstPacketTime = time == AV_NOPTS_VALUE ? 0 : time;
        m_firstPacketBase[0] = inBase.num;
        m_firstPacketBase[1] = inBase.den;
        m_bFirstPacketTimeTaken = true;
    }
    // The first packet's time, in this stream's output time base: streams that count time in
    // different units (RTSP's video and audio) still start together.
    const auto rounding = static_cast<AVRounding>(AV_ROUND_UP | AV_ROUND_PASS_MINMAX);
    const AVRational firstBase{m_firstPacketBase[0], m_firstPacketBase[1]};
    // Example: first packet at 3000 in 1/1000, output base 1/48000: start is 144000. An audio
    // packet at 3500 ms becomes 168000 - 144000 = 24000, half a second into the file. Using the
    // same rounding on both sides puts the first packet exactly at 0.
    const int64_t start = av_rescale_q_rnd(m_llFirstPacketTime, firstBase, outBase, rounding);
    if (copy->pts != AV_NOPTS_VALUE)
        copy->pts = av_rescale_q_rnd(copy->pts, inBase, outBase, rounding) - start;
    if (copy->dts != AV_NOPTS_VALUE)
        copy->dts = av_rescale_q_rnd(copy->dts, inBase, outBase, rounding) - start;
    // Tests the presentation time alone: with reordered pictures the key frame may keep a negative
    // decoding time. Leaving before m_lastDts is touched keeps dropped packets out of the order
    // check.
    if (copy->pts != AV_NOPTS_VALUE && copy->pts < 0)
        return 0; // before the key frame that starts the file
    // The muxer refuses a decoding time that does not move on (two packets stamped the same
    // millisecond where a looped or spliced stream joins): such a packet moves on by one tick.
    if (copy->dts != AV_NOPTS_VALUE) {
        const auto last = m_lastDts.find(mapped->second);
        if (last != m_lastDts.end() && copy->dts <= last->second) {
            copy->dts = last->second + 1;
            if (copy->pts != AV_NOPTS_VALUE && copy->pts < copy->dts)
                copy->pts = copy->dts;
        }
        // Stores the adjusted time, so three packets stamped 9000 leave as 9000, 9001 and 9002.
        // The presentation time is raised along, as it may not lie before the decoding time.
        m_lastDts[mapped->second] = copy->dts;
    }
    copy->duration = av_rescale_q(copy->duration, inBase, outBase);
    copy->pos = -1;
    copy->stream_index = mapped->second;

    // Looks for the 12 set bits that open an ADTS header, such as FF F1. Audio without them is
    // already raw and bypasses the filter.
    if (audio && adts && m_pAdtsFilter && copy->size >= 2 && copy->data[0] == 0xFF
        && (copy->data[1] & 0xF0) == 0xF0) {
        // The filter rewrites the data only; the times pass through as they are.
        if (av_bsf_send_packet(m_pAdtsFilter, copy.get()) < 0)
            return 0;
        // A successful send takes the packet's contents and leaves it blank, so the same packet
        // can receive the result.
        if (av_bsf_receive_packet(m_pAdtsFilter, copy.get()) < 0)
            return 0;
        copy->stream_index = mapped->second;
    }
    if (m_variant == Variant::Rtmp)
        m_ullWrittenBytes += static_cast<uint64_t>(copy->size);
    // The interleaving call takes over the packet's data and may hold it back to order the
    // streams; the plain call writes in the order of arrival and leaves the packet to PacketPtr.
    const int ret = m_variant == Variant::Rtmp ? av_interleaved_write_frame(m_pOutput, copy.get())
                                               : av_write_frame(m_pOutput, copy.get());
    if (ret < 0)
        ZVLOG_WARNING_REPEATED("Error muxing packet.  av_write_frame failed, ret = %d", ret);
    return 0;
}
