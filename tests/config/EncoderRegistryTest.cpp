// The encoder registry: one shared, counted encoder per encoder setting of the project, rebuilt
// from the current setting when nobody holds it, and software encoders wherever the machine
// lacks the hardware a setting asks for.
#include "config/ZvMainConfiguration.h"
#include "core/ZvProjectModel.h"
#include "encoder/CZvEncoderInterface.h"
#include "encoder/ZvEncoderFilter.h"
#include "framework/ZvTotalFilterMap.h"

#include <QMutexLocker>

#include <gtest/gtest.h>

namespace {

ZvEncoderSetting Setting(const QString& name, int type, int width, int height)
{
    ZvEncoderSetting s;
    s.codername = name;
    s.showname = name;
    s.encodertype = type;
    s.videoParam.Width = width;
    s.videoParam.Height = height;
    s.videoParam.BitRate = 600000;
    s.videoParam.Fps = 25;
    s.videoParam.KeyFrameInterval = 2000;
    s.videoParam.ZeroLatency = true;
    s.videoParam.H264Profile = "main";
    s.audioParam.SampleRate = 48000;
    s.audioParam.Channels = 2;
    s.audioParam.Bitrate = 96000;
    return s;
}

// A project model published for the test's lifetime, holding the given settings.
class ProjectWithSettings {
public:
    explicit ProjectWithSettings(const QList<ZvEncoderSetting>& settings)
    {
        m_previous = ZvProjectModel::Instance();
        Set(settings);
        ZvProjectModel::SetInstance(&m_model);
    }
    ~ProjectWithSettings() { ZvProjectModel::SetInstance(m_previous); }

    void Set(const QList<ZvEncoderSetting>& settings)
    {
        QMutexLocker lock(&m_model.EncoderSettingsMutex());
        m_model.SetEncoderSettings(settings);
    }

private:
    ZvProjectModel m_model;
    ZvProjectModel* m_previous = nullptr;
};

int EncodeWidth(CZvEncoderInterface* e) { return e->GetFilter()->EncodeWidth(); }

TEST(EncoderRegistryTest, OutputsOfOneSettingShareOneCountedEncoder)
{
    ProjectWithSettings project({Setting("1", ZV_CPU, 1280, 720), Setting("2", ZV_CPU, 960, 540)});
    ZvMainConfiguration registry;
    EXPECT_EQ(registry.GetRefCountByName("1"), 0);  // built at start-up, held by nobody
    EXPECT_EQ(registry.GetRefCountByName("2"), 0);
    EXPECT_EQ(registry.GetRefCountByName("3"), -1);

    CZvEncoderInterface* first = registry.AcquireEncoder("1");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetFilter()->GetName(), "encode-1-1");
    EXPECT_FALSE(first->IsRunning());  // the caller starts it
    EXPECT_EQ(registry.GetRefCount(first), 1);
    CZvEncoderInterface* second = registry.AcquireEncoder("1");
    EXPECT_EQ(second, first);
    EXPECT_EQ(registry.GetRefCount(first), 2);
    EXPECT_EQ(EncodeWidth(first), 1280);

    EXPECT_EQ(registry.ReleaseEncoder(first), 0);
    EXPECT_EQ(registry.ReleaseEncoder(second), 0);
    EXPECT_EQ(registry.GetRefCountByName("1"), 0);

    EXPECT_EQ(registry.AcquireEncoder("unknown"), nullptr);
    CZvEncoderInterface* other = registry.AcquireEncoder("2");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(EncodeWidth(other), 960);
    EXPECT_EQ(registry.GetRefCountByName("1"), 0);  // counts are per setting
}

