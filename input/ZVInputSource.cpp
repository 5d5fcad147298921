/*
 * Supplies the do-nothing defaults a concrete source inherits for whatever it does not support,
 * and keeps the reason and cause of a reload request. Reason and cause are read and written under
 * one mutex, but by separate getters, so a caller reading both may see a change in between.
 */
#include "input/ZVInputSource.h"

ZVInputSource::ZVInputSource(const ZvInputSourceInfo& info)
    : m_stSourceInfo(info)
{
}

ZVInputSource::~ZVInputSource() = default;

int32_t ZVInputSource::Open() { return 0; }
int32_t ZVInputSource::Close() { return 0; }
bool ZVInputSource::NeedReload() { return false; }
void ZVInputSource::SetNeedReload(bool) {}
void ZVInputSource::Reserved1() {}
ZvFrameHolder ZVInputSource::GetAudioFrame() { return ZvFrameHolder(); }
ZvFrameHolder ZVInputSource::GetVideoFrame() { return ZvFrameHolder(); }
int32_t ZVInputSource::GetWidth() { return 0; }
int32_t ZVInputSource::GetHeight() { return 0; }
bool ZVInputSource::IsFinished() { return false; }
// LogsAttempt relies on this too: a source that keeps this default has its attempt lines logged
// even during a quiet retry.
bool ZVInputSource::IsOpened() { return true; }
int32_t ZVInputSource::GetQueueSize() { return 0; }
void ZVInputSource::SetDeinterlace(bool) {}
void ZVInputSource::SetSourceSeek(double) {}
bool ZVInputSource::StartRecord(QString) { return false; }
void ZVInputSource::StopRecord() {}
double ZVInputSource::GetDuration() { return -1.0; }
void ZVInputSource::ClearData() {}
void ZVInputSource::SetOption(int32_t) {}
int32_t ZVInputSource::GetFrameRate() { return 0; }
int32_t ZVInputSource::GetSampleRate() { return 0; }
int32_t ZVInputSource::GetChannels() { return 0; }
void ZVInputSource::Reserved2() {}
void ZVInputSource::SetPlaying(bool) {}
void ZVInputSource::SetPlaySpeed(double) {}
void ZVInputSource::SetProgram(int32_t) {}
bool ZVInputSource::SetBufferTime(int32_t) { return false; }

QString ZVInputSource::ReloadReason() const
{
    std::lock_guard<std::mutex> lock(m_reloadReasonMutex);
    return m_strReloadReason;
}

ZVInputSource::ReloadCause ZVInputSource::GetReloadCause() const
{
    std::lock_guard<std::mutex> lock(m_reloadReasonMutex);
    return m_eReloadCause;
}

void ZVInputSource::NoteReloadReason(const QString& reason, ReloadCause cause)
{
    std::lock_guard<std::mutex> lock(m_reloadReasonMutex);
    // An empty text marks the slot as free. A request noted with an empty reason therefore stores
    // its cause but does not hold the slot, and the next one replaces both.
    if (m_strReloadReason.isEmpty()) {
        m_strReloadReason = reason;
        m_eReloadCause = cause;
    }
}

void ZVInputSource::RenewReloadReason(const QString& reason, ReloadCause cause)
{
    std::lock_guard<std::mutex> lock(m_reloadReasonMutex);
    m_strReloadReason = reason;
    m_eReloadCause = cause;
}

void ZVInputSource::ForgetReloadReason()
{
    std::lock_guard<std::mutex> lock(m_reloadReasonMutex);
    // Clearing the text is what lets the next NoteReloadReason take effect.
    m_strReloadReason.clear();
    m_eReloadCause = ReloadCause::Unreachable;
}
