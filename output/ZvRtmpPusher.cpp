/*
 * Sets up the connection of a live push and describes its streams to the server. connect decides
 * what is the address and what is the publish name, then leaves the opening to the base class.
 * sendMetadate follows on the open connection and takes its values from the project's encoder
 * configuration of the given name.
 */
#include "output/ZvRtmpPusher.h"

#include "core/ZvEncoderSetting.h"
#include "core/ZvLogging.h"
#include "core/ZvProjectModel.h"
#include "output/ZvFlvTags.h"

#include <QMutexLocker>

#include <vector>

const char* const ZvRtmpPusher::kFlashVersion = "FMLE/3.0 (compatible; FMSc/1.0)";

bool ZvRtmpPusher::SplitPublishUrl(const QString& url, QString& base, QString& name)
{
    const int slash = url.lastIndexOf(QLatin1Char('/'));
    if (slash < 1)
        return false;
    base = url.left(slash);
    name = url.mid(slash + 1);
    return true;
}

int ZvRtmpPusher::connect(const std::string& url, const std::string& stream, const std::string& user,
                          const std::string& password)
{
    ZvRtmpConnection::Setup setup;
    setup.url = url;
    setup.playpath = stream;
    // Without credentials a successful split replaces the `stream` argument. If the split fails,
    // the address and `stream` go on unchanged.
    if (user.empty() && password.empty()) {
        QString base, name;
        if (SplitPublishUrl(QString::fromStdString(url), base, name)) {
            setup.url = base.toStdString();
            setup.playpath = name.toStdString();
        }
    }
    setup.user = user;
    setup.password = password;
    setup.flashVersion = kFlashVersion;
    setup.chunkSize = kChunkSize;
    setup.nagleFromConnect = true;
    setup.logSetupFailure = false;
    setup.logAddress = true;
    return OpenConnection(setup, url);
}

int ZvRtmpPusher::sendMetadate(const QString& strEncoderName)
{
    if (!MetadataNameGiven(strEncoderName))
        return -1;
    std::vector<ZvEncoderConfig> configs;
    if (ZvProjectModel* model = ZvProjectModel::Instance()) {
        // The lock covers only the copying. The search and the send work on the local copy, so a
        // slow network never holds up other users of the project's configurations.
        QMutexLocker lock(&model->EncoderConfigMutex());
        model->GetEncoderConfigs(configs);
    }
    const ZvEncoderSetting* found = nullptr;
    for (const ZvEncoderConfig& config : configs) {
        if (config.pushSetting.codername == strEncoderName) {
            // Points into the local vector, which must stay unchanged until the fields are filled.
            // The first configuration with the name wins.
            found = &config.pushSetting;
            break;
        }
    }
    if (!found) {
        if (!IsQuiet())
            ZVLOG_WARNING("sendMetadate error.bFind == false");
        return -1;
    }

    ZvFlvTags::MetadataFields fields;
    fields.creationDate = ZvFlvTags::CreationDateNow();
    fields.width = found->videoParam.Width;
    fields.height = found->videoParam.Height;
    fields.frameRate = found->videoParam.Fps;
    // Metadata gives data rates in kilobits per second: a BitRate of 2500000 is sent as 2500.
    fields.videoDataRate = found->videoParam.BitRate / 1000;
    fields.keyFrameFrequency = found->videoParam.KeyFrameInterval / 1000;
    fields.audioSampleRate = found->audioParam.SampleRate;
    fields.audioChannels = found->audioParam.Channels;
    fields.audioDataRate = found->audioParam.Bitrate / 1000;
    return SendMetadataFields(fields);
}

int ZvRtmpPusher::sendSpsAndPps(const char* sps, int spsLength, const char* pps, int ppsLength,
                                uint32_t timeStamp)
{
    return m_connection.SendSpsAndPps(reinterpret_cast<const uint8_t*>(sps), spsLength,
                                      reinterpret_cast<const uint8_t*>(pps), ppsLength, timeStamp);
}
