#include "input/ZvDShowAudioDiscovery.h"

#include <QAudioDeviceInfo>

ZvDShowAudioDiscovery* ZvDShowAudioDiscovery::GetInstance()
{
    // Made on first use; destroyed with the other function-local statics at exit.
    static ZvDShowAudioDiscovery instance;
    return &instance;
}

int ZvDShowAudioDiscovery::GetAudioRendererNames(QStringList& names)
{
    QStringList found;
    for (const QAudioDeviceInfo& device : QAudioDeviceInfo::availableDevices(QAudio::AudioOutput))
        found.append(device.deviceName());
    if (found.isEmpty())
        return -1;
    QMutexLocker lock(&m_mutex);
    names.swap(found);
    return 0;
}
