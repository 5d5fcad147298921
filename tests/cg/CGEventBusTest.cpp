// The titles engine's own signal bus.
#include "cg/CGEventManager.h"
#include "cg/ZVCGWord.h"
#include "tests/support/CgTestEnvironment.h"
#include "tests/support/WaitFor.h"

#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// Checks that the signal bus is created once, tolerates having no listener and carries layer
// pointers across threads. Callers fetch the shared instance and hand it to static emit functions,
// which also accept a null bus. In the first test a spin barrier holds eight threads until all
// have started, so that their GetInstance calls overlap.
TEST(CGEventBus, ConcurrentFirstUseCreatesOneBus)
{
    constexpr int kThreads = 8;
    std::atomic<int> ready{0};
    std::vector<CGEventManager*> seen(kThreads, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            ++ready;
            while (ready.load() < kThreads) {
            }
            seen[size_t(i)] = CGEventManager::GetInstance();
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    ASSERT_NE(seen[0], nullptr);
    for (CGEventManager* bus : seen)
        EXPECT_EQ(bus, seen[0]);
    EXPECT_FALSE(CGEventManager::IsDestroyed());
}

TEST(CGEventBus, EmittingWithoutReceiversOrWithoutABusDoesNothing)
{
    for (CGEventManager* bus : {CGEventManager::GetInstance(), static_cast<CGEventManager*>(nullptr)}) {
        CGEventManager::EmitUpdateParam(bus, QPoint(1, 2), nullptr);
        CGEventManager::EmitNewCG(bus);
        CGEventManager::EmitUpdateShowWindow(bus, nullptr);
        CGEventManager::EmitDelteShowWindow(bus, 3);
        CGEventManager::EmitUseCG(bus, std::string("page"));
        CGEventManager::EmitPreviewNoticeFromUnder(bus, 1, 2);
        CGEventManager::EmitGlobalCartoonPreView(bus, true);
        CGEventManager::EmitSetAnimate(bus, 1, 2.5f, 0.5f, 3);
    }
    // Reaching this line is the result: no emit crashed, neither on a bus without receivers nor on
    // a null one.
    SUCCEED();
}

TEST(CGEventBus, LayerPointersReachAReceiverOnAnotherThread)
{
    zvtest::ResetCgStore();
    ZVCGWord layer(4);
    QThread receiverThread;
    QObject receiver;
    // The receiver now belongs to the other thread, so an emit from the test thread is queued and
    // runs in that thread's event loop.
    receiver.moveToThread(&receiverThread);
    receiverThread.start();

    std::atomic<ZVCGSubItem*> received{nullptr};
    std::atomic<bool> onReceiverThread{false};
    QObject::connect(CGEventManager::GetInstance(), &CGEventManager::signalUpdateParam, &receiver,
                     [&](QPoint point, ZVCGSubItem* item) {
                         // The thread flag is stored before the pointer because the waiting test
                         // wakes on the pointer and reads the flag next.
                         onReceiverThread = QThread::currentThread() == &receiverThread && point == QPoint(7, 9);
                         received = item;
                     });
    CGEventManager::EmitUpdateParam(CGEventManager::GetInstance(), QPoint(7, 9), &layer);
    EXPECT_TRUE(zvtest::WaitFor([&] { return received.load() != nullptr; }, 10000));
    EXPECT_EQ(received.load(), &layer);
    EXPECT_TRUE(onReceiverThread.load());

    // The thread has to end before the locals go, since the slot captures them by reference and a
    // QThread must not be destroyed while running.
    receiverThread.quit();
    receiverThread.wait();
}

} // namespace
