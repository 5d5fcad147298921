#pragma once
// A project model published as the process-wide one for the lifetime of the object: a new
// 1280 x 720 project with the two default encoder settings ("编码器1", "编码器2" on the software
// encoder) and the two recording configurations, as a project read from a file has. With
// `withRegistry` an encoder registry is made and published too (its start-up builds the
// project's encoders). The previous model is published again on destruction.
//
//   zvtest::PublishedProject project(true);
//   ZVEncoderDlg page;   // reads project.Model()
#include "core/ZvProjectModel.h"

#include <memory>

class ZvMainConfiguration;

namespace zvtest {

class PublishedProject
{
public:
    explicit PublishedProject(bool withRegistry = false);
    ~PublishedProject();
    PublishedProject(const PublishedProject&) = delete;
    PublishedProject& operator=(const PublishedProject&) = delete;

    ZvProjectModel& Model() { return m_model; }
    ZvMainConfiguration* Registry() const { return m_registry.get(); }

    QList<ZvEncoderSetting> Settings();
    void SetSettings(const QList<ZvEncoderSetting>& settings);
    std::vector<ZvEncoderConfig> Configs();
    void SetConfigs(const std::vector<ZvEncoderConfig>& configs);

private:
    ZvProjectModel m_model;
    ZvProjectModel* m_previous = nullptr;
    std::unique_ptr<ZvMainConfiguration> m_registry;
};

} // namespace zvtest