TEST(EncoderRegistryTest, UnregisteredEncodersAnswerMinusOne)
{
    ProjectWithSettings project({Setting("1", ZV_CPU, 320, 240)});
    ZvMainConfiguration registry;
    ZvEncoderCreateParam param;
    param.video = Setting("x", ZV_CPU, 320, 240).videoParam;
    CZvEncoderInterface stranger(param);
    EXPECT_EQ(registry.ReleaseEncoder(&stranger), -1);
    EXPECT_EQ(registry.GetRefCount(&stranger), -1);
    EXPECT_EQ(registry.RemoveEncoder(&stranger), -1);
    EXPECT_EQ(registry.ReleaseEncoder(nullptr), -1);
}

TEST(EncoderRegistryTest, AcquireAfterLastReleaseAppliesTheEditedSetting)
{
    ProjectWithSettings project({Setting("1", ZV_CPU, 1280, 720)});
    ZvMainConfiguration registry;
    CZvEncoderInterface* before = registry.AcquireEncoder("1");
    ASSERT_NE(before, nullptr);
    ASSERT_EQ(before->Start(), 0);
    EXPECT_EQ(ZvTotalFilterMap::GetInstance()->GetFilter("encode-1", 1), before->GetFilter());

    // The operator edits the setting while it is in use: nothing changes until the last release.
    project.Set({Setting("1", ZV_CPU, 640, 360)});
    EXPECT_EQ(EncodeWidth(registry.AcquireEncoder("1")), 1280);
    registry.ReleaseEncoder(before);
    registry.ReleaseEncoder(before);
    EXPECT_EQ(registry.RemoveEncoder(before), 0);  // count 0: stopped, still registered
    EXPECT_FALSE(before->IsRunning());
    EXPECT_EQ(ZvTotalFilterMap::GetInstance()->GetFilter("encode-1", 1), nullptr);

    CZvEncoderInterface* after = registry.AcquireEncoder("1");
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(EncodeWidth(after), 640);
    EXPECT_EQ(after->GetFilter()->GetName(), "encode-1-1");
    EXPECT_EQ(registry.GetRefCount(after), 1);
}

TEST(EncoderRegistryTest, UnmatchedReleaseStillEndsWithOneShare)
{
    ProjectWithSettings project({Setting("1", ZV_CPU, 320, 240)});
    ZvMainConfiguration registry;
    CZvEncoderInterface* e = registry.AcquireEncoder("1");
    registry.ReleaseEncoder(e);
    registry.ReleaseEncoder(e);
    EXPECT_EQ(registry.GetRefCountByName("1"), -1);  // the count itself went below 0
    ASSERT_NE(registry.AcquireEncoder("1"), nullptr);
    EXPECT_EQ(registry.GetRefCountByName("1"), 1);
}

TEST(EncoderRegistryTest, DeletedSettingKeepsItsLastEncoder)
{
    ProjectWithSettings project({Setting("1", ZV_CPU, 640, 360), Setting("2", ZV_CPU, 320, 240)});
    ZvMainConfiguration registry;
    registry.ReleaseEncoder(registry.AcquireEncoder("1"));
    project.Set({Setting("2", ZV_CPU, 320, 240)});
    CZvEncoderInterface* e = registry.AcquireEncoder("1");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(EncodeWidth(e), 640);
    EXPECT_EQ(registry.GetRefCount(e), 1);
}

TEST(EncoderRegistryTest, AddEncoderRegistersNewNamesOnly)
{
    ProjectWithSettings project({Setting("1", ZV_CPU, 320, 240)});
    ZvMainConfiguration registry;
    EXPECT_FALSE(registry.AddEncoder(Setting("1", ZV_CPU, 640, 360)));
    EXPECT_TRUE(registry.AddEncoder(Setting("new", ZV_CPU, 640, 360)));
    EXPECT_EQ(registry.GetRefCountByName("new"), 0);
    // Acquiring a name the project does not hold keeps the encoder AddEncoder built.
    CZvEncoderInterface* e = registry.AcquireEncoder("new");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(EncodeWidth(e), 640);
    EXPECT_EQ(e->GetFilter()->GetName(), "encode-new-1");
}

