#pragma once
// ZvPrivateUrlInputFilter: the input source of channel URLs that contain "zvdc://" (the private
// low-latency stream). It owns the receiver's Qt thread and the player: StartService makes a
// player (decoders and decode threads) and a receiver (TCP client) and starts the thread, whose
// event loop runs everything the receiver does; decoded pictures and sound go straight to the
// channel's input filter from the player's decode threads. StopService ends the thread (the
// receiver is deleted on it) and then deletes the player; a later StartService connects anew.
// ClearData stops delivery first, then the service. The source never asks for a reload: the
// receiver reconnects by itself (see ZvPrivateRecv).
//
// Threads: the owner's (GUI) thread calls StartService, StopService and ClearData. Socket errors
// reach a message box on the GUI thread through a queued signal (ZvPrivateStreamNotice).
#include "input/ZVInputSource.h"

#include <cstdint>
#include <memory>

class QThread;
class ZvPrivateRecv;
class ZvPrivateStreamNotice;
class ZvPrivateUrlPlayer;

class ZvPrivateUrlInputFilter : public ZVInputSource {
public:
    explicit ZvPrivateUrlInputFilter(const ZvInputSourceInfo& info);
    ~ZvPrivateUrlInputFilter() override; // stops a running service

    void StartService() override;
    void StopService() override;
    void ClearData() override;

    // The current player (null while stopped), for tests.
    ZvPrivateUrlPlayer* Player() const { return m_pPlayer; }

private:
    const int32_t m_iIndex;
    std::unique_ptr<QThread> m_pThread;
    ZvPrivateUrlPlayer* m_pPlayer = nullptr; // owned
    ZvPrivateRecv* m_pRecv = nullptr;        // lives on m_pThread, deleted when it finishes
    ZvPrivateStreamNotice* m_pNotice = nullptr; // lives on the GUI thread
};
