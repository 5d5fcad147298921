#pragma once
// CGEventManager: the titles engine's own signal bus, apart from the program's
// EventManager. Item windows and animation panels announce edits of layers and
// animations on it for whatever editor view listens; nothing in the console
// listens today, so emitting reaches no receiver and must never fail.
//
//     CGEventManager::EmitUpdateParam(CGEventManager::GetInstance(), pos, layer);
//
// Threads: GetInstance may be called from any thread; the first call creates
// the bus under a mutex (checked again inside it). The bus is deleted at program
// exit, after which GetInstance returns null and IsDestroyed true; the Emit
// functions take the bus they are given and do nothing for null, so a late
// emitter cannot touch a dead bus. Emitters run on the GUI thread; receivers use
// automatic connections. "ZVCGSubItem*" is a registered meta-type, so the two
// signals carrying it can be queued; std::string is not, so signalUseCG only
// reaches direct receivers.
#include <QObject>
#include <QPoint>

#include <string>

class ZVCGSubItem;

class CGEventManager : public QObject {
    Q_OBJECT
public:
    static CGEventManager* GetInstance();
    static bool IsDestroyed();

    static void EmitUpdateParam(CGEventManager* bus, const QPoint& stPoint, ZVCGSubItem* item);
    static void EmitNewCG(CGEventManager* bus);
    static void EmitUpdateShowWindow(CGEventManager* bus, ZVCGSubItem* item);
    static void EmitDelteShowWindow(CGEventManager* bus, int iIndex);
    static void EmitUseCG(CGEventManager* bus, const std::string& text);
    static void EmitPreviewNoticeFromUnder(CGEventManager* bus, int iLayerIndex, int iCartoonIndex);
    static void EmitGlobalCartoonPreView(CGEventManager* bus, bool on);
    static void EmitSetAnimate(CGEventManager* bus, int iIndex, float iDur, float iDelay, int iRepeat);

signals:
    void signalUpdateParam(QPoint stPoint, ZVCGSubItem* item);
    void signalNewCG();
    void signalUpdateShowWindow(ZVCGSubItem* item);
    void signalDelteShowWindow(int iIndex);
    void signalUseCG(std::string text);
    void signalPreviewNoticeFromUnder(int iLayerIndex, int iCartoonIndex);
    void signalGlobalCartoonPreView(bool on);
    void signalSetAnimate(int iIndex, float iDur, float iDelay, int iRepeat);

private:
    CGEventManager();
    static void DestroyAtExit();
};
