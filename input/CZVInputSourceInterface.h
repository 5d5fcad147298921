#pragma once
// CZVInputSourceInterface: the handle through which channel strips, guest audio
// links and bus hosts hold an input source. The constructor reads the
// descriptor, creates the matching source (ZvInputSourceFactory) and the handle
// then forwards calls to it. Without a source (unknown type, or a class not
// available) every call is harmless and answers a fixed empty value: false, 0,
// -1.0 for GetDuration, or an empty frame handle.
//
// Created with new and deleted by its owner; not copyable. Deleting the handle
// deletes the source but does not stop it: call StopService first.
//
// Threads: owners call it from the GUI thread and from their worker threads;
// the handle takes no lock (the source pointer is fixed for the handle's life),
// the source guards its own state.
#include "framework/CFrameHolder.h"
#include "framework/ZvInputSourceInfo.h"
#include "input/ZVInputSource.h"

#include <QString>

#include <cstdint>
#include <memory>



class CZVInputSourceInterface {
public:
    explicit CZVInputSourceInterface(const ZvInputSourceInfo& info);
    // Takes over an already constructed source (null gives a handle without one).
    explicit CZVInputSourceInterface(std::unique_ptr<ZVInputSource> source);
    virtual ~CZVInputSourceInterface();
    CZVInputSourceInterface(const CZVInputSourceInterface&) = delete;
    CZVInputSourceInterface& operator=(const CZVInputSourceInterface&) = delete;

    bool HasSource() const { return m_pSource != nullptr; }

    void StartService();
    void StopService();
    bool NeedReload();
    void SetNeedReload(bool bReload);
    // Asks the source to be reopened for `reason` (its reload flag, as SetNeedReload(true)); a
    // reason of the source's own, noted before, stays.
    void AskReload(const QString& reason,
                   ZVInputSource::ReloadCause cause = ZVInputSource::ReloadCause::Unreachable);
    // Why the source asked to be reopened (empty when it did not say, or without a source).
    QString ReloadReason();
    ZVInputSource::ReloadCause GetReloadCause();
    void SetRecordSwitch(bool bRecord);
    // Before StartService: the start retries a network stream that keeps failing, so the
    // attempt's lines are not logged unless it opens (see ZVInputSource::m_bQuietRetry).
    void SetQuietRetry(bool quiet);
    ZvFrameHolder GetAudioFrame();
    ZvFrameHolder GetVideoFrame();
    int32_t GetWidth();
    int32_t GetHeight();
    bool IsFinished();
    // False without a source.
    bool IsOpened();
    void SetDeinterlace(bool bDeinterlace);
    void SetSourceSeek(double position);
    bool StartRecord(QString path);
    void StopRecord();
    double GetDuration();
    virtual void ClearData();
    void SetOption(int32_t option);
    int32_t GetFrameRate();
    int32_t GetSampleRate();
    int32_t GetChannels();
    void SetPlaying(bool bPlay);
    void SetPlaySpeed(double speed);
    // A new buffer time for the source as it plays; false (also without a source): the source
    // must be opened again to take it.
    bool SetBufferTime(int32_t ms);

private:
    ZVInputSource* m_pSource = nullptr; // owned
};
