/*
 * Creates and destroys the one signal bus of the process and registers the record types its
 * signals carry. instance() uses double-checked creation: an atomic state answers the usual call
 * without a lock, and a mutex serialises the first one. The constructor registers the payload
 * types, the new object is handed to the application's thread if need be, the exit handler is
 * installed, and only then does the state turn alive. At exit the handler marks the bus destroyed
 * before deleting it, so late callers get null and no second bus is made.
 */
#include "core/EventManager.h"

#include "core/events/ActivityEvents.h"
#include "core/events/CutControlEvents.h"
#include "core/events/CutEffectEvents.h"
#include "core/events/FlySceneEvents.h"
#include "core/events/InputEvents.h"
#include "core/events/LoginEvents.h"
#include "core/events/OutputEvents.h"
#include "core/events/PlayControlEvents.h"
#include "core/events/SoundConsoleEvents.h"
#include "core/events/VersionEvents.h"
#include "core/events/Activity.h"
#include "core/events/DblmRequestKinds.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QMetaType>
#include <QThread>
#include <QUuid>

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace {

// Life of the bus: not yet created, alive, destroyed at process exit.
enum : int { kBusNotCreated = 0, kBusAlive = -1, kBusDestroyed = -2 };

// Moves one way only, 0 to -1 to -2. It never returns to 0, so a destroyed bus is not created
// again. Constant initialisation lets static initialisers in other files call instance().
std::atomic<int> g_busState{kBusNotCreated};
// Held for the whole of creation and destruction. It is not recursive, so code that runs under it
// must not lock it again.
std::mutex g_busCreateMutex;
EventManager* g_bus = nullptr;  // written under g_busCreateMutex before the state turns alive

// Registers a payload record under `name` with its size, placement construct
// (default or copy) and destruct functions, so queued calls can copy it.
template <typename T>
void registerPayload(const char* name)
{
    // A lookup by name compares text, so the name has to be the parameter type as the signal
    // spells it, namespace included but without const and &. For inputChangeVolume(const
    // SoundConsoleEvents::ChangeVolume&) that is "SoundConsoleEvents::ChangeVolume".
    qRegisterMetaType<T>(name);
}

}  // namespace

EventManager* EventManager::instance()
{
    // The acquire pairs with the release store made after creation: a thread that reads kBusAlive
    // here also sees g_bus and the fully built object behind it.
    const int state = g_busState.load(std::memory_order_acquire);
    if (state == kBusAlive)
        return g_bus;
    if (state == kBusDestroyed)
        return nullptr;

    std::lock_guard<std::mutex> lock(g_busCreateMutex);
    // Checked again because another thread may have created the bus, or exit may have destroyed
    // it, between the first load and the lock. Relaxed order is enough here, as the mutex already
    // orders these accesses.
    if (g_busState.load(std::memory_order_relaxed) == kBusNotCreated) {
        g_bus = new EventManager();
        // Made by a media worker's first notice, the bus would belong to that thread and end
        // with it: connections that take the bus as their context (a lambda connected without
        // a receiver) would queue their calls to a thread that no longer runs. It belongs to
        // the application's thread, whichever thread asks first.
        if (QCoreApplication* app = QCoreApplication::instance())
            if (QThread::currentThread() != app->thread())
                g_bus->moveToThread(app->thread());
        // Reached once per process, since the state leaves kBusNotCreated under this lock. Exit
        // handlers run in reverse order of registration, so static objects completed before this
        // call are destroyed after the bus and get null from instance() in their destructors.
        std::atexit(&EventManager::destroyAtExit);
        // Must stay the last step: from here on other threads take g_bus without the lock, so the
        // object has to be built and moved to its thread already.
        g_busState.store(kBusAlive, std::memory_order_release);
    }
    // Null here means that exit handling won the race for the lock.
    return g_busState.load(std::memory_order_relaxed) == kBusAlive ? g_bus : nullptr;
}

// Also false before the first instance() call, so false does not mean that a bus exists. Asking
// does not create one.
bool EventManager::isDestroyed()
{
    return g_busState.load(std::memory_order_acquire) == kBusDestroyed;
}

