#pragma once
// ZvSoundStretcher: the graph's PCM (48000 Hz, stereo, signed 16-bit, interleaved) played at a
// slower tempo without a change of pitch, through libavfilter's atempo filter. A network channel
// that plays a little slower to rebuild its buffer stretches its sound with it, so the sound
// neither gaps between blocks nor drops in pitch.
//
// The filter holds back part of what it was given (its window) until more comes or Finish:
// Push returns what is ready, which may be nothing. A stretcher that could not be made (IsOpen
// false) returns nothing; its user plays the sound unstretched.
//
// Thread safety: none; one thread uses it (the RTMP source's release thread).
#include <cstdint>
#include <vector>

struct AVFilterContext;
struct AVFilterGraph;
struct AVFrame;

class ZvSoundStretcher {
public:
    // `tempo`: played time per media time, within atempo's 0.5 ... 2.
    explicit ZvSoundStretcher(double tempo);
    ~ZvSoundStretcher();
    ZvSoundStretcher(const ZvSoundStretcher&) = delete;
    ZvSoundStretcher& operator=(const ZvSoundStretcher&) = delete;

    bool IsOpen() const { return m_pGraph != nullptr; }
    // Gives the filter `bytes` bytes of PCM; appends what it has ready to `out`.
    void Push(const uint8_t* pcm, int bytes, std::vector<uint8_t>& out);
    // Ends the stretch: appends what the filter still holds to `out`. Push is not called after.
    void Finish(std::vector<uint8_t>& out);

private:
    void Drain(std::vector<uint8_t>& out);

    AVFilterGraph* m_pGraph = nullptr;
    AVFilterContext* m_pSource = nullptr;
    AVFilterContext* m_pSink = nullptr;
    AVFrame* m_pFrame = nullptr;
    int64_t m_llSamples = 0; // pushed so far: the next block's time in samples
    bool m_bFinished = false;
};
