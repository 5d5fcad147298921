/*
 * Fills a project model, publishes it process-wide and later restores its predecessor, copying
 * settings and configurations under the model's separate mutexes.
 */
#include "tests/support/PublishedProject.h"

#include "config/ZvMainConfiguration.h"

#include <QMutexLocker>

namespace zvtest {

PublishedProject::PublishedProject(bool withRegistry)
{
    m_model.InitNewProject(4, 2, 1280, 720, 25);
    SetSettings(ZvDefaultEncoderSettings(false));
    SetConfigs(std::vector<ZvEncoderConfig>(2));
    // Remembered before the swap, so nested objects must go in reverse order of creation.
    m_previous = ZvProjectModel::Instance();
    ZvProjectModel::SetInstance(&m_model);
    // Comes last because the registry's start-up builds encoders from the published, already
    // filled model.
    if (withRegistry)
        m_registry = std::make_unique<ZvMainConfiguration>();
}

PublishedProject::~PublishedProject()
{
    // Explicit, since member destruction would come only after the previous model was published
    // again.
    m_registry.reset();
    ZvProjectModel::SetInstance(m_previous);
}

QList<ZvEncoderSetting> PublishedProject::Settings()
{
    QMutexLocker lock(&m_model.EncoderSettingsMutex());
    // The returned copy is made before the lock is released.
    return m_model.GetEncoderSettings();
}

void PublishedProject::SetSettings(const QList<ZvEncoderSetting>& settings)
{
    QMutexLocker lock(&m_model.EncoderSettingsMutex());
    m_model.SetEncoderSettings(settings);
}

std::vector<ZvEncoderConfig> PublishedProject::Configs()
{
    std::vector<ZvEncoderConfig> configs;
    QMutexLocker lock(&m_model.EncoderConfigMutex());
    m_model.GetEncoderConfigs(configs);
    return configs;
}

void PublishedProject::SetConfigs(const std::vector<ZvEncoderConfig>& configs)
{
    QMutexLocker lock(&m_model.EncoderConfigMutex());
    m_model.SetEncoderConfigs(configs);
}

} // namespace zvtest
