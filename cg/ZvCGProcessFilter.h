#pragma once
// ZvCGProcessFilter: the CG pages on air on one bus, drawn onto that bus's
// pictures. The bus mixer owns it ("PGM-CG" 0, "PVM-CG" 5, "PIP-CG" 10) and, for
// every composed picture, asks HasPendingData and then ProcessFrame, which draws
// every listed page in list order onto the picture in place (later pages on
// top) and leaves the picture opaque. Each ProcessFrame advances every page one
// frame interval (1000 / CG frame rate), so titles run in frame counts.
//
// Pages arrive as page objects over the event bus (inputPGMCGSend /
// inputPVMCGSend on the bus whose path name matches): the send lists an empty
// entry at once and has the page resolved on the CG thread; the page takes its
// place when it comes back (AddCGInPGMFromThread), gets its canvas and item
// windows, its live-channel layers get their channel pictures, and its
// animations start. A cancel (by id) or a clear-all takes pages off the air;
// resolved pages are then deleted on the CG thread.
//
// The channel players are linked to the filter, which keeps the latest picture
// of every channel that a live-channel layer on air shows (InputData).
//
// Threads:
// - Constructed on the GUI thread and lives there: its slots run there.
// - HasPendingData and ProcessFrame run on the mixer's frame thread and hold
//   m_pageMutex for the whole drawing; every change of the page list takes the
//   same mutex, so no page is released while it is drawn.
// - InputData runs on the players' threads and takes only one channel picture's
//   mutex. Lock order: m_pageMutex, then a channel picture's mutex.
// - Canvases are created and destroyed on the GUI thread; pages are built and
//   deleted on the CG thread.
#include "core/events/InputEvents.h"
#include "framework/ZvFilter.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <mutex>
#include <QString>
#include <QUuid>

#include <memory>
#include <vector>

class ZVCG;
struct ZvCGChannelPicture;
struct ZvCGPageEntry;
class ZvCGRemoteServer;
class ZvCGLocalTitles;

class ZvCGProcessFilter : public ZvFilter {
    Q_OBJECT
public:
    ZvCGProcessFilter(const QString& pathName, int width, int height, int channelCount, int frameRate,
                      bool programmeBus, bool serverFlag, int defaultPort);
    ~ZvCGProcessFilter() override;

    // Registers the filter. An overlay of the same name still registered (the
    // one of a bus mixer being rebuilt) hands over its entry and its feeders.
    int Start() override;
    // Cuts the filter off every filter that lists it, then unregisters it
    // (only when the entry is still its own).
    int Stop() override;
    // Keeps the latest picture of a channel that a live-channel layer shows.
    int InputData(ZvFrameHolder& frame) override;
    // Draws every listed page onto the bus picture in place; always 0.
    int ProcessFrame(ZvFrameHolder& frame) override;
    // True while at least one page is listed (arrived or not).
    bool HasPendingData() override;

    QString GetPathName() const { return m_pathName; }
    // The channel picture with this number (0 .. channel count), or null.
    ZvCGChannelPicture* GetChannelPicture(int channel) const;
    int GetPageCount();
    // The resolved pages listed now, in drawing order (test and status use).
    QList<ZVCG*> GetPages();

    // The remote title server (null without the server flag).
    ZvCGRemoteServer* GetRemoteServer() const { return m_remoteServer; }
    bool IsProgrammeBus() const { return m_programmeBus; }

    // A picture of any graph format as 32-bit BGRA (QImage::Format_ARGB32);
    // a null picture when it cannot be converted.
    static QImage ConvertToARGB32(const CFrameHolder& frame);

public slots:
    void SlotsClearPVMCG();
    void SlotsClearPGMCG();
    void SlotsPVMCG(QByteArray strJson, QUuid uuid);
    void SlotsDelPVMCG(QUuid uuid);
    void SlotsPGMCG(QByteArray strJson, QUuid uuid);
    void SlotsDelPGMCG(QUuid uuid);
    void AddCGInPGMFromThread(ZVCG* pCG, QUuid uuid, QString strFileName, void* pUserData);
    void slotsInputLocalCGInfo(InputEvents::CLoaclCGInfo localcginfo);
    void SlotsSignalClearAllCG();
    // Closes the remote title connection with this peer text.
    void slotDelConnect(QString peer);

private:
    // Makes the remote title server and listens on `port`. A port another program holds is told
    // once, in the log and on the notice line (through the event bus); the filter works on without
    // remote titles. The port held by this process's programme overlay is no news.
    void OpenRemoteServer(int port);
    void Send(const QString& path, const QByteArray& page, const QUuid& id);
    void Cancel(const QString& path, const QUuid& id);
    // Takes every entry off the list; the caller releases them.
    std::vector<ZvCGPageEntry*> TakeAllEntries();
    // Destroys the page's canvas and deletes the page as the entry says.
    static void ReleaseEntry(ZvCGPageEntry* entry);
    static void ReleasePage(ZVCG* page, bool deleteAtOnce);

    bool m_programmeBus;
    int m_width;
    int m_height;
    int m_frameRate;
    std::vector<std::unique_ptr<ZvCGChannelPicture>> m_channels;
    ZvCGRemoteServer* m_remoteServer = nullptr; // child; only with the server flag
    std::unique_ptr<ZvCGLocalTitles> m_localTitles;
    std::mutex m_pageMutex;
    QList<ZvCGPageEntry*> m_pages;
    QString m_pathName;
    bool m_serverFlag;
    int m_defaultPort;
};
