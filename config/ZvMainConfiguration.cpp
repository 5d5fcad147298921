#include "config/ZvMainConfiguration.h"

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
    // ---- Encoder registry start-up (hardware probe, registry load) goes here. ----

    m_cdnTestStop = false;
    m_strDeckLinkOutputDevice.clear();
    programSoundCardName.clear();
    guestSoundCardName.clear();

    ZvMainConfiguration* expected = nullptr;
    g_mainConfiguration.compare_exchange_strong(expected, this, std::memory_order_acq_rel);
}

ZvMainConfiguration::~ZvMainConfiguration()
{
    ZvMainConfiguration* self = this;
    g_mainConfiguration.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);

    // ---- Encoder registry release goes here. ----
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
    QMutexLocker lock(&m_pipLock);
    if (index < 0 || index >= m_pipModels.size()) {
        out.clear();
        return false;
    }
    out = m_pipModels.at(index);
    return true;
}

QList<ZvPIPPicture> ZvMainConfiguration::PublishedPictures() const
{
    QMutexLocker lock(&m_pipLock);
    return m_publishedPictures;
}

// ------------------------------------------------------------------------------------------
// Encoder registry
// ------------------------------------------------------------------------------------------
