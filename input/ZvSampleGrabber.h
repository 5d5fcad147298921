#pragma once
// ZvSampleGrabber: the running capture of one capture-device source. It opens the
// video device (and, for a device without sound of its own, the separate audio
// device the channel names), sets the capture format the channel asks for, and
// turns every picture and sound block that arrives into a frame for its source:
// pictures paced to 25 a second by a ZvFrameDropper and converted to the pixel
// format the channel chose, sound as it comes, labelled with the connected format.
//
// Audio routing (AudioMode):
//   1  the device has no sound of its own: sound from the separate audio device
//      when the configuration names one, else none;
//   3  the device carries its own sound (a capture card with embedded audio).
//
// Pixel formats, by the configuration's text (a text the grabber does not know
// counts as "自动", which picks by the device name: "CY3014" YUY2, "TX8814" YV12,
// "TX8813" YUY2, anything else RGB32):
//   "YUY2"           packed 4:2:2, picture kind 5, pixel format 1
//   "RGB24","RGB32"  BGRA, picture kind 4, pixel format 28
//   "YV12"           I420 (Y, then U, then V), picture kind 5, pixel format 0
// Pictures arrive top row first, as V4L2 delivers them; nothing is flipped.
//
// Threads: the owner (the source's owner thread) calls start, stop and the
// getters. The callbacks run on the readers' threads (one for the video device,
// one for a separate audio device) and only call CInputDeviceSource::OnCapturedFrame.
// m_bRunning and the target rate are atomics; the dropper and the converter are
// used by the video reader thread alone; the audio format is written by start
// before the readers run and only read afterwards.
#include "input/ZvCaptureConfig.h"
#include "input/ZvCaptureDeviceInfo.h"
#include "input/ZvCaptureReader.h"
#include "input/ZvFrameDropper.h"
#include "input/ZvPictureConverter.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CInputDeviceSource;
struct AVFrame;

class ZvSampleGrabber {
public:
    static constexpr int32_t kAudioFromSeparateDevice = 1;
    static constexpr int32_t kAudioFromDevice = 3;
    static constexpr int32_t kPacedFrameRate = 25;

    ZvSampleGrabber(int32_t channel, const ZvCaptureConfig& config, int32_t targetFrameRate,
                    CInputDeviceSource* source);
    ~ZvSampleGrabber(); // stops what still runs
    ZvSampleGrabber(const ZvSampleGrabber&) = delete;
    ZvSampleGrabber& operator=(const ZvSampleGrabber&) = delete;

    // Opens the devices and starts capturing: 0, or -1 (logged) when the capture
    // cannot be built; a failed start leaves nothing running.
    int start();
    void stop();

    bool IsRunning() const { return m_bRunning.load(); }
    // The configuration as the capture was built: the pixel-format text chosen and,
    // after start, the picture size the device delivers.
    const ZvCaptureConfig& Config() const { return m_config; }
    int32_t AudioMode() const { return m_iAudioMode; }
    int32_t SampleRate() const { return m_iSampleRate; }
    int32_t SampleBits() const { return m_iSampleBits; }
    int32_t Channels() const { return m_iChannels; }
    int32_t TargetFrameRate() const { return m_iTargetFrameRate.load(); }
    // Pictures the video device delivered, and those of them that passed the pacing.
    uint64_t VideoSamples() const { return m_ullVideoSamples.load(); }
    uint64_t PicturesPassed() const { return m_ullPicturesPassed.load(); }

    // The pixel-format text "自动" stands for on a device of this name.
    static std::string AutomaticPixelFormat(const std::string& deviceName);
    // Position in `formats` of the format to capture: the first of exactly the
    // requested size, else the one whose pixel count is nearest (the first on a
    // tie); -1 for an empty list.
    static int ChooseFormat(const std::vector<ZvVideoFormatInfo>& formats, int32_t width, int32_t height);
    // The rate written into the sound frames: the connected rate (44100 when 0),
    // replaced by the sample-rate text when it is a number from 21 to 199999.
    static int32_t SampleRateFor(int32_t connectedRate, const std::string& sampleRateText);

private:
    // Where the named video device is plugged in now; false when it is not.
    bool FindVideoDevicePath(std::string& path) const;
    // Capture options for the format the channel asks for; false when the device is
    // not in the catalogue or its formats cannot be read (the device then keeps its own).
    bool SetVideoPinOutputFormat(const std::string& path, ZvCaptureReader::Source& source);
    bool SetVideoSGOutputFormat();
    bool OpenSeparateAudio();
    bool RetriveVideoOutFormat();
    bool RetriveAudioOutFormat();
    void VideoSampleCB(const AVFrame* picture);
    void AudioSampleCB(const AVFrame* block);
    void Release();

    const int32_t m_iChannel;
    ZvCaptureConfig m_config;
    CInputDeviceSource* const m_pSource; // not owned
    std::atomic<bool> m_bRunning{false};
    std::unique_ptr<ZvCaptureReader> m_videoReader; // the video device, with its own sound if any
    std::unique_ptr<ZvCaptureReader> m_audioReader; // a separate audio device
    const ZvCaptureReader* m_pAudioSource = nullptr; // the reader that carries the sound
    int32_t m_iAudioMode = kAudioFromSeparateDevice;
    std::atomic<int32_t> m_iTargetFrameRate;
    ZvFrameDropper m_dropper;
    ZvPictureConverter::Target m_target = ZvPictureConverter::Target::BGRA;
    std::unique_ptr<ZvPictureConverter> m_converter;
    std::atomic<uint64_t> m_ullVideoSamples{0};
    std::atomic<uint64_t> m_ullPicturesPassed{0};
    int32_t m_iSampleRate = 0;
    int32_t m_iSampleBits = 0;
    int32_t m_iChannels = 0;
    std::atomic<bool> m_bAudioFormatWarned{false};
};
