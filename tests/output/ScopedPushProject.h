#pragma once
// A project model published for the duration of a test, holding one push configuration whose
// encoder setting is `coderName` (the live push reads its metadata from there), behind another.
#include "core/ZvProjectModel.h"

#include <QMutexLocker>

namespace rtmptest {

class ScopedPushProject {
public:
    ScopedPushProject(const QString& coderName, int width, int height, int fps = 25)
    {
        ZvEncoderConfig config;
        config.pushSetting.codername = coderName;
        config.pushSetting.videoParam.Width = width;
        config.pushSetting.videoParam.Height = height;
        config.pushSetting.videoParam.Fps = fps;
        config.pushSetting.videoParam.BitRate = 900000;
        config.pushSetting.videoParam.KeyFrameInterval = 2000;
        config.pushSetting.audioParam.SampleRate = 48000;
        config.pushSetting.audioParam.Channels = 2;
        config.pushSetting.audioParam.Bitrate = 96000;
        ZvEncoderConfig other;
        other.pushSetting.codername = "other";
        {
            QMutexLocker lock(&m_model.EncoderConfigMutex());
            m_model.SetEncoderConfigs({other, config});
        }
        m_previous = ZvProjectModel::Instance();
        ZvProjectModel::SetInstance(&m_model);
    }
    ~ScopedPushProject() { ZvProjectModel::SetInstance(m_previous); }
    ScopedPushProject(const ScopedPushProject&) = delete;
    ScopedPushProject& operator=(const ScopedPushProject&) = delete;

private:
    ZvProjectModel m_model;
    ZvProjectModel* m_previous = nullptr;
};

} // namespace rtmptest