TEST(EncoderRegistryTest, RegistryEmptiedIsLoadedAgainOnAcquire)
{
    ProjectWithSettings project({Setting("1", ZV_CPU, 320, 240)});
    ZvMainConfiguration registry;
    EXPECT_EQ(registry.RemoveEncoder(nullptr), 0);  // the count of the last entry
    EXPECT_EQ(registry.GetRefCountByName("1"), -1);
    EXPECT_EQ(registry.RemoveEncoder(nullptr), -1);  // empty now
    ASSERT_NE(registry.AcquireEncoder("1"), nullptr);
    EXPECT_EQ(registry.GetRefCountByName("1"), 1);
}

TEST(EncoderRegistryTest, MissingHardwareGivesSoftwareEncodersInEveryPath)
{
    // Quick Sync (1) settings on a machine without it, built at start-up, by AddEncoder and by the
    // rebuild of AcquireEncoder: each is the x264 encoder. NVENC (3) and AMD (4) settings keep
    // their own filters, whose Start reports that the hardware is missing.
    ProjectWithSettings project({Setting("qsv", ZV_INTEL, 320, 240), Setting("nv", ZV_NVENC, 320, 240),
                                 Setting("amd", ZV_AMD_VCE, 320, 240)});
    ZvMainConfiguration registry;
    registry.m_bHasIntelQsv = false;
    registry.m_bHasNvenc = false;
    registry.m_bHasAmdVce = false;
    EXPECT_EQ(registry.EffectiveEncoderType(ZV_INTEL), ZV_CPU);
    EXPECT_EQ(registry.EffectiveEncoderType(2), 2);
    EXPECT_EQ(registry.EffectiveEncoderType(ZV_NVENC), ZV_NVENC);
    EXPECT_EQ(registry.EffectiveEncoderType(ZV_AMD_VCE), ZV_AMD_VCE);
    ASSERT_TRUE(registry.AddEncoder(Setting("qsv-added", ZV_INTEL, 320, 240)));

    for (const char* name : {"qsv", "qsv-added"}) {
        CZvEncoderInterface* e = registry.AcquireEncoder(name);
        ASSERT_NE(e, nullptr) << name;
        EXPECT_EQ(e->GetFilter()->EncoderType(), ZV_CPU) << name;
        EXPECT_EQ(e->Start(), 0) << name;  // and it really encodes
        e->Stop();
    }
    for (auto [name, type] : {std::pair<const char*, int>{"nv", ZV_NVENC}, {"amd", ZV_AMD_VCE}}) {
        CZvEncoderInterface* e = registry.AcquireEncoder(name);
        ASSERT_NE(e, nullptr) << name;
        EXPECT_EQ(e->GetFilter()->EncoderType(), type) << name;
        EXPECT_EQ(e->Start(), -1) << name;  // no silent encoder that sends nothing
        EXPECT_FALSE(e->IsRunning()) << name;
        EXPECT_EQ(ZvTotalFilterMap::GetInstance()->GetFilter(QString("encode-") + name, 1), nullptr);
    }
    // The stored settings keep their types.
    QMutexLocker lock(&ZvProjectModel::Instance()->EncoderSettingsMutex());
    EXPECT_EQ(ZvProjectModel::Instance()->GetEncoderSettings().front().encodertype, ZV_INTEL);
}

TEST(EncoderRegistryTest, DestroyingTheRegistryStopsItsEncoders)
{
    ProjectWithSettings project({Setting("1", ZV_CPU, 320, 240)});
    {
        ZvMainConfiguration registry;
        ASSERT_EQ(registry.AcquireEncoder("1")->Start(), 0);
        EXPECT_NE(ZvTotalFilterMap::GetInstance()->GetFilter("encode-1", 1), nullptr);
    }
    EXPECT_EQ(ZvTotalFilterMap::GetInstance()->GetFilter("encode-1", 1), nullptr);

    ProjectWithSettings empty({});
    ZvMainConfiguration nothing;  // no settings: an empty registry is destroyed quietly
    EXPECT_EQ(nothing.GetRefCountByName("1"), -1);
}

} // namespace
