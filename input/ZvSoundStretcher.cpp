/*
 * Builds a small libavfilter graph, a buffer source feeding atempo and aformat into a buffer sink,
 * and runs PCM through it. Push wraps the caller's bytes in a frame stamped with a running sample
 * count, and Finish sends the end marker; both then empty the sink through Drain, which appends to
 * the caller's vector. A null graph pointer is the one sign of a failed build, and Push and Finish
 * return at once on it.
 */
#include "input/ZvSoundStretcher.h"

#include "core/ZvLogging.h"
#include "core/ZvRepeatedLog.h"
#include "input/ZvAudioConverter.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/samplefmt.h>
}

#include <cstdio>
#include <cstring>

ZvSoundStretcher::ZvSoundStretcher(double tempo)
{
    m_pGraph = avfilter_graph_alloc();
    m_pFrame = av_frame_alloc();
    // av_frame_free accepts null, so the destructor copes with whichever of the two allocations
    // succeeded.
    if (!m_pGraph || !m_pFrame) {
        avfilter_graph_free(&m_pGraph);
        return;
    }
    char source[128];
    // With a time base of one over the sample rate, a frame's pts is simply a count of samples.
    snprintf(source, sizeof source, "time_base=1/%d:sample_rate=%d:sample_fmt=s16:channel_layout=stereo",
             ZvAudioConverter::kSampleRate, ZvAudioConverter::kSampleRate);
    char stretch[160];
    // aformat pins the result to the input's layout, so Drain can copy bytes without converting.
    snprintf(stretch, sizeof stretch, "atempo=%.4f,aformat=sample_fmts=s16:sample_rates=%d:channel_layouts=stereo",
             tempo, ZvAudioConverter::kSampleRate);
    AVFilterInOut* inputs = nullptr;
    AVFilterInOut* outputs = nullptr;
    int ret = avfilter_graph_create_filter(&m_pSource, avfilter_get_by_name("abuffer"), "in", source, nullptr,
                                           m_pGraph);
    if (ret >= 0)
        ret = avfilter_graph_create_filter(&m_pSink, avfilter_get_by_name("abuffersink"), "out", nullptr, nullptr,
                                           m_pGraph);
    if (ret >= 0) {
        outputs = avfilter_inout_alloc();
        inputs = avfilter_inout_alloc();
        ret = outputs && inputs ? 0 : AVERROR(ENOMEM);
    }
    if (ret >= 0) {
        // The names are seen from the parsed text: its open input is fed by the source's output,
        // hence "in" sits in the outputs list, and its open output goes to the sink.
        outputs->name = av_strdup("in");
        outputs->filter_ctx = m_pSource;
        inputs->name = av_strdup("out");
        inputs->filter_ctx = m_pSink;
        ret = avfilter_graph_parse_ptr(m_pGraph, stretch, &inputs, &outputs, nullptr);
    }
    if (ret >= 0)
        ret = avfilter_graph_config(m_pGraph, nullptr);
    // Parsing may consume or replace these lists; whatever is left is freed here on success and
    // failure alike, and null is accepted.
    avfilter_inout_free(&inputs);
    avfilter_inout_free(&outputs);
    if (ret < 0) {
        ZVLOG_WARNING("the sound stretcher could not be made (%d): the sound plays unstretched", ret);
        // Freeing the graph also frees the filters in it, so both pointers would dangle if they
        // were not cleared.
        avfilter_graph_free(&m_pGraph);
        m_pSource = nullptr;
        m_pSink = nullptr;
    }
}

ZvSoundStretcher::~ZvSoundStretcher()
{
    avfilter_graph_free(&m_pGraph);
    av_frame_free(&m_pFrame);
}

void ZvSoundStretcher::Push(const uint8_t* pcm, int bytes, std::vector<uint8_t>& out)
{
    // Whole stereo samples only: at 4 bytes each, 4098 bytes give 1024 samples and the last 2
    // bytes are dropped.
    const int samples = bytes / ZvAudioConverter::kBytesPerSample;
    if (!m_pGraph || m_bFinished || samples <= 0)
        return;
    AVFrame* block = av_frame_alloc();
    if (!block)
        return;
    block->format = AV_SAMPLE_FMT_S16;
    block->sample_rate = ZvAudioConverter::kSampleRate;
    av_channel_layout_default(&block->ch_layout, ZvAudioConverter::kChannels);
    block->nb_samples = samples;
    block->pts = m_llSamples;
    if (av_frame_get_buffer(block, 0) >= 0) {
        memcpy(block->data[0], pcm, size_t(samples) * ZvAudioConverter::kBytesPerSample);
        // Counted before the hand-over, so a refused block still takes up its time and later
        // blocks keep their place.
        m_llSamples += samples;
        // The source takes the frame's reference.
        if (av_buffersrc_add_frame(m_pSource, block) < 0)
            ZVLOG_WARNING_REPEATED("the sound stretcher refused a block of %d samples", samples);
    }
    // After a successful hand-over the frame is an empty shell; after a refusal it still owns its
    // buffer. Freeing is right in both cases.
    av_frame_free(&block);
    Drain(out);
}

void ZvSoundStretcher::Finish(std::vector<uint8_t>& out)
{
    if (!m_pGraph || m_bFinished)
        return;
    // Set first, so a second Finish sends no second end marker.
    m_bFinished = true;
    // The end of the input makes the filter give what it holds.
    if (av_buffersrc_add_frame(m_pSource, nullptr) >= 0)
        Drain(out);
}

void ZvSoundStretcher::Drain(std::vector<uint8_t>& out)
{
    // A negative result means either that more input is needed or that the end was reached; both
    // stop the loop.
    while (av_buffersink_get_frame(m_pSink, m_pFrame) >= 0) {
        // Interleaved samples all lie in the first plane, and the size comes from the sample count
        // because linesize may include padding.
        const size_t size = size_t(m_pFrame->nb_samples) * ZvAudioConverter::kBytesPerSample;
        const uint8_t* data = m_pFrame->data[0];
        out.insert(out.end(), data, data + size);
        av_frame_unref(m_pFrame);
    }
}
