#pragma once
// ZVInputSource: the abstract input of a channel (capture device, DeckLink
// input, media file, network/RTMP/guest/private stream, still picture). Owners
// never name the concrete classes; they hold a CZVInputSourceInterface, which
// creates the source from a ZvInputSourceInfo and forwards calls to it.
//
// Lifecycle: constructed (nothing open) -> StartService (opened, delivering) ->
// StopService (threads joined, input closed) -> destroyed. A source is started
// once and never restarted; deleting it does not stop it (owners call
// StopService first).
//
// Threads: owners call from the GUI thread (open, close, settings) and from
// their worker threads (NeedReload, ReloadReason, IsFinished, GetAudioFrame). The
// base class locks only the reason of a reload request (m_reloadReasonMutex, taken
// alone); each source guards the state its own threads share with these calls. Sources deliver frames into m_stSourceInfo.m_pInputFilter on their own
// or driver threads, never on the caller's thread. m_bRecordSwitch is atomic
// because the owner writes it while the source's threads read it, and so is
// m_bQuietRetry.
//
// Every virtual operation except StartService/StopService has a harmless
// default, listed beside it; a source overrides what it supports.
#include "core/ZvLogging.h"
#include "framework/CFrameHolder.h"
#include "framework/ZvInputSourceInfo.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <mutex>

// A line of a network source's attempt to open (connecting, opening, stopping): not written by a
// quiet retry that has not opened (member functions of a source only; see LogsAttempt).
#define ZV_ATTEMPT_LOG(...)                 \
    do {                                    \
        if (LogsAttempt())                  \
            ZVLOG_WARNING(__VA_ARGS__);     \
    } while (0)

class CZVInputSourceInterface;

class ZVInputSource {
public:
    // What kind of trouble a request to be reopened answers, for the operator's notice: the
    // stream cannot be reached or opened; it was playing and broke off (ended, failed, stood
    // still); its sound came too late.
    enum class ReloadCause { Unreachable, Interrupted, Late };

    explicit ZVInputSource(const ZvInputSourceInfo& info);
    virtual ~ZVInputSource();
    ZVInputSource(const ZVInputSource&) = delete;
    ZVInputSource& operator=(const ZVInputSource&) = delete;

    virtual void StartService() = 0;            // open the input and start delivering
    virtual void StopService() = 0;             // stop delivering, join threads, close
    virtual int32_t Open();                     // 0 (success)
    virtual int32_t Close();                    // 0
    virtual bool NeedReload();                  // false: never asks to be reopened
    virtual void SetNeedReload(bool bReload);   // nothing
    virtual void Reserved1();                   // nothing
    virtual ZvFrameHolder GetAudioFrame();      // empty handle
    virtual ZvFrameHolder GetVideoFrame();      // empty handle
    virtual int32_t GetWidth();                 // 0
    virtual int32_t GetHeight();                // 0
    virtual bool IsFinished();                  // false: a live input never finishes
    virtual int32_t GetQueueSize();             // 0
    virtual void SetDeinterlace(bool bDeinterlace); // nothing
    virtual void SetSourceSeek(double position);    // nothing
    virtual bool StartRecord(QString path);     // false
    virtual void StopRecord();                  // nothing
    virtual double GetDuration();               // -1.0 (seconds; no duration)
    virtual void ClearData();                   // nothing
    virtual void SetOption(int32_t option);     // nothing
    virtual int32_t GetFrameRate();             // 0
    virtual int32_t GetSampleRate();            // 0 (Hz)
    virtual int32_t GetChannels();              // 0
    virtual void Reserved2();                   // nothing
    virtual void SetPlaying(bool bPlay);        // nothing (true = play, false = pause)
    virtual void SetPlaySpeed(double speed);    // nothing (1.0 = real time)
    virtual void SetProgram(int32_t programId); // nothing
    // Takes a new buffer time (ms) while it plays; false: it keeps its own, and must be opened
    // again to take one.
    virtual bool SetBufferTime(int32_t ms);
    // True once the input is open (a file read, a stream connected); the channel strip tells
    // the operator about an input that is not. true: a source that does not say counts as open.
    virtual bool IsOpened();
    // Why the source asked to be reopened, in words for the log: empty while it has not asked
    // or did not say. Any thread.
    QString ReloadReason() const;
    // The kind of the reason above (Unreachable while none was noted).
    ReloadCause GetReloadCause() const;

protected:
    // Records why the source asks to be reopened, before it raises its reload flag, so that an
    // owner that sees the flag finds the reason. The first reason stays: it is the cause, what
    // follows from it is not. Any thread.
    void NoteReloadReason(const QString& reason, ReloadCause cause = ReloadCause::Unreachable);
    // Forgets the reason noted: the source no longer asks to be reopened (what it asked for
    // passed), and the next request notes its own. Any thread.
    void ForgetReloadReason();
    // Replaces the reason noted (a figure in it that grows while the request stands). Any thread.
    void RenewReloadReason(const QString& reason, ReloadCause cause);
    // Recording of the received stream while set; written only through
    // CZVInputSourceInterface::SetRecordSwitch.
    std::atomic<bool> m_bRecordSwitch{false};
    // This source retries a network stream that keeps failing, whose first attempt the channel
    // logged in full: a network source logs nothing of an attempt that fails (the channel counts
    // them), and logs as usual once it has opened. Written only through
    // CZVInputSourceInterface::SetQuietRetry, before StartService.
    std::atomic<bool> m_bQuietRetry{false};
    // Whether the lines of an attempt to open are logged: always, except by a quiet retry that
    // has not opened.
    bool LogsAttempt() { return !m_bQuietRetry.load() || IsOpened(); }
    // The source's own copy of its descriptor (path, devices, sizes, flags, and
    // the player and input filters it talks to). Written only by the constructor.
    ZvInputSourceInfo m_stSourceInfo;

private:
    mutable std::mutex m_reloadReasonMutex;
    QString m_strReloadReason; // guarded by m_reloadReasonMutex
    ReloadCause m_eReloadCause = ReloadCause::Unreachable; // guarded by m_reloadReasonMutex

    friend class CZVInputSourceInterface;
};
