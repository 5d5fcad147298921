#pragma once
// Encoder records: the plain value types that describe an encoder.
//
//  - ZvEncoderType: the int32 code of an encoder kind.
//  - ZvVideoEncoderParam / ZvAudioEncoderParam: what every encoder filter receives.
//  - ZvEncoderSetting: one encoder setting of the project (a CoderList entry of the project file,
//    a row of the encoder table in the settings).
//  - ZvEncoderCreateParam: the bundle the encoder factory takes.
//  - ZvEncoderConfig: one row of the project's recording and push configuration.
//
// Units everywhere: bit rates in bit/s, intervals in milliseconds, sample rates in Hz.
//
// Thread safety: none of these records is shared mutable state by itself; each copy owns its strings.
// The project model guards its lists of them with its own mutexes.
//
// Copy semantics differ on purpose (callers rely on them):
//  - ZvVideoEncoderParam: copy construction copies every field; assignment copies only the five
//    numbers, ZeroLatency and H264Profile, and keeps the target's EncoderType and QualityLimits.
//    Building an encoder assigns a setting's parameters into a fresh record, so every encoder starts
//    with type 0 (overwritten by the factory) and the quality-limits flag set.
//  - ZvEncoderSetting: copy construction copies every field; assignment keeps the target's
//    `target` text and the last two fields of its video record. A recording row that takes a chosen
//    setting with `=` therefore keeps its own folder.
//  - ZvEncoderConfig: copy construction and assignment copy every field of both settings.

#include <QList>
#include <QString>

#include <cstdint>
#include <string>

// Encoder kinds. Codes 2 to 4 have no symbol of their own in the settings; the names below are
// only for readability. Any code not listed yields the software encoder.
enum ZvEncoderType : int32_t {
    ZV_CPU = 0,        // "CPU(x264)": software x264
    ZV_INTEL = 1,      // "INTEL_QSV": Intel Quick Sync
    ZV_CUDA_X264 = 2,  // "cudaEncoder": software x264
    ZV_NVENC = 3,      // "NVENC": NVIDIA NVENC
    ZV_AMD_VCE = 4,    // "AMD_VCE": AMD VCE
};

struct ZvVideoEncoderParam {
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t BitRate = 0;           // bit/s
    int32_t Fps = 0;               // frames per second
    int32_t KeyFrameInterval = 0;  // milliseconds between key frames
    bool ZeroLatency = false;
    std::string H264Profile;       // "baseline", "main" or "high"
    int32_t EncoderType = 0;       // the ZvEncoderType the filter was created for; set by the factory
    bool QualityLimits = true;     // last argument of the video codec's open; false adds extra rate limits

    ZvVideoEncoderParam() = default;
    ZvVideoEncoderParam(const ZvVideoEncoderParam&) = default;
    // Partial: copies the five numbers, ZeroLatency and H264Profile; EncoderType and QualityLimits
    // of *this stay as they were.
    ZvVideoEncoderParam& operator=(const ZvVideoEncoderParam& other);
};

struct ZvAudioEncoderParam {
    int32_t SampleRate = 0;  // Hz
    int32_t Channels = 0;
    int32_t Bitrate = 0;     // bit/s
};

struct ZvEncoderSetting {
    bool bMp4Use = false;    // the setting feeds a recording ("MP4" in the settings' use column)
    bool bRtmpUse = false;   // the setting feeds a live push ("RTMP" in the use column)
    bool bEnableA = true;    // in a ZvEncoderConfig row: the row's output starts only when
    bool bEnableB = false;   //   bEnableA and bEnableB are both true
    int32_t encodertype = ZV_CPU;
    QString codername;       // the key: registry name, filter "encode-" + codername, row references
    QString showname;        // the name shown to the user
    ZvVideoEncoderParam videoParam;
    ZvAudioEncoderParam audioParam;
    QString target;          // in a ZvEncoderConfig row: recording folder or push address;
                             // empty in the project's settings list

    ZvEncoderSetting() = default;
    ZvEncoderSetting(const ZvEncoderSetting&) = default;
    // Partial: keeps target and videoParam's EncoderType and QualityLimits of *this.
    ZvEncoderSetting& operator=(const ZvEncoderSetting& other);
};

struct ZvEncoderCreateParam {
    int32_t type = ZV_CPU;  // ZvEncoderType
    ZvVideoEncoderParam video;
    ZvAudioEncoderParam audio;
};

struct ZvEncoderConfig {
    // Row flags, plain members in their fixed order. The recording dialogs set bFolderChanged when
    // the row's folder text changed and bSettingChosen when an encoder setting was chosen for the row.
    bool bRowFlag1 = false;
    bool bRowFlag2 = false;
    bool bRowFlag3 = false;
    bool bRowFlag4 = false;
    bool bRowFlag5 = false;
    bool bRowFlag6 = false;
    bool bFolderChanged = false;
    bool bSettingChosen = false;
    ZvEncoderSetting recordSetting;  // its target is the recording folder (the project's SaveMP4Path)
    ZvEncoderSetting pushSetting;    // its target is the push address

    ZvEncoderConfig() = default;
    ZvEncoderConfig(const ZvEncoderConfig&) = default;
    // Whole copy: a row copied into another row (vector assignment, for instance) must not lose
    // its folder or push address through the settings' partial assignment.
    ZvEncoderConfig& operator=(const ZvEncoderConfig& other);
};

// Full copy of a setting, including the fields its assignment keeps (target, and the video
// record's EncoderType and QualityLimits).
void CopyWholeSetting(ZvEncoderSetting& to, const ZvEncoderSetting& from);

// Shown names of the two default encoder settings below. Defined in every unit that includes this
// header (the encoder registry's header brings them along), so the settings page and the project
// reader use the same texts.
static const QString DefaultEncoderName1 = QStringLiteral("编码器1");
static const QString DefaultEncoderName2 = QStringLiteral("编码器2");

// The two encoder settings a project without encoders gets: "1"/"编码器1" at 1280x720 and
// 900000 bit/s, and "2"/"编码器2" at 960x540 and 600000 bit/s; both 25 fps, key frames every
// 2000 ms, zero latency, 48000 Hz stereo audio at 96000 bit/s. With Quick Sync present the type is
// ZV_INTEL and the profile "high", otherwise ZV_CPU and "main".
QList<ZvEncoderSetting> ZvDefaultEncoderSettings(bool hasQuickSync);
