/*
 * Forwards an owner's calls to the one source it holds, which is fixed at construction and may be
 * null. Each forwarding call tests that pointer first and otherwise does nothing or returns a
 * fixed value. The record and quiet-retry switches bypass the source's virtual operations and are
 * written straight into its atomics.
 */
#include "input/CZVInputSourceInterface.h"

#include "input/ZVInputSource.h"
#include "input/ZvInputSourceFactory.h"

CZVInputSourceInterface::CZVInputSourceInterface(const ZvInputSourceInfo& info)
    : m_pSource(ZvCreateInputSource(info))
{
}

// release() gives up the unique_ptr's ownership; from here on the destructor's delete is what
// frees the source.
CZVInputSourceInterface::CZVInputSourceInterface(std::unique_ptr<ZVInputSource> source)
    : m_pSource(source.release())
{
}

CZVInputSourceInterface::~CZVInputSourceInterface()
{
    delete m_pSource;
}

void CZVInputSourceInterface::StartService()
{
    if (m_pSource)
        m_pSource->StartService();
}

void CZVInputSourceInterface::StopService()
{
    if (m_pSource)
        m_pSource->StopService();
}

bool CZVInputSourceInterface::NeedReload()
{
    return m_pSource ? m_pSource->NeedReload() : false;
}

void CZVInputSourceInterface::SetNeedReload(bool bReload)
{
    if (m_pSource)
        m_pSource->SetNeedReload(bReload);
}

void CZVInputSourceInterface::AskReload(const QString& reason, ZVInputSource::ReloadCause cause)
{
    if (!m_pSource)
        return;
    // The reason goes in before the flag, so a thread that sees the flag also finds a reason. If
    // the source had already noted "A" and the owner now passes "B", ReloadReason still answers
    // "A", but the flag is raised all the same.
    m_pSource->NoteReloadReason(reason, cause);
    m_pSource->SetNeedReload(true);
}

QString CZVInputSourceInterface::ReloadReason()
{
    return m_pSource ? m_pSource->ReloadReason() : QString();
}

ZVInputSource::ReloadCause CZVInputSourceInterface::GetReloadCause()
{
    return m_pSource ? m_pSource->GetReloadCause() : ZVInputSource::ReloadCause::Unreachable;
}

void CZVInputSourceInterface::SetRecordSwitch(bool bRecord)
{
    // Reaches a protected member, which works because the source class names this one as a friend.
    // The store is atomic since the source's threads may be reading the switch.
    if (m_pSource)
        m_pSource->m_bRecordSwitch.store(bRecord);
}

void CZVInputSourceInterface::SetQuietRetry(bool quiet)
{
    if (m_pSource)
        m_pSource->m_bQuietRetry.store(quiet);
}

ZvFrameHolder CZVInputSourceInterface::GetAudioFrame()
{
    return m_pSource ? m_pSource->GetAudioFrame() : ZvFrameHolder();
}

ZvFrameHolder CZVInputSourceInterface::GetVideoFrame()
{
    return m_pSource ? m_pSource->GetVideoFrame() : ZvFrameHolder();
}

int32_t CZVInputSourceInterface::GetWidth()
{
    return m_pSource ? m_pSource->GetWidth() : 0;
}

int32_t CZVInputSourceInterface::GetHeight()
{
    return m_pSource ? m_pSource->GetHeight() : 0;
}

bool CZVInputSourceInterface::IsFinished()
{
    return m_pSource ? m_pSource->IsFinished() : false;
}

bool CZVInputSourceInterface::IsOpened()
{
    // Differs from the base class default, which is true: a handle without a source counts as not
    // open.
    return m_pSource ? m_pSource->IsOpened() : false;
}

void CZVInputSourceInterface::SetDeinterlace(bool bDeinterlace)
{
    if (m_pSource)
        m_pSource->SetDeinterlace(bDeinterlace);
}

void CZVInputSourceInterface::SetSourceSeek(double position)
{
    if (m_pSource)
        m_pSource->SetSourceSeek(position);
}

bool CZVInputSourceInterface::StartRecord(QString path)
{
    return m_pSource ? m_pSource->StartRecord(std::move(path)) : false;
}

void CZVInputSourceInterface::StopRecord()
{
    if (m_pSource)
        m_pSource->StopRecord();
}

double CZVInputSourceInterface::GetDuration()
{
    // The same -1.0 as a source that does not override GetDuration, so the value alone does not
    // reveal a missing source.
    return m_pSource ? m_pSource->GetDuration() : -1.0;
}

void CZVInputSourceInterface::ClearData()
{
    if (m_pSource)
        m_pSource->ClearData();
}

void CZVInputSourceInterface::SetOption(int32_t option)
{
    if (m_pSource)
        m_pSource->SetOption(option);
}

int32_t CZVInputSourceInterface::GetFrameRate()
{
    return m_pSource ? m_pSource->GetFrameRate() : 0;
}

int32_t CZVInputSourceInterface::GetSampleRate()
{
    return m_pSource ? m_pSource->GetSampleRate() : 0;
}

int32_t CZVInputSourceInterface::GetChannels()
{
    return m_pSource ? m_pSource->GetChannels() : 0;
}

void CZVInputSourceInterface::SetPlaying(bool bPlay)
{
    if (m_pSource)
        m_pSource->SetPlaying(bPlay);
}

void CZVInputSourceInterface::SetPlaySpeed(double speed)
{
    if (m_pSource)
        m_pSource->SetPlaySpeed(speed);
}

bool CZVInputSourceInterface::SetBufferTime(int32_t ms)
{
    // A missing source and a source that refuses the new time give the same false.
    return m_pSource && m_pSource->SetBufferTime(ms);
}