// Runs as the exit handler. The lock covers the state and the pointer, not the use of a pointer
// fetched earlier, so other threads must have stopped emitting by now.
void EventManager::destroyAtExit()
{
    std::lock_guard<std::mutex> lock(g_busCreateMutex);
    // Mark it destroyed first so instance() calls made from destructors below
    // return null instead of a dying object.
    g_busState.store(kBusDestroyed, std::memory_order_release);
    // The mutex is still held here. A nested instance() call does not deadlock, because it sees
    // kBusDestroyed in its first load and returns before reaching the lock.
    delete g_bus;
    g_bus = nullptr;
}

// Runs under g_busCreateMutex, so nothing in here may call instance(). The bus has no parent,
// which moveToThread requires and which leaves its deletion to destroyAtExit.
EventManager::EventManager()
    : QObject(nullptr)
{
    // Signals such as signalAppExit carry uint64_t.
    qRegisterMetaType<uint64_t>("uint64_t");

    // The payload records, in a fixed order. CMulitListInfo appears twice; the
    // second registration finds the first and changes nothing.
    registerPayload<InputEvents::FileOpen>("InputEvents::FileOpen");
    // Types built into Qt, such as QString, QByteArray, QUuid, bool and qlonglong, need no line in
    // this list.
    registerPayload<InputEvents::FilePlayTime>("InputEvents::FilePlayTime");
    registerPayload<InputEvents::FileClose>("InputEvents::FileClose");
    registerPayload<InputEvents::FilePause>("InputEvents::FilePause");
    registerPayload<InputEvents::FilePlaySpeed>("InputEvents::FilePlaySpeed");
    registerPayload<InputEvents::FileSeek>("InputEvents::FileSeek");
    registerPayload<InputEvents::FileSeekTimesTamp>("InputEvents::FileSeekTimesTamp");
    registerPayload<InputEvents::FileNext10Second>("InputEvents::FileNext10Second");
    registerPayload<InputEvents::FilePrev10Second>("InputEvents::FilePrev10Second");
    registerPayload<InputEvents::FileNextOneFrame>("InputEvents::FileNextOneFrame");
    registerPayload<InputEvents::FilePrevOneFrame>("InputEvents::FilePrevOneFrame");
    registerPayload<InputEvents::DeviceOpen>("InputEvents::DeviceOpen");
    registerPayload<InputEvents::BlackMagicOpen>("InputEvents::BlackMagicOpen");
    registerPayload<InputEvents::DeviceClose>("InputEvents::DeviceClose");
    registerPayload<InputEvents::CChangeSizeInfo>("InputEvents::CChangeSizeInfo");
    registerPayload<InputEvents::ImageOpen>("InputEvents::ImageOpen");
    registerPayload<InputEvents::ImageClose>("InputEvents::ImageClose");
    // One registration per type serves every signal that carries it: the open and close requests
    // for plain, audio and private URLs all use this record.
    registerPayload<InputEvents::UrlOperateParam>("InputEvents::UrlOperateParam");
    registerPayload<InputEvents::VideoDeinterlace>("InputEvents::VideoDeinterlace");
    registerPayload<SoundConsoleEvents::ChangeVolume>("SoundConsoleEvents::ChangeVolume");
    registerPayload<SoundConsoleEvents::SetMixAudio>("SoundConsoleEvents::SetMixAudio");
    registerPayload<SoundConsoleEvents::SetLeftAudioVolume>("SoundConsoleEvents::SetLeftAudioVolume");
    registerPayload<SoundConsoleEvents::SetRightAudioVolume>("SoundConsoleEvents::SetRightAudioVolume");
    registerPayload<SoundConsoleEvents::GetAudioVolume>("SoundConsoleEvents::GetAudioVolume");
    registerPayload<SoundConsoleEvents::SetAudioCopy>("SoundConsoleEvents::SetAudioCopy");
    // Channel and guest gains share this record; the signal, InputChannelVolume or
    // InputGuestVolume, tells them apart.
    registerPayload<SoundConsoleEvents::ChannelVolume>("SoundConsoleEvents::ChannelVolume");
    registerPayload<CutEffectEvents::DeleteFilter>("CutEffectEvents::DeleteFilter");
    registerPayload<CutEffectEvents::SetLevel>("CutEffectEvents::SetLevel");
    registerPayload<CutEffectEvents::SetSmallImage>("CutEffectEvents::SetSmallImage");
    registerPayload<CutControlEvents::HardCut>("CutControlEvents::HardCut");
    registerPayload<CutControlEvents::AutoCutStart>("CutControlEvents::AutoCutStart");
    registerPayload<CutControlEvents::AutoCutStop>("CutControlEvents::AutoCutStop");
    registerPayload<CutControlEvents::DelayOpen>("CutControlEvents::DelayOpen");
    registerPayload<CutControlEvents::DelayClose>("CutControlEvents::DelayClose");
    registerPayload<CutControlEvents::FrontDelay>("CutControlEvents::FrontDelay");
    registerPayload<FlySceneEvents::AddTitleFilter>("FlySceneEvents::AddTitleFilter");
    registerPayload<FlySceneEvents::DeleteTitleFilter>("FlySceneEvents::DeleteTitleFilter");
    registerPayload<FlySceneEvents::AddLogoFilter>("FlySceneEvents::AddLogoFilter");
    registerPayload<FlySceneEvents::DeleteLogoFilter>("FlySceneEvents::DeleteLogoFilter");
    registerPayload<OutputEvents::DisplayCardStop>("OutputEvents::DisplayCardStop");
    registerPayload<OutputEvents::SoundCardStart>("OutputEvents::SoundCardStart");
    registerPayload<OutputEvents::SoundCardStop>("OutputEvents::SoundCardStop");
    registerPayload<OutputEvents::EncodeStauts>("OutputEvents::EncodeStauts");
    registerPayload<OutputEvents::MP4EncodeInfo>("OutputEvents::MP4EncodeInfo");
    registerPayload<OutputEvents::RtmpConnectInfo>("OutputEvents::RtmpConnectInfo");
    registerPayload<PlayControlEvents::GetControlType>("PlayControlEvents::GetControlType");
    registerPayload<PlayControlEvents::SetControlType>("PlayControlEvents::SetControlType");
    registerPayload<PlayControlEvents::PlayControl>("PlayControlEvents::PlayControl");
    registerPayload<FlySceneEvents::CFontInfo>("FlySceneEvents::CFontInfo");
    registerPayload<VersionEvents::struCheckVersion>("VersionEvents::struCheckVersion");
    registerPayload<VersionEvents::struDownloadProgress>("VersionEvents::struDownloadProgress");
    registerPayload<LoginEvents::struLogin>("LoginEvents::struLogin");
    registerPayload<CMulitListInfo>("CMulitListInfo");
    registerPayload<ActivityEvents::SendActivityInfo>("ActivityEvents::SendActivityInfo");
    registerPayload<CMulitListInfo>("CMulitListInfo");
    // Records declared outside a namespace are registered under their bare name, as the signals
    // spell them.
    registerPayload<CSimpleActivityInfo>("CSimpleActivityInfo");
    registerPayload<CCreateActivityInfo>("CCreateActivityInfo");
    registerPayload<CUpdateActivityInfo>("CUpdateActivityInfo");
    registerPayload<ActivityEvents::CReadyActivityOutputInfo>("ActivityEvents::CReadyActivityOutputInfo");
    registerPayload<ActivityEvents::CReadyPrivateActivityInfo>("ActivityEvents::CReadyPrivateActivityInfo");
    registerPayload<ActivityEvents::CMulitListOutputInfo>("ActivityEvents::CMulitListOutputInfo");
    registerPayload<ActivityEvents::CSimpleActivityOutputInfo>("ActivityEvents::CSimpleActivityOutputInfo");
    registerPayload<ActivityEvents::CCreateActivityOutputInfo>("ActivityEvents::CCreateActivityOutputInfo");
    registerPayload<ActivityEvents::CUpdateActivityOutputInfo>("ActivityEvents::CUpdateActivityOutputInfo");
    registerPayload<InputEvents::ZvRmoteInfo>("InputEvents::ZvRmoteInfo");
    registerPayload<InputEvents::ZvAPPConnectInfo>("InputEvents::ZvAPPConnectInfo");
    registerPayload<InputEvents::CLoaclCGInfo>("InputEvents::CLoaclCGInfo");
    // A new record that has to cross threads needs its own line in this list and its payload
    // header included above, since registration needs the complete type.
    registerPayload<Activity>("Activity");
}

// Private, so code outside the class cannot delete the bus. The QObject base drops the remaining
// connections.
EventManager::~EventManager() = default;

// The generated signal code needs the complete payload types included above.
#include "moc_EventManager.cpp"
