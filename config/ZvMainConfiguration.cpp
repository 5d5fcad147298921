/*
 * Publishes one process-wide instance, hands out locked copies of the picture layouts and keeps a
 * list of encoders shared by name. The constructor fetches the builder, probes the hardware and
 * loads the project's encoder settings before the instance becomes visible. Outputs then acquire
 * an encoder by name and release it by pointer; the count kept between these calls decides whether
 * the next acquire rebuilds the encoder. The destructor withdraws the published pointer first and
 * tears the registry down afterwards.
 */
#include "config/ZvMainConfiguration.h"

#include "core/ZvLogging.h"
#include "core/ZvProjectModel.h"

#include <QMutexLocker>

namespace {
std::atomic<ZvMainConfiguration*> g_mainConfiguration{nullptr};
} // namespace

ZvMainConfiguration* main_configuration()
{
    return g_mainConfiguration.load(std::memory_order_acquire);
}

ZvMainConfiguration::ZvMainConfiguration()
{
    InitEncoderRegistry();

    m_cdnTestStop = false;
    m_strDeckLinkOutputDevice.clear();
    programSoundCardName.clear();
    guestSoundCardName.clear();

    ZvMainConfiguration* expected = nullptr;
    // Succeeds only while nothing is published, so a second instance leaves the first in place.
    g_mainConfiguration.compare_exchange_strong(expected, this, std::memory_order_acq_rel);
}

ZvMainConfiguration::~ZvMainConfiguration()
{
    ZvMainConfiguration* self = this;
    // Clears the pointer only if it names this instance; destroying an unpublished one leaves the
    // published one reachable.
    g_mainConfiguration.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);

    // Stopping and destroying both go through the builder, which must therefore still exist here.
    RemoveEncoder(nullptr);
    ZVLOG_WARNING("called");
}

// ------------------------------------------------------------------------------------------
// Switcher state
// ------------------------------------------------------------------------------------------

void ZvMainConfiguration::ResetSwitching()
{
    m_iPGMIndex = 0;
    m_iPVMIndex = 0;
    m_effectType = 7;
    m_strLastFolder.clear();
}

bool ZvMainConfiguration::PIPModelAt(int index, ZvPIPModel& out) const
{
    std::lock_guard<std::mutex> lock(m_pipLock);
    // Checked under the lock, because an editor could shorten the list between the check and the
    // read.
    if (index < 0 || index >= m_pipModels.size()) {
        out.clear();
        return false;
    }
    out = m_pipModels.at(index);
    out.detach(); // a deep copy while the lock is held (see the header)
    return true;
}

QList<ZvPIPPicture> ZvMainConfiguration::PublishedPictures() const
{
    std::lock_guard<std::mutex> lock(m_pipLock);
    QList<ZvPIPPicture> copy = m_publishedPictures;
    copy.detach();
    return copy;
}

// ------------------------------------------------------------------------------------------
// Encoder registry
// ------------------------------------------------------------------------------------------

void ZvMainConfiguration::InitEncoderRegistry()
{
    // Fetched once: a builder registered later is not picked up by this instance.
    m_builder = ZvEncoderBuilder::Registered();
    if (m_builder) {
        const ZvEncoderHardware hardware = m_builder->ProbeHardware();
        m_bHasIntelQsv = hardware.intelQsv;
        m_bHasAmdVce = hardware.amdVce;
        m_bHasNvenc = hardware.nvenc;
    } else {
        ZVLOG_ERROR("no encoder builder registered: the registry builds no encoder");
    }
    m_bHasCuda = false;
    ZVLOG_WARNING("Have Intel %d, Have AMD %d, Have Nvenc %d.", int(m_bHasIntelQsv), int(m_bHasAmdVce),
                  int(m_bHasNvenc));
    LoadEncoders();
}

int32_t ZvMainConfiguration::EffectiveEncoderType(int32_t type) const
{
    // Only the Intel type is mapped here; other types pass unchanged and rely on the fallback in
    // CreateEncoder.
    return (type == ZV_INTEL && !m_bHasIntelQsv) ? int32_t(ZV_CPU) : type;
}

QList<ZvEncoderSetting> ZvMainConfiguration::CopyProjectEncoderSettings()
{
    ZvProjectModel* model = ZvProjectModel::Instance();
    if (!model)
        return {};
    // The returned list is made before the lock is released, so callers build encoders without
    // holding the model's mutex.
    QMutexLocker lock(&model->EncoderSettingsMutex());
    return model->GetEncoderSettings();
}

void ZvMainConfiguration::NameEncoder(CZvEncoderInterface& encoder, const QString& codername)
{
    // Callers already hold a built encoder, which CreateEncoder yields only when a builder exists,
    // so m_builder is not null here.
    m_builder->SetName(encoder, QStringLiteral("encode-") + codername, 1);
}

void ZvMainConfiguration::StopEncoder(CZvEncoderInterface& encoder)
{
    m_builder->Stop(encoder);
}

ZvEncoderEntry* ZvMainConfiguration::FindEntry(const QString& codername) const
{
    for (const auto& entry : m_encoders)
        if (entry->name == codername)
            return entry.get();
    return nullptr;
}

