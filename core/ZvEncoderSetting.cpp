/*
 * Implements the partial and whole copies of the encoder records and builds the default settings.
 * The assignments are layered: a setting's assignment uses the video record's partial one,
 * CopyWholeSetting adds the fields both leave out, and a row's assignment uses CopyWholeSetting
 * for its two settings. These assignments list their fields by hand, so a new field is not copied
 * by them until it is added here.
 */
#include "core/ZvEncoderSetting.h"

ZvVideoEncoderParam& ZvVideoEncoderParam::operator=(const ZvVideoEncoderParam& other)
{
    Width = other.Width;
    Height = other.Height;
    BitRate = other.BitRate;
    Fps = other.Fps;
    KeyFrameInterval = other.KeyFrameInterval;
    ZeroLatency = other.ZeroLatency;
    H264Profile = other.H264Profile;
    return *this;
}

ZvEncoderSetting& ZvEncoderSetting::operator=(const ZvEncoderSetting& other)
{
    codername = other.codername;
    videoParam = other.videoParam;  // partial on purpose
    audioParam = other.audioParam;
    bMp4Use = other.bMp4Use;
    bRtmpUse = other.bRtmpUse;
    bEnableA = other.bEnableA;
    bEnableB = other.bEnableB;
    showname = other.showname;
    encodertype = other.encodertype;
    return *this;
}

void CopyWholeSetting(ZvEncoderSetting& to, const ZvEncoderSetting& from)
{
    // The assignment brings across everything but three fields, which are then set one by one.
    to = from;
    to.target = from.target;
    to.videoParam.EncoderType = from.videoParam.EncoderType;
    to.videoParam.QualityLimits = from.videoParam.QualityLimits;
}

ZvEncoderConfig& ZvEncoderConfig::operator=(const ZvEncoderConfig& other)
{
    bRowFlag1 = other.bRowFlag1;
    bRowFlag2 = other.bRowFlag2;
    bRowFlag3 = other.bRowFlag3;
    bRowFlag4 = other.bRowFlag4;
    bRowFlag5 = other.bRowFlag5;
    bRowFlag6 = other.bRowFlag6;
    bFolderChanged = other.bFolderChanged;
    bSettingChosen = other.bSettingChosen;
    CopyWholeSetting(recordSetting, other.recordSetting);
    CopyWholeSetting(pushSetting, other.pushSetting);
    return *this;
}

namespace {
ZvEncoderSetting MakeDefaultSetting(const QString& codername, const QString& showname, int32_t width,
                                    int32_t height, int32_t bitRate, bool hasQuickSync)
{
    // Fields not set below keep their defaults: target is empty, both use flags are false, and
    // videoParam.EncoderType is 0 even when encodertype is ZV_INTEL.
    ZvEncoderSetting s;
    s.codername = codername;
    s.showname = showname;
    s.encodertype = hasQuickSync ? ZV_INTEL : ZV_CPU;
    s.videoParam.Width = width;
    s.videoParam.Height = height;
    s.videoParam.BitRate = bitRate;
    s.videoParam.Fps = 25;
    // In milliseconds: at 25 frames per second, a key frame every 50 frames.
    s.videoParam.KeyFrameInterval = 2000;
    s.videoParam.ZeroLatency = true;
    s.videoParam.H264Profile = hasQuickSync ? "high" : "main";
    s.audioParam.SampleRate = 48000;
    s.audioParam.Channels = 2;
    s.audioParam.Bitrate = 96000;
    return s;
}
}  // namespace

QList<ZvEncoderSetting> ZvDefaultEncoderSettings(bool hasQuickSync)
{
    return {MakeDefaultSetting(QStringLiteral("1"), DefaultEncoderName1, 1280, 720, 900000, hasQuickSync),
            MakeDefaultSetting(QStringLiteral("2"), DefaultEncoderName2, 960, 540, 600000, hasQuickSync)};
}