ZvEncoderEntry* ZvMainConfiguration::FindEntry(const CZvEncoderInterface* encoder) const
{
    // An entry whose rebuild failed holds null, so without this check a null argument would match
    // it.
    if (!encoder)
        return nullptr;
    for (const auto& entry : m_encoders)
        if (entry->encoder.get() == encoder)
            return entry.get();
    return nullptr;
}

void ZvMainConfiguration::LoadEncoders()
{
    const QList<ZvEncoderSetting> settings = CopyProjectEncoderSettings();
    for (const ZvEncoderSetting& setting : settings) {
        ZvEncoderHandle encoder =
            CreateEncoder(setting.videoParam, setting.audioParam, EffectiveEncoderType(setting.encodertype));
        if (!encoder)
            continue;
        NameEncoder(*encoder, setting.codername);
        auto entry = std::make_unique<ZvEncoderEntry>();
        entry->encoder = std::move(encoder);
        entry->name = setting.codername;
        m_encoders.push_back(std::move(entry));
    }
}

ZvEncoderHandle ZvMainConfiguration::CreateEncoder(const ZvVideoEncoderParam& video,
                                                   const ZvAudioEncoderParam& audio, int32_t type)
{
    if (!m_builder)
        return nullptr;
    // Runs at most twice: a failed ZV_INTEL build switches the type to ZV_CPU and tries again, and
    // a failed ZV_CPU build returns null. Each round starts from a fresh param, since Build may
    // change the one it is given.
    for (;;) {
        ZvEncoderCreateParam param;
        param.type = type;
        param.video = video;  // partial assignment: type 0 and the quality limits on
        param.audio = audio;
        ZvEncoderHandle encoder = m_builder->Build(param);
        if (encoder)
            return encoder;
        if (type == ZV_CPU)
            return nullptr;
        type = ZV_CPU;
    }
}

bool ZvMainConfiguration::AddEncoder(const ZvEncoderSetting& setting)
{
    if (FindEntry(setting.codername))
        return false;
    ZvEncoderHandle encoder =
        CreateEncoder(setting.videoParam, setting.audioParam, EffectiveEncoderType(setting.encodertype));
    if (!encoder)
        return false;
    NameEncoder(*encoder, setting.codername);
    auto entry = std::make_unique<ZvEncoderEntry>();
    entry->encoder = std::move(encoder);
    entry->name = setting.codername;
    m_encoders.push_back(std::move(entry));
    return true;
}

CZvEncoderInterface* ZvMainConfiguration::AcquireEncoder(const QString& codername)
{
    if (m_encoders.empty())
        LoadEncoders();
    const QList<ZvEncoderSetting> settings = CopyProjectEncoderSettings();
    ZvEncoderEntry* entry = FindEntry(codername);
    if (!entry)
        return nullptr;

    // Starting from 0, the first acquire rebuilds and leaves the count at 1; a second skips the
    // rebuild, returns the same pointer and leaves 2. If the project no longer has a setting of
    // this name, the loop matches nothing and the existing encoder is handed out as it is.
    if (entry->refCount <= 0) {
        // Nobody holds it: rebuild from the current setting so edited parameters take effect.
        for (const ZvEncoderSetting& setting : settings) {
            if (setting.codername != codername)
                continue;
            // Destroys the old encoder before its replacement is built; pointers kept since an
            // earlier acquire are invalid from here on.
            entry->encoder.reset();
            entry->encoder =
                CreateEncoder(setting.videoParam, setting.audioParam, EffectiveEncoderType(setting.encodertype));
            if (entry->encoder)
                NameEncoder(*entry->encoder, codername);
            // Drops a negative count left by unmatched releases. Otherwise -1 would rise to 0
            // below, and the next acquire would rebuild the encoder under its holder.
            entry->refCount = 0;
            break;
        }
    }
    CZvEncoderInterface* result = entry->encoder.get();
    // A failed rebuild is not counted, so the next acquire of the name tries to build again.
    if (result)
        ++entry->refCount;
    return result;
}

int32_t ZvMainConfiguration::ReleaseEncoder(CZvEncoderInterface* encoder)
{
    ZvEncoderEntry* entry = FindEntry(encoder);
    if (!entry)
        return -1;
    --entry->refCount;
    return 0;
}

int32_t ZvMainConfiguration::GetRefCount(CZvEncoderInterface* encoder) const
{
    const ZvEncoderEntry* entry = FindEntry(encoder);
    return entry ? entry->refCount : -1;
}

int32_t ZvMainConfiguration::GetRefCountByName(const QString& codername) const
{
    const ZvEncoderEntry* entry = FindEntry(codername);
    return entry ? entry->refCount : -1;
}

int32_t ZvMainConfiguration::RemoveEncoder(CZvEncoderInterface* encoder)
{
    if (encoder) {
        ZvEncoderEntry* entry = FindEntry(encoder);
        if (!entry)
            return -1;
        // The entry was found by a non-null pointer, so its encoder can be dereferenced; it stays
        // registered after the stop.
        if (entry->refCount == 0)
            StopEncoder(*entry->encoder);
        return entry->refCount;
    }
    int32_t last = -1;
    // Counts are not consulted here: encoders still held are destroyed too, so outputs must have
    // dropped their pointers before this runs.
    for (auto& entry : m_encoders) {
        if (entry->encoder) {
            StopEncoder(*entry->encoder);
            entry->encoder.reset();
        }
        last = entry->refCount;
    }
    m_encoders.clear();
    return last;
}
